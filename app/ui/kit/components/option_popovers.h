#pragma once
// Option popovers opened under a select-like trigger, in the window's overlay layer: the
// searchable single choice (a search field over rows that narrow as one types) and the
// multiple choice (a checkbox list). Both sit on a backdrop that catches clicks outside the
// card; Escape or such a click closes them, the page beneath neither scrolls nor is pressed.
// Also the multiple-choice list itself, the checkmark menu rows, the glossary's term with
// its card, and the click-toggled anchored popover that closes when its anchor moves.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/select.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct MultiSelectSpec {
  std::vector<app::components::SelectOption> options;
  reactive::Signal<std::vector<std::string>> selection;  // in the order values were ticked
  std::function<void(std::vector<std::string>)> on_change;
  size_t option_count = 0;  // for the button's label
  std::function<void()> on_cleared;
};

// "Select all" / "Clear all", a rule, then one row per option with its mark.
toolkit::View* multi_select_list(MultiSelectSpec spec);

struct SearchSelectSpec {
  // Read live: options that change while the popover is open are filtered again.
  reactive::Signal<std::vector<app::components::SelectOption>> options;
  reactive::Signal<std::string> value;                // receives the choice
  std::function<void(const std::string&)> on_change;  // then told of it
  std::string placeholder;
  double max_list_height = 300;
  double min_width = 0;
};

// Open at the trigger's left edge, 4 below it; the cell holds the overlay while open. Each
// call opens a fresh popover with an empty search.
void open_search_select(QWidget* trigger, app::components::OverlayCell open, SearchSelectSpec spec);

// A select-like trigger whose click opens the searchable single choice under it.
struct SearchTriggerSpec {
  std::function<app::theme::StyleRecord()> style;  // the trigger's box
  std::function<std::string()> text;               // what the closed trigger reads; tracked
  bool text_grows = false;                         // the text takes the room left of the caret
  bool one_line = false;                           // the text never wraps
  std::vector<app::components::SelectOption> options;
  SearchSelectSpec select;  // its options are the ones above
};
// The text, cut with an ellipsis, and a caret. The open list goes with the trigger when its
// page is rebuilt while the list is open.
toolkit::View* search_select_trigger(SearchTriggerSpec spec);
// The searchable card's content (search field over the rows) for a popover `width` wide;
// the opener above and still pictures use it.
void fill_search_select(toolkit::View* card, std::shared_ptr<const SearchSelectSpec> spec,
                        reactive::Signal<std::string> query, double width, std::function<void()> close);
void open_multi_select(QWidget* trigger, app::components::OverlayCell open, MultiSelectSpec spec,
                       double min_width = 0);

// One row per option, a check on the current one; a click chooses the value and closes.
toolkit::View* check_menu_rows(const std::vector<app::components::SelectOption>& options,
                               std::optional<std::string> current,
                               std::function<void(const std::string&)> choose, std::function<void()> close);

// The glossary's card for a term: the term over its explanation, at most 280 wide.
toolkit::View* term_card(const std::string& term, const std::string& explanation);
// The clickable term: a click opens its card next to it, another closes it.
toolkit::View* glossary_term(const std::string& term, const std::string& explanation);

// Makes a click on `anchor` open and close the popover; the popover also closes when the
// anchor moves or goes away.
void attach_popover_toggle(toolkit::View* anchor, AnchoredPopoverSpec spec);

}  // namespace vek::app::ui::components
