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
#include "core/money_fmt.h"
#include "core/perf_metrics.h"
#include "core/valuation.h"
#include "data/repo/prices.h"

namespace vek::app::performance {

namespace {
using charts::Point;
using Kind = AccountScope::Kind;
using Accounts = std::span<const std::pair<std::string, std::string>>;

constexpr double kDay = 86400.0;
constexpr double kTiny = 1e-12;
const double kSqrtYear = std::sqrt(252.0);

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

PointList table_points(const state::PortfolioSnapshot& snapshot, const std::string& key) {
  PointList out;
  auto it = snapshot.series.find(key);
  if (it == snapshot.series.end()) return out;
  out.reserve(it->second.size());
  for (const state::DatedPoint& p : it->second) out.push_back({static_cast<double>(p.time), p.value});
  return out;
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

// The earliest first activity among the listed ids.
std::optional<double> earliest_activity(const FirstActivityDates& first, std::span<const std::string> ids) {
  std::optional<double> out;
  for (const std::string& id : ids) out = min_of(out, first_activity_time(first, id));
  return out;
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

// Frames the points and adds the line unless the range leaves none of them.
void push_framed(const LineContext& c, std::vector<charts::ChartSeries>& out, const PointList& points,
                 std::string key, std::string label, std::optional<std::string> account,
                 core::theme::Color color, int style) {
  const auto frame = charts::frame::frame_for_range(points, c.range, c.growth, c.budget, c.frame_ids, c.now);
  if (!frame.points || frame.points->empty()) return;
  charts::ChartSeries s;
  s.key = std::move(key);
  s.label = std::move(label);
  s.account_key = std::move(account);
  s.points = frame.points;
  s.color = color;
  s.style = style_of(style);
  out.push_back(std::move(s));
}

// An account's own line from the snapshot table, from its first activity on.
void push_named_series(const LineContext& c, std::vector<charts::ChartSeries>& out, const std::string& name,
                       std::string label, size_t color_index, int style) {
  const std::string key = mode_key(c.growth)(name);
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
      scope_start = earliest_activity(c.first, scope.ids);
      break;
  }
  std::optional<double> clip =
      reference && scope_start ? std::max(*reference, *scope_start) : (reference ? reference : scope_start);
  const PointList points = clip_cached_points_from(entry->points, clip.has_value(), clip.value_or(0));
  push_framed(c, out, points, "benchmark", c.snapshot.benchmark_symbol, std::nullopt,
              theme::series_color(c.theme, 1), 1);
}

// The primary, value and growth lists behind the headline and the metrics.
struct WindowLists {
  PointList primary;
  PointList value;
  PointList growth;
};

WindowLists window_lists(const state::PortfolioSnapshot& snap, const FirstActivityDates& first,
                         const AccountScope& scope, bool growth) {
  WindowLists w;
  switch (scope.kind) {
    case Kind::All:
      w.primary = growth ? table_first_of(snap, {"__investment__", "total"}) : table_points(snap, "total");
      w.value = table_points(snap, "total");
      w.growth = table_first_of(snap, {"__investment__", "total"});
      break;
    case Kind::One: {
      const std::string id = scope.ids.empty() ? std::string() : scope.ids.front();
      w.primary = table_first_of(snap, {mode_key(growth)(id), "total"});
      w.value = table_first_of(snap, {value_key(id), "total"});
      w.growth = table_first_of(snap, {growth_key(id), "total"});
      break;
    }
    // Compared accounts' figures are theirs together, as an aggregate's, not the portfolio's.
    case Kind::Separate:
    case Kind::Aggregate:
      // The mode's sum is one of the other two.
      w.value = sum_series_by_time(snap, first, scope.ids, value_key);
      w.growth = linked_growth_of(snap, first, scope.ids);
      w.primary = growth ? w.growth : w.value;
      break;
  }
  return w;
}

// The range's points, a custom range up to the last second of its last day.
void window_filter(PointList& points, std::optional<double> start, std::optional<double> end) {
  std::erase_if(points, [&](const Point& p) { return (start && p.x < *start) || (end && p.x > *end); });
}

// Rounded half away from zero to the currency's smallest unit.
double in_minor_units(double value, core::Currency currency) {
  const double scale = std::pow(10.0, core::decimals(currency));
  const double scaled = std::round(value * scale);
  return std::isfinite(scaled) ? scaled / scale : value;
}

// The headline in growth mode: the time-weighted return over the growth list the figures
// read (from the first activity on), the same as its card.
PerformanceHeadline growth_headline(const PointList& growth) {
  PerformanceHeadline h;
  h.label = "Time-weighted return";
  if (growth.size() >= 2 && std::abs(growth.front().y) >= kTiny) {
    const core::money_fmt::SignedPercent r =
        core::money_fmt::signed_percent((growth.back().y / growth.front().y - 1) * 100, 1);
    h.text = r.text;
    h.sign = r.sign;
  }
  return h;
}

// The headline in value mode: the period change, the same figure as its card.
PerformanceHeadline value_headline(const PerformanceMetrics& m, core::Currency base) {
  PerformanceHeadline h;
  h.label = "Value Change";
  if (!m.period_change) return h;
  const auto amount = core::Decimal::from_double_exact(*m.period_change);
  if (!amount) return h;
  h.sign = amount->round_dp(core::decimals(base)).signum();
  h.text = h.sign == 0 ? core::money_fmt::format_money(core::Decimal{}, base)
                       : core::money_fmt::format_signed(*amount, base);
  return h;
}

// Whole days from the window's first point to its end, at least one, halves away from
// zero. A range's window ends where the range does (today, or a custom range's last day),
// even when the stored points stop before it: a year's return is annualised over the year.
double window_days(const PerformanceMetrics& m, std::optional<double> range_end) {
  const double end = range_end ? std::max(*range_end, *m.end_time) : *m.end_time;
  return std::max(std::round((end - *m.start_time) / kDay), 1.0);
}

std::optional<double> annualize(double total, double days) {
  if (!(1 + total > 0)) return std::nullopt;
  return std::pow(1 + total, 1 / (days / 365.25)) - 1;
}

bool usable(std::optional<double> v) { return v && std::isfinite(*v); }

// The growth figures and those against the benchmark, over the clipped growth list; the
// value figures are already in.
void growth_metrics(PerformanceMetrics& m, const PointList& g_points, const state::DatedSeries& benchmark,
                    const RiskSettings& risk, std::optional<double> range_end) {
  if (g_points.size() < 2) return;
  std::vector<double> g;
  g.reserve(g_points.size());
  for (const Point& p : g_points) g.push_back(p.y);
  const bool have_window = m.start_time.has_value();

  if (std::abs(g.front()) >= kTiny) m.total_return = g.back() / g.front() - 1;
  if (have_window && m.total_return) {
    // The stored points must span enough days too: a day's move is no yearly rate.
    const double days = window_days(m, range_end);
    if (window_days(m, std::nullopt) >= kShortestAnnualDays) m.annualized = annualize(*m.total_return, days);
  }

  double peak = -std::numeric_limits<double>::infinity();
  double worst = 0.0;
  for (double v : g) {
    if (v > peak) peak = v;
    if (peak > 0) worst = std::min(worst, (v - peak) / peak * 100);
  }
  m.max_drawdown = worst;

  const std::vector<double> returns = core::perf_metrics::simple_returns(g);
  const double n = static_cast<double>(returns.size());
  if (returns.size() >= 2) {
    double mean = 0;
    for (double r : returns) mean += r;
    mean /= n;
    double squares = 0;
    for (double r : returns) squares += (r - mean) * (r - mean);
    m.volatility = std::sqrt(squares / (n - 1)) * kSqrtYear;
  }
  if (usable(m.annualized) && usable(m.volatility) && *m.volatility > 0)
    m.sharpe = (*m.annualized - risk.risk_free_rate) / *m.volatility;
  if (m.annualized && returns.size() >= 2) {
    const double daily_target = std::pow(1 + risk.sortino_target, 1.0 / 252) - 1;
    double below = 0;
    for (double r : returns) {
      const double d = std::min(r - daily_target, 0.0);
      below += d * d;
    }
    const double downside = std::sqrt(below / n) * kSqrtYear;
    if (std::isfinite(*m.annualized) && std::isfinite(downside) && downside > 0)
      m.sortino = (*m.annualized - risk.sortino_target) / downside;
  }
  if (usable(m.annualized) && *m.max_drawdown < 0)
    m.calmar = *m.annualized / (std::abs(*m.max_drawdown) / 100);
  m.var_95 = core::perf_metrics::historical_var(returns, risk.var_confidence);
  if (m.var_95) {
    double sum = 0;
    size_t count = 0;
    for (double r : returns)
      if (r <= *m.var_95) {
        sum += r;
        ++count;
      }
    if (count > 0) m.cvar_95 = sum / static_cast<double>(count);
  }

  if (!have_window) return;
  std::vector<const state::DatedPoint*> bench;
  for (const state::DatedPoint& p : benchmark) {
    const auto t = static_cast<double>(p.time);
    if (*m.start_time <= t && t <= *m.end_time) bench.push_back(&p);
  }
  const bool bench_ratio = bench.size() >= 2 && std::abs(bench.front()->value) >= kTiny;
  const std::optional<double> bench_total =
      bench_ratio ? std::optional(bench.back()->value / bench.front()->value - 1) : std::nullopt;
  if (m.total_return && bench_total) m.alpha = *m.total_return - *bench_total;

  std::map<int64_t, double> by_day;
  for (const state::DatedPoint* p : bench)
    by_day[static_cast<int64_t>(std::floor(static_cast<double>(p->time) / kDay))] = p->value;
  std::vector<double> own, theirs;
  for (const Point& p : g_points) {
    auto it = by_day.find(static_cast<int64_t>(std::floor(p.x / kDay)));
    if (it == by_day.end()) continue;
    own.push_back(p.y);
    theirs.push_back(it->second);
  }
  const std::vector<double> pr = core::perf_metrics::simple_returns(own);
  const std::vector<double> qr = core::perf_metrics::simple_returns(theirs);
  const size_t pairs = std::min(pr.size(), qr.size());
  if (pairs < 3) return;
  const double k = static_cast<double>(pairs);
  double mp = 0, mq = 0, md = 0;
  for (size_t i = 0; i < pairs; ++i) {
    mp += pr[i];
    mq += qr[i];
    md += pr[i] - qr[i];
  }
  mp /= k;
  mq /= k;
  md /= k;
  double cov = 0, var = 0, track = 0;
  for (size_t i = 0; i < pairs; ++i) {
    cov += (pr[i] - mp) * (qr[i] - mq);
    var += (qr[i] - mq) * (qr[i] - mq);
    const double d = pr[i] - qr[i] - md;
    track += d * d;
  }
  cov /= k - 1;
  var /= k - 1;
  if (var > 0) m.beta = cov / var;
  if (!m.annualized || bench.empty()) return;
  const double tracking_error = std::sqrt(track / (k - 1)) * kSqrtYear;
  const std::optional<double> bench_annualized =
      bench_total ? annualize(*bench_total, window_days(m, range_end)) : std::nullopt;
  if (usable(m.annualized) && usable(bench_annualized) && std::isfinite(tracking_error) && tracking_error > 0)
    m.info_ratio = (*m.annualized - *bench_annualized) / tracking_error;
}
}  // namespace

std::optional<double> first_activity_time(const FirstActivityDates& first, std::string_view account_id) {
  auto it = first.find(std::string(account_id));
  if (it == first.end()) return std::nullopt;
  return static_cast<double>(charts::utc_midnight(it->second));
}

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

std::string value_key(std::string_view account_id) { return "__val__" + std::string(account_id); }
std::string growth_key(std::string_view account_id) { return std::string(account_id); }
AccountKey mode_key(bool growth) { return growth ? growth_key : value_key; }
std::string held_key(std::string_view account_id) { return "__held__" + std::string(account_id); }
std::string base_key(std::string_view account_id) { return "__base__" + std::string(account_id); }

PointList sum_series_by_time(const state::PortfolioSnapshot& snapshot, const FirstActivityDates& first,
                             std::span<const std::string> account_ids, AccountKey key) {
  // Every point in account order, then a stable sort by second: the points of one second
  // add up in account order, as a running sum per second would.
  std::vector<std::pair<int64_t, double>> all;
  for (const std::string& id : account_ids) {
    auto it = snapshot.series.find(key(id));
    if (it == snapshot.series.end()) continue;
    const auto since = first_activity_time(first, id);
    for (const state::DatedPoint& p : it->second) {
      const auto t = static_cast<double>(p.time);
      if (since && t < *since) continue;
      all.emplace_back(std::llround(t), p.value);
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  PointList out;
  for (size_t i = 0; i < all.size();) {
    double sum = 0.0;
    size_t j = i;
    for (; j < all.size() && all[j].first == all[i].first; ++j) sum += all[j].second;
    out.push_back({static_cast<double>(all[i].first), sum});
    i = j;
  }
  return out;
}

PointList linked_growth_of(const state::PortfolioSnapshot& snapshot, const FirstActivityDates& first,
                           std::span<const std::string> account_ids) {
  const PointList held = sum_series_by_time(snapshot, first, account_ids, held_key);
  const PointList bases = sum_series_by_time(snapshot, first, account_ids, base_key);
  // Each account's two series share their times; a second with only one of them is no step.
  std::vector<double> times;
  std::vector<core::Decimal> values, steps;
  for (size_t i = 0, j = 0; i < held.size() && j < bases.size();) {
    if (held[i].x < bases[j].x) {
      ++i;
    } else if (bases[j].x < held[i].x) {
      ++j;
    } else {
      times.push_back(held[i].x);
      values.push_back(core::Decimal::from_double_exact(held[i].y).value_or(core::Decimal()));
      steps.push_back(core::Decimal::from_double_exact(bases[j].y).value_or(core::Decimal()));
      ++i;
      ++j;
    }
  }
  const std::vector<core::Decimal> index = core::linked_growth(values, steps);
  PointList out;
  out.reserve(index.size());
  for (size_t k = 0; k < index.size(); ++k) out.push_back({times[k], index[k].to_double()});
  return out;
}

std::optional<double> cached_earliest_time(const state::SeriesCache& cache, std::string_view account_id) {
  return earliest(cached(cache, state::SeriesKind::Named, std::string(account_id)));
}

std::optional<double> scope_first_activity_time(const AccountScope& scope,
                                                std::span<const std::pair<std::string, std::string>> accounts,
                                                const FirstActivityDates& first) {
  using Kind = AccountScope::Kind;
  switch (scope.kind) {
    case Kind::All: {
      std::optional<double> out;
      for (const auto& a : accounts) out = min_of(out, first_activity_time(first, a.first));
      return out;
    }
    case Kind::One: return scope.ids.empty() ? std::nullopt : first_activity_time(first, scope.ids.front());
    case Kind::Separate:
    case Kind::Aggregate: return earliest_activity(first, scope.ids);
  }
  return std::nullopt;
}

PerformanceReport compute_report(const state::PortfolioSnapshot& snapshot, const CacheHandle& history,
                                 const ReportOptions& options, const FirstActivityDates& first,
                                 const core::theme::Theme& theme, core::Instant now) {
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
  // The lists are taken before the lines: an aggregate's line is its primary list whole.
  WindowLists w = window_lists(snapshot, first, scope, growth);
  scope_lines(c, scope, scope_style, all_first, w.primary, report.series);
  if (options.show_benchmark && !snapshot.benchmark_series.empty())
    benchmark_line(c, scope, all_first, report.series);

  const auto start = core::time_range::start_time(options.range, now);
  std::optional<double> end;
  if (core::time_range::is_custom(options.range))
    end = static_cast<double>(charts::utc_midnight(options.range.to) + 86399);
  const PointList whole_value = w.value;
  window_filter(w.primary, start, end);
  window_filter(w.value, start, end);
  window_filter(w.growth, start, end);

  std::optional<double> metric_start;
  switch (scope.kind) {
    case Kind::All:
    case Kind::Separate: metric_start = all_first; break;
    case Kind::One:
      if (!scope.ids.empty()) metric_start = first_activity_time(first, scope.ids.front());
      break;
    case Kind::Aggregate: metric_start = earliest_activity(first, scope.ids); break;
  }
  const PointList g = clip_points_from(w.growth, metric_start.has_value(), metric_start.value_or(0));
  const PointList v = clip_points_from(w.value, metric_start.has_value(), metric_start.value_or(0));
  if (growth) report.headline = growth_headline(g);

  PerformanceMetrics& m = report.metrics;
  m.var_confidence = options.risk.var_confidence;
  if (!v.empty()) {
    m.start_time = v.front().x;
    m.first_value = v.front().y;
    m.end_time = v.back().x;
    // In whole cents, as shown: the change and the gain are then the differences a person
    // works out from the shown ends, to the cent.
    m.end_value = in_minor_units(v.back().y, options.base);
    m.flows_from = -std::numeric_limits<double>::infinity();
    for (const charts::Point& p : whole_value) {
      if (p.x >= v.front().x) break;
      if (!metric_start || p.x >= *metric_start) m.flows_from = p.x;
    }
    m.start_value = std::isinf(*m.flows_from) ? 0.0 : in_minor_units(v.front().y, options.base);
    m.period_change = *m.end_value - *m.start_value;
    if (!growth) report.headline = value_headline(m, options.base);
  }
  const double now_seconds =
      static_cast<double>(std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count());
  // A range of a set length is annualised over that length; MAX over the stored points.
  std::optional<double> range_end;
  if (start) range_end = end ? std::min(*end, now_seconds) : now_seconds;
  if (m.end_time) m.range_end = range_end;
  // Whole days, from the start's midnight to the midnight after the end: the axis does not
  // move with the clock between two computations of the same data.
  if (start && range_end && *start < *range_end)
    report.time_span = charts::Range{std::floor(*start / kDay) * kDay, std::ceil(*range_end / kDay) * kDay};
  growth_metrics(m, g, snapshot.benchmark_series, options.risk, range_end);
  return report;
}

}  // namespace vek::app::performance
