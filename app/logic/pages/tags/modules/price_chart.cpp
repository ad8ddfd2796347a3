/*
 * Turns the tag's loaded price series into one chart specification for a chosen range. The range
 * gives a first day, its UTC midnight cuts each series, and what remains is rebased to percent
 * change, thinned and given a colour. Members come first and the benchmark last. When no line
 * results, the specification carries a text instead, which depends on whether there is any history
 * at all. The functions keep no state and take today as an argument, so the same input gives the
 * same window.
 */
#include "app/logic/pages/tags/modules/price_chart.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/downsample.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"

namespace vek::app::tags {

namespace {
// Runs after rebasing, so the base is the window's true first close and not a point picked by the
// thinning. Series of up to 1000 points pass through whole.
charts::SharedPoints thinned(charts::PointList points) {
  if (points.size() > kMaxChartPoints) points = charts::downsample::lttb(points, kMaxChartPoints);
  return charts::share_points(std::move(points));
}
}  // namespace

std::string_view range_label(TagChartRange range) {
  switch (range) {
    case TagChartRange::OneMonth: return "1M";
    case TagChartRange::ThreeMonths: return "3M";
    case TagChartRange::SixMonths: return "6M";
    case TagChartRange::YearToDate: return "YTD";
    case TagChartRange::OneYear: return "1Y";
  }
  // Reached just for a value outside the enumerators; time_range_of falls back to one month as
  // well, so label and window still agree.
  return "1M";
}

core::TimeRange time_range_of(TagChartRange range) {
  using K = core::TimeRange::Kind;
  switch (range) {
    case TagChartRange::OneMonth: return {K::Month1};
    case TagChartRange::ThreeMonths: return {K::Month3};
    case TagChartRange::SixMonths: return {K::Month6};
    case TagChartRange::YearToDate: return {K::Ytd};
    case TagChartRange::OneYear: return {K::Year1};
  }
  return {K::Month1};
}

core::Date range_start(TagChartRange range, core::Date today) {
  // Without a first day for the range, the window starts today.
  return core::time_range::first_day(time_range_of(range), today).value_or(today);
}

// The points must be in ascending time order, as the binary search relies on it. With closes 50,
// 80, 100, 60 and a start between the first two, the base is 80 and the result is 0, 25, -25.
charts::PointList percent_change_since(const std::vector<state::SeriesPoint>& points, int64_t start) {
  auto first = std::lower_bound(points.begin(), points.end(), start,
                                [](const state::SeriesPoint& p, int64_t t) { return p.first < t; });
  // The count is tested first, so `first` is not dereferenced when it is the end. A zero base
  // would make the division below meaningless.
  if (std::distance(first, points.end()) < 2 || first->second == 0) return {};
  const double base = first->second;
  charts::PointList out;
  out.reserve(static_cast<size_t>(std::distance(first, points.end())));
  for (auto it = first; it != points.end(); ++it)
    out.push_back({static_cast<double>(it->first), (it->second / base - 1) * 100});
  return out;
}

charts::ChartSpec tag_chart_spec(const std::optional<state::TagInsights>& data, TagChartRange range,
                                 core::Date today) {
  auto empty = [] {
    charts::ChartSpec spec;
    spec.empty_text = std::string(kNoPriceHistory);
    return spec;
  };
  if (!data) return empty();
  const int64_t start = charts::utc_midnight(range_start(range, today));
  std::vector<charts::ChartSeries> series;
  // The index runs over all members, skipped ones included, and picks the colour: if the second of
  // three has no points, the third still gets colour 2 and does not change when the second loads.
  for (size_t i = 0; i < data->members.size(); ++i) {
    const auto& [label, points] = data->members[i];
    if (!points) continue;
    charts::PointList rebased = percent_change_since(*points, start);
    if (rebased.empty()) continue;
    charts::ChartSeries s;
    s.key = label;
    s.label = label;
    s.points = thinned(std::move(rebased));
    s.color = theme::series_color(i);
    series.push_back(std::move(s));
  }
  if (data->benchmark && data->benchmark->second) {
    charts::PointList rebased = percent_change_since(*data->benchmark->second, start);
    if (!rebased.empty()) {
      charts::ChartSeries s;
      // The prefix keeps this key apart from a member's key when the benchmark has the same label
      // as a member.
      s.key = "benchmark:" + data->benchmark->first;
      s.label = data->benchmark->first;
      s.points = thinned(std::move(rebased));
      s.color = theme::color(core::theme::ThemeToken::TextTertiary);
      s.style = charts::SeriesStyle::Dashed;
      series.push_back(std::move(s));
    }
  }
  if (series.empty()) {
    // History before the window is not "no history": say the range is too short for it.
    const auto has_history = [](const auto& points) { return points && points->size() >= 2; };
    // Looks at the whole series, not the window: two closes from last year count as history even
    // when a one-month range draws nothing.
    bool any = data->benchmark && has_history(data->benchmark->second);
    for (const auto& member : data->members) any = any || has_history(member.second);
    if (!any) return empty();
    charts::ChartSpec spec;
    spec.empty_text = charts::not_enough_data_text(range_label(range));
    return spec;
  }
  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(series), false);
  spec.value_kind = charts::ChartValueKind::signed_percent();
  return spec;
}

// Names every member, including those without points that the chart leaves out, so the count is of
// members and not of drawn lines.
CompareLegendKey legend_key(const state::TagInsights& data) {
  CompareLegendKey key;
  for (const auto& [label, points] : data.members) key.members.push_back(label);
  key.series_count = data.members.size();
  if (data.benchmark) key.benchmark = data.benchmark->first;
  return key;
}

}  // namespace vek::app::tags
