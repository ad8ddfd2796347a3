#pragma once
// The filter bar above the big tables, without a display: its items (each pointing at the
// page's own signals), what a chip shows while its filter narrows the table, which filters
// count as active, the two width bands that fold the chips into one "Filters" button and
// the collapsible actions into a three-dot menu, and the looks of every piece.
//
// Items that build a view of the page's own carry builders returning `View` (the toolkit's
// widget pointer in the window; anything in tests).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::components {

// ---- Summaries: none while the filter narrows nothing ----

// None for nothing selected or at least `total` selected; one value: its option's label
// (the value itself when no option has it); else "{n} of {total} selected".
std::optional<std::string> selection_summary(std::span<const SelectOption> options,
                                             const std::vector<std::string>& selected, size_t total);
// The bounds trimmed of white space and shown as typed: "P100–500", "≥ P100", "≤ P500".
std::optional<std::string> range_summary(const std::optional<std::string>& prefix,
                                         const std::optional<std::string>& suffix, std::string_view min,
                                         std::string_view max);
// None at the default; else the current value's label, or the value itself.
std::optional<std::string> choice_summary(std::string_view default_value,
                                          std::span<const SelectOption> options, std::string_view value);
// The label at the index; none for index 0 (the neutral option) or an index past the end.
std::optional<std::string> segmented_summary(std::span<const std::string> labels, size_t index);
// A choice's default: its first option's value, empty without options.
std::string choice_default(std::span<const SelectOption> options);
// "Title: summary", or the title alone.
std::string chip_caption(std::string_view title, const std::optional<std::string>& summary);
// "×" while the chip is active, else empty.
std::string_view clear_glyph(bool active);

// ---- Items ----

struct ChoiceItem {
  reactive::Signal<std::string> value;
  double popover_width = 0;
  std::string title;
  std::function<void(const std::string&)> on_change;
  std::vector<SelectOption> options;
};
struct MultiSelectItem {
  reactive::Signal<std::vector<std::string>> selected;
  double popover_width = 0;
  std::string title;
  std::function<void(const std::vector<std::string>&)> on_change;
  std::vector<SelectOption> options;
};
struct SearchItem {
  reactive::Signal<std::string> text;
  double width = 0;
  std::string placeholder;
  std::optional<reactive::Signal<uint64_t>> focus_request;
};
struct RangeItem {
  std::optional<std::string> prefix;
  std::optional<std::string> suffix;
  reactive::Signal<std::string> min;
  reactive::Signal<std::string> max;
  std::string title;
  // Why a bound's text is refused, as a sentence; none while it reads or is empty. Unset:
  // every text is taken.
  std::function<std::optional<std::string>(std::string_view)> refusal;
  // A line under the pair saying what the bounds are compared with; none needs no word.
  std::optional<std::string> note = std::nullopt;
};
// Whether the range refuses the bound's text.
bool range_bound_refused(const RangeItem& item, std::string_view text);
// The line under the Min – Max pair: "Min: " or "Max: " and why that bound is refused, the
// minimum's first; none while both read.
std::optional<std::string> range_refusal_line(const RangeItem& item, std::string_view min,
                                              std::string_view max);
struct SegmentedItem {
  reactive::Signal<size_t> index;
  std::string title;
  std::vector<std::string> labels;
};
template <class View>
struct CustomChipItem {
  double popover_width = 0;
  std::string title;
  std::function<std::optional<std::string>()> summary;
  std::function<bool()> is_active;
  std::function<void()> clear;
  // Receives the popover's close action.
  std::function<View(std::function<void()> close)> content;
};
// Moves into the "Filters" popover when the bar is compact.
template <class View>
struct CustomViewItem {
  std::function<View()> build;
};
struct DividerItem {
  std::function<bool()> shown;  // optional: the divider shows while it returns true
};
// Stays in the bar when it is compact.
template <class View>
struct PinnedViewItem {
  std::function<View()> build;
};

template <class View>
using FilterBarItem =
    std::variant<ChoiceItem, MultiSelectItem, SearchItem, RangeItem, SegmentedItem, CustomChipItem<View>,
                 CustomViewItem<View>, DividerItem, PinnedViewItem<View>>;

