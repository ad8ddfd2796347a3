#pragma once
// The filter bar above the big tables: the page's filters as chips (each opening its
// control in an anchored popover), its search fields and free views, and its actions. The
// bar follows its own width: below 720 px the chips fold into one "Filters" button whose
// popover holds every filter, below 560 px the collapsible actions move behind a three-dot
// button. Every control writes the page's own signals; the bar applies no filter itself.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/components/filter_bar.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

using FilterItem = app::components::FilterBarItem<QWidget*>;
using FilterAction = app::components::FilterBarAction<QWidget*>;

// The left side: the page's filters (asked for afresh at every rebuild) or a view of the
// page's own that never folds.
struct FilterItems {
  std::function<std::vector<FilterItem>()> provide;
};
struct FilterCustomSlot {
  std::function<QWidget*()> build;
};
using FilterBarContent = std::variant<FilterItems, FilterCustomSlot>;

class FilterBarView final : public toolkit::View {
  Q_OBJECT

 public:
  FilterBarView();
  // The laid-out width (0 before the first layout) and the two bands it decides.
  reactive::Signal<double> width() const { return width_; }
  reactive::Signal<bool> compact() const { return compact_; }
  reactive::Signal<bool> narrow() const { return narrow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  reactive::Signal<double> width_;
  reactive::Signal<bool> compact_;
  reactive::Signal<bool> narrow_;
};

FilterBarView* filter_bar(FilterBarContent content, std::vector<FilterAction> actions);

// The chip of a Choice, MultiSelect, Range, Segmented or CustomChip item; null for the
// other kinds.
toolkit::View* filter_chip(const FilterItem& item);
// The wide row: one view per item, wrapping.
toolkit::View* chip_row(const std::vector<FilterItem>& items);
// The compact form: the "Filters" button, then the searches and pinned views that stay.
toolkit::View* compact_filters(const std::vector<FilterItem>& items);
toolkit::View* compact_filter_button(const std::vector<FilterItem>& items);
// Every filter that the compact popover holds, one titled section each.
toolkit::View* compact_popover_body(const std::vector<FilterItem>& items);
// The actions, inline, or with the collapsible ones behind the three-dot button.
toolkit::View* actions_with_overflow(const std::vector<FilterAction>& actions, bool fold);
// The three-dot menu's list: each action in its menu form.
toolkit::View* overflow_menu_list(const std::vector<FilterAction>& actions);

// A search field: magnifier and input; a change of the focus request focuses it.
toolkit::View* search_field(const app::components::SearchItem& item);
// A 72 px input between optional prefix and suffix captions, its border in the negative
// colour while `refused` says so; the Min – Max pair, with the line that says why a bound is
// refused below it.
toolkit::View* labeled_number_input(reactive::Signal<std::string> value, const std::string& placeholder,
                                    const std::optional<std::string>& prefix,
                                    const std::optional<std::string>& suffix,
                                    std::function<bool()> refused = {});
toolkit::View* min_max_inputs(const app::components::RangeItem& item);
// A caption for the text, or an empty view that takes no room.
toolkit::View* affix_label(const std::optional<std::string>& text);
// The title as a muted caption above the content.
toolkit::View* labeled_section(const std::string& title, QWidget* content);

// Lays the record over the stock editor inside a text input (font size and text colour),
// after the input's own look.
void style_editor(TextInput* input, std::function<app::theme::StyleRecord()> style);

}  // namespace vek::app::ui::components
