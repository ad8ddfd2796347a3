#pragma once
// What the select lists and popovers compute without a display: option filtering and
// ranking, the trigger's text forms, the multi-select toggle rule and its texts, and where
// an anchored popover goes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

// A choice: the label is shown and searched, the value stored and compared byte for byte.
struct SelectOption {
  std::string value;
  std::string label;
  friend bool operator==(const SelectOption&, const SelectOption&) = default;
};

struct ShortQueryMatch {
  size_t index = 0;  // where the match stands in the options
  int score = 0;     // 1000 for a prefix of the lower-cased label, 100 inside it
};
// The next option at or after `from` whose lower-cased label holds `lower_query`; none at the
// end. The caller lower-cases the query once; an upper-case query matches nothing.
std::optional<ShortQueryMatch> filter_short_query_step(std::span<const SelectOption> options, size_t from,
                                                       std::string_view lower_query);
// All options for an empty query. One or two characters: the substring rule above; longer
// queries: the fuzzy matcher. Best score first, ties in the given order. The query is used
// as typed.
std::vector<SelectOption> filter_options(std::span<const SelectOption> options, std::string_view query);

// The trigger's text forms: the label of the first option whose value is the bound value,
// else the fallback (empty, the value itself, or a fixed text).
std::string label_or(std::span<const SelectOption> options, std::string_view value,
                     std::string_view fallback);
std::string label_or_value(std::span<const SelectOption> options, std::string_view value);
// The option whose value is the bound value, else the first option (the stored value stays
// in force until one is picked); an empty option with no options.
SelectOption current_label(std::span<const SelectOption> options, std::string_view value);
// A numeric select that shows the number in effect: the options and the value of the one
// within 1e-9 of `in_effect`; when none is, an option of its own for it (its shortest text,
// labelled by `label`) joins them in numeric order, so the trigger never reads another choice.
struct NumberChoices {
  std::vector<SelectOption> options;
  std::string value;
  friend bool operator==(const NumberChoices&, const NumberChoices&) = default;
};
NumberChoices number_choices(std::vector<SelectOption> options, double in_effect, std::string label);

// The value as a number with one decimal and "×"; 1.0 when it does not parse.
std::string number_times_text(std::string_view value);

// A multi-select row click: removes the value's first occurrence, else appends it.
void toggle_selected(std::vector<std::string>& selection, std::string_view value);
// "Select all" while some but not all are chosen; "Clear all" otherwise.
std::string_view select_all_label(size_t selected, size_t option_count);
// ▣ for a chosen row, □ otherwise.
std::string_view option_mark(bool selected);

// Keys of an open select list. Down from no row takes the first and Up the last; neither
// wraps at the ends; Home and End jump; Enter or Space chooses the selected row and does
// nothing without one. Every other key, Escape included, passes on.
enum class ListKey : uint8_t { Up, Down, Home, End, Choose, Other };
struct ListKeyOutcome {
  std::optional<size_t> selected;
  bool choose = false;   // choose `selected`
  bool handled = false;  // the key stops at the list
};
ListKeyOutcome select_list_key(std::optional<size_t> selected, size_t row_count, ListKey key);
// Enter in a search field: the first filtered option; none on an empty result (the key is
// still consumed).
std::optional<SelectOption> search_enter_choice(std::span<const SelectOption> filtered);

// Looks of the select list: the trigger box, its text and caret, and a popup row, current
// while the bound value equals its value.
theme::StyleRecord select_trigger_style(double min_width, bool full_width);
theme::StyleRecord select_trigger_text_style();
theme::StyleRecord select_caret_style();
// An option row: BgSelected for the bound value, BgHover under the pointer, and room for the
// bar the row the keys walked to carries (theme::walked_row_layer).
theme::StyleRecord select_row_style(bool current);

// Window-coordinate geometry of the anchored popovers.
struct PopoverPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const PopoverPoint&, const PopoverPoint&) = default;
};
struct PopoverSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const PopoverSize&, const PopoverSize&) = default;
};
struct PopoverAnchor {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
struct PopoverOptions {
  std::optional<double> max_height;
  bool open_up = false;
  bool open_left = false;
};

// Where the card starts before its size is known: 4 px below the anchor (or above it by
// the maximum height, else 240), at the anchor's left edge (or 4 px left of it).
PopoverPoint initial_popover_position(const PopoverAnchor& anchor, const PopoverOptions& options,
                                      double width);
// Where the card goes once measured: above or below the anchor by the flip rule, kept 8 px
// inside the window; none while it has no height.
std::optional<PopoverPoint> place_popover(const PopoverAnchor& anchor, const PopoverOptions& options,
                                          PopoverSize content, PopoverSize window);
// The most height a card gets: the window's, less 8 px at the top and at the bottom.
double popover_room(PopoverSize window);
// The card's place and height: its content's height while that fits the room, placed by
// place_popover; a taller content gets the room's height, 8 px from the top, and scrolls, so
// no part of the card lies outside the window. None while it has no height.
struct PopoverPlace {
  PopoverPoint at;
  double height = 0;
  bool scrolls = false;
  friend bool operator==(const PopoverPlace&, const PopoverPlace&) = default;
};
std::optional<PopoverPlace> fit_popover(const PopoverAnchor& anchor, const PopoverOptions& options,
                                        PopoverSize content, PopoverSize window);
// Layout jitter of half a pixel or less is no change.
bool popover_size_changed(PopoverSize stored, PopoverSize measured);
bool popover_moved(PopoverPoint stored, PopoverPoint next);

}  // namespace vek::app::components