// One entry of the actions area: its view for the bar (false) or for the overflow menu
// (true), and whether it may move into that menu.
template <class View>
struct FilterBarAction {
  std::function<View(bool in_menu)> build;
  bool overflow = false;
};

// The summary a chip shows for the item, read from its signals (so a reactive caller re-runs
// when they change); none for the kinds that are not chips.
template <class View>
std::optional<std::string> item_summary(const FilterBarItem<View>& item) {
  return std::visit(
      [](const auto& it) -> std::optional<std::string> {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, ChoiceItem>) {
          return choice_summary(choice_default(it.options), it.options, it.value.get());
        } else if constexpr (std::is_same_v<T, MultiSelectItem>) {
          return selection_summary(it.options, it.selected.get(), it.options.size());
        } else if constexpr (std::is_same_v<T, RangeItem>) {
          // A refused bound narrows nothing, so the chip does not show it.
          const std::string min = it.min.get();
          const std::string max = it.max.get();
          return range_summary(it.prefix, it.suffix, range_bound_refused(it, min) ? "" : min,
                               range_bound_refused(it, max) ? "" : max);
        } else if constexpr (std::is_same_v<T, SegmentedItem>) {
          return segmented_summary(it.labels, it.index.get());
        } else if constexpr (std::is_same_v<T, CustomChipItem<View>>) {
          return it.summary ? it.summary() : std::nullopt;
        } else {
          return std::nullopt;
        }
      },
      item);
}

// Whether the item counts toward the compact button's number. Searches and free views
// never count; a custom chip counts by its own test.
template <class View>
bool item_active(const FilterBarItem<View>& item) {
  if (const auto* custom = std::get_if<CustomChipItem<View>>(&item)) {
    return custom->is_active && custom->is_active();
  }
  return item_summary(item).has_value();
}

template <class View>
size_t active_filter_count(const std::vector<FilterBarItem<View>>& items) {
  size_t n = 0;
  for (const auto& item : items) n += item_active(item) ? 1 : 0;
  return n;
}

// Resets the filter as the chip's "×" does: a choice back to its default (on_change not
// called), a selection emptied and reported, both bounds emptied, the index back to 0, a
// custom chip's own clear.
template <class View>
void clear_item(const FilterBarItem<View>& item) {
  std::visit(
      [](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, ChoiceItem>) {
          it.value.set(choice_default(it.options));
        } else if constexpr (std::is_same_v<T, MultiSelectItem>) {
          it.selected.set({});
          if (it.on_change) it.on_change({});
        } else if constexpr (std::is_same_v<T, RangeItem>) {
          reactive::batch([&] {
            it.min.set({});
            it.max.set({});
          });
        } else if constexpr (std::is_same_v<T, SegmentedItem>) {
          it.index.set(0);
        } else if constexpr (std::is_same_v<T, CustomChipItem<View>>) {
          if (it.clear) it.clear();
        }
      },
      item);
}

// The width of a chip's popover: a choice at least 180, a selection at least 200 (a width
// that is not a number counts as that floor), a range 220, segments 160, a custom chip its
// own.
double choice_popover_width(double requested);
double multi_select_popover_width(double requested);
inline constexpr double kRangePopoverWidth = 220;
inline constexpr double kSegmentedPopoverWidth = 160;

// Where an item goes in the compact bar.
enum class CompactPlace : uint8_t { Bar, Popover, Dropped };
// Searches and pinned views stay in the bar, dividers are dropped, the rest go into the
// "Filters" popover.
template <class View>
CompactPlace compact_place(const FilterBarItem<View>& item) {
  if (std::holds_alternative<SearchItem>(item) || std::holds_alternative<PinnedViewItem<View>>(item)) {
    return CompactPlace::Bar;
  }
  if (std::holds_alternative<DividerItem>(item)) return CompactPlace::Dropped;
  return CompactPlace::Popover;
}

// ---- Width bands ----

inline constexpr double kCompactBelow = 720;
inline constexpr double kNarrowBelow = 560;
// 0 < width < 720; a bar not laid out yet (0) is wide.
bool is_compact(double width);
// 0 < width < 560.
bool is_narrow(double width);

