#pragma once
// The tag page's performance chart without widgets: the five ranges of its header chips,
// each member's closes rebased to the first close inside the range (percent change since
// then), and the chart specification drawn from the tag's loaded series.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/tags/compare_legend.h"
#include "app/logic/window/state/market_data.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"

namespace vek::app::tags {

enum class TagChartRange : uint8_t { OneMonth, ThreeMonths, SixMonths, YearToDate, OneYear };
inline constexpr std::array<TagChartRange, 5> kTagChartRanges{
    TagChartRange::OneMonth, TagChartRange::ThreeMonths, TagChartRange::SixMonths, TagChartRange::YearToDate,
    TagChartRange::OneYear};

std::string_view range_label(TagChartRange range);
core::TimeRange time_range_of(TagChartRange range);
// The first day of the window, as every view of the range's name starts
// (core::time_range::first_day): whole calendar months back, or 1 January of today's year.
core::Date range_start(TagChartRange range, core::Date today);

inline constexpr std::string_view kNoPriceHistory = "No price history yet";
inline constexpr size_t kMaxChartPoints = 1000;

// The points at or after `start`, each the percent change from the first of them; none
// for fewer than two points or a first close of exactly 0.
charts::PointList percent_change_since(const std::vector<state::SeriesPoint>& points, int64_t start);

// One line per member with two closes in the window, in the series colour of its place in
// the list (skipped members keep their places), then the benchmark dashed in TextTertiary;
// each line thinned to 1000 points. The empty text when nothing is drawn.
charts::ChartSpec tag_chart_spec(const std::optional<state::TagInsights>& data, TagChartRange range,
                                 core::Date today);

// The legend's key: the member names, the benchmark's, the count of member series.
CompareLegendKey legend_key(const state::TagInsights& data);

}  // namespace vek::app::tags
