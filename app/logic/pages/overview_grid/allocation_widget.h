#pragma once
// The overview's allocation card: its options, subtitle and slices (the allocation page's
// builders, and the split by account made here), the shown items, the geometry of donut,
// legend and bars in the measured area, the legend's cap with its "+N more" line, the
// donut's centre and the fingerprint the chart follows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/allocation/slices.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/currency.h"
#include "core/theme/color.h"
#include "data/config/pref_lists.h"

namespace vek::app::overview_grid {

using allocation::AllocationSlice;
using data::config::WidgetSize;

inline constexpr std::string_view kInvestedLabel = "INVESTED";
inline constexpr std::string_view kTotalLabel = "TOTAL";

struct AllocationOptions {
  std::string dim = "class";
  std::string chart = "donut";
  std::string legend = "pct";  // "pct" becomes "both" at sizes L and XL
  bool exclude_cash = false;   // a JSON boolean only
  std::set<std::string> accounts;
  friend bool operator==(const AllocationOptions&, const AllocationOptions&) = default;
};
AllocationOptions allocation_options(const WidgetOptions& options, WidgetSize size);

// "by asset class", "by sector", "by region", "by account", "by account type",
// "by custom group"; an unknown dimension is the asset class.
std::string_view dimension_label(std::string_view dim);
// The label, then " · 2 accounts" ("1 account") when the card is limited to some.
std::string allocation_subtitle(std::string_view dim, size_t accounts);

// The chart area's first size before it is measured: 300 or 620 wide by the body height.
std::pair<double, double> initial_chart_area(WidgetSize size);

// What the slices are made of.
struct AllocationSources {
  std::span<const state::AllocationInput> inputs;
  std::span<const state::AccountSummary> accounts;  // names of the "account" split
  const allocation::SectorProfiles* sector_profiles = nullptr;
  core::Currency base = core::Currency::USD;
};

// One slice per account under its shown name (under its id without a name or when not
// listed; two accounts of one name stay two slices),
// largest first and equal sums by name, coloured by series. Inputs outside a non-empty
// filter, cash when excluded and values not above zero do not count. Sums beyond the
// decimal range give no slice and one warning.
std::vector<AllocationSlice> account_slices(const AllocationSources& sources,
                                            const allocation::AccountFilter& accounts, bool exclude_cash);
// What the card says without a slice: while no rate converts what the accounts it reads hold,
// why (the Allocation page's words); else "No holdings yet.".
std::string allocation_empty_text(const state::PortfolioSnapshot& snapshot,
                                  const std::set<std::string>& accounts);

// The dimension's slices, without targets.
std::vector<AllocationSlice> widget_slices(const AllocationSources& sources,
                                           const AllocationOptions& options);

// A slice as the legend and bars show it.
struct AllocationItem {
  std::string label;
  std::string value_text;
  double value = 0;
  double percent = 0;
  std::string weight_text;  // the slice's, so the legend reads as the table does
  core::theme::Color colour;
  friend bool operator==(const AllocationItem&, const AllocationItem&) = default;
};
// The slices whose value text reads above zero.
std::vector<AllocationItem> allocation_items(std::span<const AllocationSlice> slices);

enum class AllocationPresentation : uint8_t { Donut, Bars, Treemap };
// A treemap has no room at S and T: it shows as bars there.
AllocationPresentation allocation_presentation(std::string_view chart, WidgetSize size);

// The donut's diameter (floored to 4 px) and the legend lines beside or under it, in the
// area (pixels) for `items` items.
struct DonutLayout {
  double diameter = 48;
  size_t legend_lines = 1;
  bool legend_below = false;  // size T: one column, the legend under the chart
  friend bool operator==(const DonutLayout&, const DonutLayout&) = default;
};
DonutLayout donut_layout(WidgetSize size, double width, double height, size_t items);
// Bars of 26 px that fit the height, at least 1.
size_t bar_lines(double height);

inline constexpr double kLegendRowHeight = 20;
inline constexpr double kBarRowHeight = 26;

// How `count` rows fit in `lines`: all of them, or the first ones and "+N more".
struct CappedRows {
  size_t shown = 0;
  size_t more = 0;  // 0: no "+N more" line
  friend bool operator==(const CappedRows&, const CappedRows&) = default;
};
CappedRows capped_rows(size_t count, size_t lines);
std::string more_text(size_t more);

// The legend's value column: the amount and weight ("both"), the amount ("value") or the
// weight; the mode matches exactly.
enum class LegendCell : uint8_t { Weight, Value, Both };
LegendCell legend_cell(std::string_view mode);
double legend_value_width(std::string_view mode);

// The donut's middle: with cash excluded the sum of the items as money and "INVESTED"; else
// "TOTAL" with the portfolio's total text, or with the items' sum when the card is limited to
// some accounts, so the centre reads what the ring holds (the value unmasked).
struct DonutCentre {
  std::string value;
  std::string label;
  friend bool operator==(const DonutCentre&, const DonutCentre&) = default;
};
DonutCentre donut_centre(const AllocationOptions& options, std::span<const AllocationItem> items,
                         std::string_view total_text, core::Currency base);

// What the chart draws of the slices: their labels, texts and colours.
uint64_t allocation_fingerprint(std::span<const AllocationSlice> slices);

// --- looks ----------------------------------------------------------------------------

using theme::StyleRecord;

// A legend or bar row: items centred, the gap, padding 4 at the sides, radius 5, the
// pointing hand and BgHover on hover, `height` high.
StyleRecord allocation_row_style(double gap, double height);
// The bar's label: 11, secondary, 84 wide, cut with an ellipsis.
StyleRecord bar_label_style();
// The bar's track area: grows, at least 30 wide.
StyleRecord bar_track_box_style();
// The value column: at least `min_width`, never shrunk, content at the end.
StyleRecord value_column_style(double min_width);
// The "both" cell: items centred, gap 8, never shrunk.
StyleRecord both_cell_style();
// The weight inside "both": 46 px wide.
StyleRecord both_weight_style();
// The donut's box beside the legend: d × d, never shrunk.
StyleRecord donut_box_style(double diameter);
// The legend beside it: full height, its rows centred.
StyleRecord side_legend_column_style();
StyleRecord full_size_style();

}  // namespace vek::app::overview_grid