// "Filters", or "Filters · n" with n active filters.
std::string compact_button_text(size_t active);

// The actions area: the indices built inline (in order), those set aside for the three-dot
// menu (in order), and whether the three-dot button shows. Folding happens only while the
// bar is narrow and some action may overflow.
struct ActionsLayout {
  std::vector<size_t> inline_actions;
  std::vector<size_t> menu_actions;
  bool more_button = false;
  friend bool operator==(const ActionsLayout&, const ActionsLayout&) = default;
};
ActionsLayout partition_actions(const std::vector<bool>& overflow, bool narrow);
// The key the actions area is rebuilt on: narrow and some action may overflow.
bool actions_fold(const std::vector<bool>& overflow, bool narrow);

template <class View>
std::vector<bool> overflow_flags(const std::vector<FilterBarAction<View>>& actions) {
  std::vector<bool> flags;
  flags.reserve(actions.size());
  for (const auto& a : actions) flags.push_back(a.overflow);
  return flags;
}

// A search field's focus request: the first value seen only records, every later change
// asks for focus.
class FocusRequestTracker {
 public:
  // True when focus should move to the field now.
  bool observe(uint64_t value);

 private:
  bool seen_ = false;
  uint64_t last_ = 0;
};

// ---- Looks ----

// The bar: a full-width row, items centred, gaps 16.
theme::StyleRecord filter_bar_style();
// The filter area and the custom slot: grow, may shrink to 0, items centred.
theme::StyleRecord grow_row_style();
// The wide chip row: items centred, column gap 2, row gap 4, min width 0, wrapping.
theme::StyleRecord chip_row_style();
// The actions row (the accounts page's row of actions looks the same): items centred, gaps
// 2, never shrinking.
theme::StyleRecord actions_row_style();
// A chip: the shared chip look, active while its filter narrows, items centred.
theme::StyleRecord filter_chip_style(bool active);
// A chip's caption: caption size.
theme::StyleRecord filter_chip_caption_style();
// The compact "Filters" button: the chip look active while n > 0, items centred, gaps 6,
// never shrinking; its label (caption, emphasis weight) and its icon (14 square, secondary).
theme::StyleRecord compact_button_style(size_t active);
theme::StyleRecord compact_button_label_style();
theme::StyleRecord compact_icon_style();
// Three bars, each with a round knob, on the 24 view box.
std::string_view filter_icon_svg();
// The compact popover's body: sections stacked 12 apart, at least 240 wide.
theme::StyleRecord compact_popover_body_style();
// The three-dot button's box and its icon (16 square, secondary, never shrinking).
theme::StyleRecord more_button_style();
theme::StyleRecord more_icon_style();
// Three filled circles of radius 2 on the 24 view box.
std::string_view more_icon_svg();
// The overflow menu's column (gaps 4, at least 180 wide) and one of its rows.
theme::StyleRecord overflow_menu_list_style();
theme::StyleRecord overflow_menu_row_style();

// The search field: its box (at least `width`, at most the larger of `width` and 280), the
// magnifier (14 square, tertiary) and the bare input inside.
theme::StyleRecord filter_search_box_style(double width);
theme::StyleRecord filter_search_icon_style();
theme::StyleRecord filter_search_input_style();
std::string_view magnifier_icon_svg();

// A bound range input (72 wide, hovered border in the focus colour), its prefix or suffix
// caption, the row of affix, input and affix (gaps 3), the Min – Max row (gaps 4) and its
// dash. A refused input's border is in the negative colour; the column of the row and its
// refusal line is no wider than the row, so a long reason wraps instead of widening the
// popover and moving Max from under the pointer.
inline constexpr double kNumberInputWidth = 72;
theme::StyleRecord min_max_column_style();
theme::StyleRecord number_input_style(double width, bool refused = false);
theme::StyleRecord affix_label_style();
theme::StyleRecord labeled_number_row_style();
theme::StyleRecord min_max_row_style();
theme::StyleRecord range_dash_style();
// The range's note: a secondary caption that wraps, 4 px under the pair.
theme::StyleRecord range_note_style();
// A titled section: gaps 4, full width, children start at the left edge.
theme::StyleRecord labeled_section_style();

}  // namespace vek::app::components
