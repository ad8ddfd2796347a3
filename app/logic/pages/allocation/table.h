#pragma once
// What every bucket table of the allocation page shares: the rows' open set, the looks of
// the header cells, bucket rows and drift cells, the reader of money texts, and the items
// the donut chart draws from the bucket list. The expanded holdings under a row are the
// member list (`member_list.h`).

#include <cstddef>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/charts/donut.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/allocation/slices.h"
#include "core/decimal.h"
#include "reactive/reactive.h"

namespace vek::app::allocation {

// The open rows of one table by position; created empty by the table's owner.
using ExpandedRows = reactive::Signal<std::set<size_t>>;

// Read with tracking, so a row's container follows the set.
bool is_expanded(const ExpandedRows& rows, size_t index);
// Closes an open row, opens a closed one; other rows stay as they are.
void toggle_expanded(const ExpandedRows& rows, size_t index);

// One bucket and its holdings as the donut chart takes them.
using AllocationChartItem = charts::DonutSlice;
using AllocationChartChild = charts::DonutChild;

// The buckets' values with their holdings' contributions; the smaller holdings are drawn
// darker (down to 80 % at 0 % of the whole).
std::vector<AllocationChartItem> chart_items_from_slices(const std::vector<AllocationSlice>& slices);
// The bucket colour scaled by min(2w, 0.4) + 0.8 for a holding of weight fraction w.
core::theme::Color child_color(core::theme::Color bucket, double weight);

// The items of a value chart with every value held as an animated decimal, so a change of
// the inputs moves the segments to their new sizes. The tweens rest at the values given.
struct AnimatedChartInput {
  reactive::Signal<std::vector<AllocationChartItem>> items;
  std::vector<animation::DecimalTween> values;                     // by item
  std::vector<std::vector<animation::DecimalTween>> child_values;  // by item, then child
};
AnimatedChartInput animated_chart_input(std::vector<AllocationChartItem> items);

// Looks. Header: the first-column label, the numeric header cells and their row.
theme::StyleRecord header_row_style();
theme::StyleRecord header_label_style();
theme::StyleRecord column_header_cell_style(double width, double right_padding);
// The numeric columns as the tables use them.
struct ColumnHeader {
  std::string_view text;
  double width = 0;
  double right_padding = 0;
};
inline constexpr ColumnHeader kValueColumn{"VALUE", 96, 12};
inline constexpr ColumnHeader kWeightColumn{"WEIGHT", 56, 0};
inline constexpr ColumnHeader kDriftColumn{"DRIFT", 76, 0};

// A bucket row's line and its cells.
theme::StyleRecord slice_row_style();
theme::StyleRecord slice_swatch_style(core::theme::Color color);
// The name wraps at its spaces, the row growing, rather than being cut beside wide amounts.
theme::StyleRecord slice_name_style();
// The value column fits its widest text: at least the column's 96, else that text, the
// right padding and 2 to spare.
double value_column_width(double widest_text);
theme::StyleRecord slice_value_style(double width = kValueColumn.width);
// What a bucket table needs across so that no name is cut: the card's border, the row's
// padding and swatch, the longest word of any name (`longest_word`), the value column
// (`value_width`), weight and drift.
double table_needed_width(double longest_word, double value_width);
theme::StyleRecord slice_weight_style();
// Tertiary for "—", else positive or negative by the flag.
theme::StyleRecord slice_drift_style(std::string_view drift_text, bool non_negative);

}  // namespace vek::app::allocation
