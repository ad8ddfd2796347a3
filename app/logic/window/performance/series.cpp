#include "app/logic/window/performance/series.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/frame.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/display/rates_wait.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/perf_metrics.h"
#include "core/valuation.h"
#include "data/repo/prices.h"

namespace vek::app::performance {

namespace {
using charts::Point;
using Kind = AccountScope::Kind;
using Accounts = std::span<const std::pair<std::string, std::string>>;

constexpr double kDay = 86400.0;

std::optional<double> min_of(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

const state::CachedSeries* cached(const state::SeriesCache& cache, state::SeriesKind kind,
                                  std::string name = {}) {
  return state::find_series(cache, state::SeriesKey{kind, std::move(name)});
}

std::optional<double> earliest(const state::CachedSeries* entry) {
  if (!entry || entry->points.empty()) return std::nullopt;
  int64_t t = entry->points.front().time;
  for (const state::DatedPoint& p : entry->points) t = std::min(t, p.time);
  return static_cast<double>(t);
}

// A series in the chart's points.
PointList chart_points(const core::DatedSeries& points) {
  PointList out;
  out.reserve(points.size());
  for (const core::DatedPoint& p : points) out.push_back({static_cast<double>(p.time), p.value});
  return out;
}

PointList table_points(const state::PortfolioSnapshot& snapshot, const std::string& key) {
  auto it = snapshot.series.find(key);
  return it == snapshot.series.end() ? PointList{} : chart_points(it->second);
}

// The first key the table holds, as points; empty when it holds none.
PointList table_first_of(const state::PortfolioSnapshot& snapshot, std::initializer_list<std::string> keys) {
  for (const std::string& k : keys)
    if (snapshot.series.contains(k)) return table_points(snapshot, k);
  return {};
}

bool contains(std::span<const std::string> ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// What one call shares with every line it frames.
struct LineContext {
  const state::PortfolioSnapshot& snapshot;
  const state::SeriesCache& cache;
  const FirstActivityDates& first;
  const core::theme::Theme& theme;
  bool growth = false;
  core::TimeRange range;
  uint32_t budget = 1;
  std::atomic<uint64_t>& frame_ids;
  core::Instant now;
};

charts::SeriesStyle style_of(int style) {
  switch (style) {
    case 1: return charts::SeriesStyle::Dashed;
    case 2: return charts::SeriesStyle::Area;
    default: return charts::SeriesStyle::Solid;
  }
}

// Frames the points and adds the line unless the range leaves none of them. The scope's
// lines carry a stale last value to the range's last day, as the figures do; a benchmark's
// prices are its own and stop where they stop.
void push_framed(const LineContext& c, std::vector<charts::ChartSeries>& out, const PointList& points,
                 std::string key, std::string label, std::optional<std::string> account,
                 core::theme::Color color, int style, bool own = true) {
  PointList carried;
  std::optional<double> data_end;
  if (own && !points.empty())
    if (const auto to = core::performance::carried_to(c.range, c.now, points.back().x)) {
      carried.reserve(points.size() + 1);
      carried.assign(points.begin(), points.end());
      carried.push_back({*to, points.back().y});
      data_end = points.back().x;
    }
  const PointList& drawn = carried.empty() ? points : carried;
  const auto frame = charts::frame::frame_for_range(drawn, c.range, c.growth, c.budget, c.frame_ids, c.now);
  if (!frame.points || frame.points->empty()) return;
  // A return needs two prices: the copy of a stale value carried to the range's end is none,
  // and a line of unknown returns drawn at 0 % would read as a flat market.
  if (c.growth && data_end && frame.points->size() < 3) return;
  charts::ChartSeries s;
  s.key = std::move(key);
  s.label = std::move(label);
  s.account_key = std::move(account);
  s.points = frame.points;
  s.color = color;
  s.style = style_of(style);
  s.data_end = data_end;
  out.push_back(std::move(s));
}

// An account's own line from the snapshot table, from its first activity on.
void push_named_series(const LineContext& c, std::vector<charts::ChartSeries>& out, const std::string& name,
                       std::string label, size_t color_index, int style) {
  const std::string key = core::performance::mode_key(c.growth)(name);
  if (!c.snapshot.series.contains(key)) return;
  const auto since = first_activity_time(c.first, name);
  const PointList points =
      clip_points_from(table_points(c.snapshot, key), since.has_value(), since.value_or(0));
  push_framed(c, out, points, name, std::move(label), name, theme::series_color(c.theme, color_index), style);
}

// 1-based, as the colours count the accounts after the portfolio's own.
std::optional<std::pair<size_t, const std::string*>> account_position(Accounts accounts,
                                                                      std::string_view id) {
  for (size_t i = 0; i < accounts.size(); ++i)
    if (accounts[i].first == id) return std::pair{i + 1, &accounts[i].second};
  return std::nullopt;
}

// The scope's own lines.
void scope_lines(const LineContext& c, const AccountScope& scope, int scope_style,
                 std::optional<double> all_first, const PointList& aggregate_sum,
                 std::vector<charts::ChartSeries>& out) {
  const Accounts accounts = c.snapshot.series_accounts;
  switch (scope.kind) {
    case Kind::All: {
      const state::CachedSeries* entry =
          cached(c.cache, c.growth ? state::SeriesKind::Investment : state::SeriesKind::Total);
      if (!entry) entry = cached(c.cache, state::SeriesKind::Total);
      PointList points;
      if (entry) {
        points = clip_cached_points_from(entry->points, all_first.has_value(), all_first.value_or(0));
      } else {
        const bool has_base =
            c.snapshot.series.contains("total") || (c.growth && c.snapshot.series.contains("__investment__"));
        if (!has_base) return;
        const PointList base = c.growth ? table_first_of(c.snapshot, {"__investment__", "total"})
                                        : table_points(c.snapshot, "total");
        points = clip_points_from(base, all_first.has_value(), all_first.value_or(0));
      }
      push_framed(c, out, points, "portfolio", "Portfolio", std::nullopt, theme::series_color(c.theme, 0),
                  scope_style);
      return;
    }
    case Kind::One: {
      if (scope.ids.empty()) return;
      const auto at = account_position(accounts, scope.ids.front());
      if (!at) return;
      push_named_series(c, out, scope.ids.front(), *at->second, at->first, scope_style);
      return;
    }
    case Kind::Separate:
      for (size_t i = 0; i < accounts.size(); ++i)
        if (contains(scope.ids, accounts[i].first))
          push_named_series(c, out, accounts[i].first, accounts[i].second, i + 1, 0);
      return;
    case Kind::Aggregate: {
      char label[64];
      std::snprintf(label, sizeof label, "Aggregate (%zu accounts)", scope.ids.size());
      push_framed(c, out, aggregate_sum, "aggregate", label, std::nullopt, theme::series_color(c.theme, 0),
                  scope_style);
      return;
    }
  }
}

// The benchmark, from where the scope's history starts.
void benchmark_line(const LineContext& c, const AccountScope& scope, std::optional<double> all_first,
                    std::vector<charts::ChartSeries>& out) {
  const std::string name = data::repo::benchmark_series_id(c.snapshot.benchmark_symbol).str();
  const state::CachedSeries* entry = cached(c.cache, state::SeriesKind::Benchmark, name);
  if (!entry) return;
  std::optional<double> reference;
  std::optional<double> scope_start;
  switch (scope.kind) {
    case Kind::All: {
      const state::CachedSeries* own =
          cached(c.cache, c.growth ? state::SeriesKind::Investment : state::SeriesKind::Total);
      if (!own) own = cached(c.cache, state::SeriesKind::Total);
      reference = earliest(own);
      scope_start = all_first;
      break;
    }
    case Kind::One:
      if (!scope.ids.empty()) {
        reference = cached_earliest_time(c.cache, scope.ids.front());
        scope_start = first_activity_time(c.first, scope.ids.front());
      }
      break;
    case Kind::Separate:
    case Kind::Aggregate:
      for (const std::string& id : scope.ids)
        reference = min_of(reference, cached_earliest_time(c.cache, id));
      scope_start = scope_first_activity_time(scope, {}, c.first);
      break;
  }
  std::optional<double> clip =
      reference && scope_start ? std::max(*reference, *scope_start) : (reference ? reference : scope_start);
  const PointList points = clip_cached_points_from(entry->points, clip.has_value(), clip.value_or(0));
  push_framed(c, out, points, "benchmark", c.snapshot.benchmark_symbol, std::nullopt,
              theme::series_color(c.theme, 1), 1, false);
}

// The headline in growth mode: the window's time-weighted return, its card's figure, "—"
// where the window has none (no two prices in it).
PerformanceHeadline growth_headline(const std::optional<double>& total_return) {
  PerformanceHeadline h;
  h.label = "Time-weighted return";
  if (total_return && std::isfinite(*total_return)) {
    const core::money_fmt::SignedPercent r = core::money_fmt::signed_percent(*total_return * 100, 1);
    h.text = r.text;
    h.sign = r.sign;
  }
  return h;
}

// The headline in value mode: the change of the line it sits over, from its first point to
// its last. A window that starts with the history counts its figures from nothing, but its
// line starts at the first day's value: the change from nothing would be the whole value, and
// a line that fell would read as a gain. Its label says where it counts from.
PerformanceHeadline value_headline(const PerformanceMetrics& m, core::Currency base) {
  PerformanceHeadline h;
  h.label = m.flows_from && std::isinf(*m.flows_from) ? kValueChangeSinceFirstDeposit : "Value Change";
  const std::optional<double> change = core::performance::line_change(m, base);
  if (!change) return h;
  const auto amount = core::Decimal::from_double_exact(*change);
  if (!amount) return h;
  h.sign = amount->round_dp(core::decimals(base)).signum();
  h.text = h.sign == 0 ? core::money_fmt::format_money(core::Decimal{}, base)
                       : core::money_fmt::format_signed(*amount, base);
  return h;
}

}  // namespace

PointList clip_points_from(std::span<const charts::Point> points, bool clip, double start) {
  PointList out;
  out.reserve(points.size());
  for (const charts::Point& p : points)
    if (!clip || p.x >= start) out.push_back(p);
  return out;
}

PointList clip_cached_points_from(const state::PackedPoints& points, bool clip, double start) {
  PointList out;
  out.reserve(points.size());
  for (const state::DatedPoint& p : points) {
    const auto t = static_cast<double>(p.time);
    if (!clip || t >= start) out.push_back({t, p.value});
  }
  return out;
}

std::optional<double> cached_earliest_time(const state::SeriesCache& cache, std::string_view account_id) {
  return earliest(cached(cache, state::SeriesKind::Named, std::string(account_id)));
}

std::optional<std::string> scope_rates_wait(const state::PortfolioSnapshot& snapshot,
                                            const AccountScope& scope) {
  if (scope.kind == AccountScope::Kind::All) return window::rates_wait(snapshot);
  return window::accounts_rates_wait(snapshot, scope.ids);
}

bool has_series(const state::PortfolioSnapshot& snapshot, std::string_view account_id) {
  return std::any_of(snapshot.series_accounts.begin(), snapshot.series_accounts.end(),
                     [&](const auto& entry) { return entry.first == account_id; });
}

bool scope_has_history(const state::PortfolioSnapshot& snapshot, const AccountScope& scope) {
  if (scope.kind == AccountScope::Kind::All) return true;
  return std::any_of(scope.ids.begin(), scope.ids.end(),
                     [&](const std::string& id) { return has_series(snapshot, id); });
}

PerformanceReport compute_report(const state::PortfolioSnapshot& snapshot, const CacheHandle& history,
                                 const ReportOptions& options, const FirstActivityDates& first,
                                 const core::theme::Theme& theme, core::Instant now,
                                 const std::vector<core::performance::FlowRow>* flow_rows) {
  namespace perf = core::performance;
  using Kind = AccountScope::Kind;
  const AccountScope& scope = options.scope;
  const bool growth = options.percent || options.show_benchmark;
  const int scope_style = options.area ? 2 : 0;
  const auto width = static_cast<uint32_t>(std::min(std::max(options.chart_width, 32.0), 4.0e9));
  const LineContext c{snapshot,
                      history.cache,
                      first,
                      theme,
                      growth,
                      options.range,
                      std::max<uint32_t>(width / 32, 1),
                      *history.frame_ids,
                      now};
  const auto all_first = scope_first_activity_time({Kind::All, {}}, snapshot.series_accounts, first);

  PerformanceReport report;
  report.range_label = charts::range_label(options.range.kind);
  // Amounts no rate converts count nothing in the series: a line of them would draw an
  // unknown as a real zero.
  // The series are in the snapshot's base, which is not yet the configured one while a
  // switch rebuilds it: the figures say which.
  report.metrics.currency = snapshot.base_currency;
  if ((report.rates_wait = scope_rates_wait(snapshot, scope)) || !scope_has_history(snapshot, scope)) {
    report.headline.label = growth ? "Time-weighted return" : "Value Change";
    report.headline.text = std::string(core::num_fmt::kNoFigure);
    return report;
  }
  // The lists are taken before the lines: an aggregate's line is its list of the mode whole.
  const perf::ScopeSeries whole = perf::scope_series(snapshot.series, first, scope);
  scope_lines(c, scope, scope_style, all_first, chart_points(growth ? whole.growth : whole.value),
              report.series);
  if (options.show_benchmark && !snapshot.benchmark_series.empty())
    benchmark_line(c, scope, all_first, report.series);

  perf::WindowFigures w;
  if (flow_rows) {
    const perf::WindowInputs in{snapshot.series, snapshot.series_accounts, first, *flow_rows,
                                snapshot.benchmark_series};
    w = perf::window_figures(in, scope, options.range, now, snapshot.base_currency, options.risk, &whole);
  } else {
    perf::WindowMetrics m =
        perf::window_metrics(whole, perf::metric_start(scope, snapshot.series_accounts, first), options.range,
                             now, snapshot.base_currency, options.risk, snapshot.benchmark_series);
    w.metrics = std::move(m.metrics);
    w.growth = std::move(m.growth);
    w.range_end = m.range_end;
  }
  report.metrics = std::move(w.metrics);
  report.headline = growth ? growth_headline(report.metrics.total_return)
                           : value_headline(report.metrics, snapshot.base_currency);
  // Whole days, from the start's midnight to the midnight after the end: the axis does not
  // move with the clock between two computations of the same data. It reaches back to the
  // close the window opens at over a weekend or a holiday, not to a price that stopped long
  // before the range began: the axis spans the range asked for.
  auto start = core::time_range::start_time(options.range, now);
  if (start && !w.growth.empty()) {
    const auto opens = static_cast<double>(w.growth.front().time);
    if (*start - opens < static_cast<double>(perf::kStaleAfterDays) * kDay) start = std::min(*start, opens);
  }
  if (start && w.range_end && *start < *w.range_end)
    report.time_span = charts::Range{std::floor(*start / kDay) * kDay, std::ceil(*w.range_end / kDay) * kDay};
  return report;
}

}  // namespace vek::app::performance
