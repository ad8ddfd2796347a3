#include "core/perf_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/perf_metrics.h"
#include "core/valuation.h"

namespace vek::core::performance {

namespace {
namespace perf_window_detail {

using Kind = AccountScope::Kind;

constexpr double kDay = 86400.0;
constexpr double kTiny = 1e-12;
const double kSqrtYear = std::sqrt(252.0);

std::optional<double> min_of(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

const DatedSeries* find_series(const SeriesTable& table, const std::string& key) {
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

// The first key the table holds; empty when it holds none.
DatedSeries first_of(const SeriesTable& table, std::initializer_list<std::string> keys) {
  for (const std::string& k : keys)
    if (const DatedSeries* found = find_series(table, k)) return *found;
  return {};
}

// The earliest first activity among the listed ids.
std::optional<double> earliest_activity(const FirstActivityDates& first, std::span<const std::string> ids) {
  std::optional<double> out;
  for (const std::string& id : ids) out = min_of(out, first_activity_time(first, id));
  return out;
}

// The points a window reads: at or after `from` (all of them without it) and up to a bound's
// end, from the one it opens at (time_range::opening_index): the value standing at the close
// of the range's first day, else its first point inside it.
DatedSeries clipped(const DatedSeries& points, std::optional<double> from, const WindowBounds& bounds) {
  DatedSeries kept;
  if (bounds.start && bounds.end && *bounds.end < *bounds.start) return kept;
  kept.reserve(points.size());
  for (const DatedPoint& p : points) {
    const auto t = static_cast<double>(p.time);
    if ((bounds.end && t > *bounds.end) || (from && t < *from)) continue;
    kept.push_back(p);
  }
  const size_t open = time_range::opening_index(
      kept.size(), [&](size_t i) { return kept[i].time; }, bounds.start, bounds.opens_before);
  kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(open));
  return kept;
}

// Rounded half away from zero to the currency's smallest unit.
double in_minor_units(double value, Currency currency) {
  const double scale = std::pow(10.0, decimals(currency));
  const double scaled = std::round(value * scale);
  return std::isfinite(scaled) ? scaled / scale : value;
}

// Whole days from the window's first point to its last, at least one, halves away from
// zero. A rate runs over the days the points span; a stale last point is carried to the
// range's last day first, so a 1Y range over prices that stopped half a year ago runs its
// rate over the year, not over the half that has prices.
double window_days(const PerformanceMetrics& m) {
  return std::max(std::round((*m.end_time - *m.start_time) / kDay), 1.0);
}

std::optional<double> annualize(double total, double days) {
  if (!(1 + total > 0)) return std::nullopt;
  return std::pow(1 + total, 1 / (days / 365.25)) - 1;
}

bool usable(std::optional<double> v) { return v && std::isfinite(*v); }

// The growth figures and those against the benchmark, over the clipped growth list; the
// value figures are already in.
void growth_metrics(PerformanceMetrics& m, const DatedSeries& g_points, const DatedSeries& benchmark,
                    const RiskSettings& risk) {
  if (g_points.size() < 2) return;
  std::vector<double> g;
  g.reserve(g_points.size());
  for (const DatedPoint& p : g_points) g.push_back(p.value);
  const bool have_window = m.start_time.has_value();

  m.total_return = growth_return(g_points);
  if (have_window && m.total_return) {
    // A day's move is no yearly rate.
    const double days = window_days(m);
    if (days >= kShortestAnnualDays) m.annualized = annualize(*m.total_return, days);
  }

  double peak = -std::numeric_limits<double>::infinity();
  double worst = 0.0;
  for (double v : g) {
    if (v > peak) peak = v;
    if (peak > 0) worst = std::min(worst, (v - peak) / peak * 100);
  }
  m.max_drawdown = worst;

  const std::vector<double> returns = perf_metrics::simple_returns(g);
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
  m.var_95 = perf_metrics::historical_var(returns, risk.var_confidence);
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
  std::vector<const DatedPoint*> bench;
  for (const DatedPoint& p : benchmark) {
    const auto t = static_cast<double>(p.time);
    if (*m.start_time <= t && t <= *m.end_time) bench.push_back(&p);
  }
  const bool bench_ratio = bench.size() >= 2 && std::abs(bench.front()->value) >= kTiny;
  const std::optional<double> bench_total =
      bench_ratio ? std::optional(bench.back()->value / bench.front()->value - 1) : std::nullopt;
  if (m.total_return && bench_total) m.alpha = *m.total_return - *bench_total;

  std::map<int64_t, double> by_day;
  for (const DatedPoint* p : bench)
    by_day[static_cast<int64_t>(std::floor(static_cast<double>(p->time) / kDay))] = p->value;
  std::vector<double> own, theirs;
  for (const DatedPoint& p : g_points) {
    auto it = by_day.find(static_cast<int64_t>(std::floor(static_cast<double>(p.time) / kDay)));
    if (it == by_day.end()) continue;
    own.push_back(p.value);
    theirs.push_back(it->second);
  }
  const std::vector<double> pr = perf_metrics::simple_returns(own);
  const std::vector<double> qr = perf_metrics::simple_returns(theirs);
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
      bench_total ? annualize(*bench_total, window_days(m)) : std::nullopt;
  if (usable(m.annualized) && usable(bench_annualized) && std::isfinite(tracking_error) && tracking_error > 0)
    m.info_ratio = (*m.annualized - *bench_annualized) / tracking_error;
}

}  // namespace perf_window_detail
}  // namespace

std::optional<double> first_activity_time(const FirstActivityDates& first, std::string_view account_id) {
  auto it = first.find(std::string(account_id));
  if (it == first.end()) return std::nullopt;
  return static_cast<double>(utc_midnight(it->second));
}

std::optional<double> scope_first_activity_time(const AccountScope& scope, SeriesAccounts accounts,
                                                const FirstActivityDates& first) {
  using namespace perf_window_detail;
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

std::string value_key(std::string_view account_id) { return "__val__" + std::string(account_id); }
std::string growth_key(std::string_view account_id) { return std::string(account_id); }
AccountKey mode_key(bool growth) { return growth ? growth_key : value_key; }
std::string held_key(std::string_view account_id) { return "__held__" + std::string(account_id); }
std::string base_key(std::string_view account_id) { return "__base__" + std::string(account_id); }

DatedSeries sum_series_by_time(const SeriesTable& table, const FirstActivityDates& first,
                               std::span<const std::string> account_ids, AccountKey key) {
  // Every point in account order, then a stable sort by second: the points of one second
  // add up in account order, as a running sum per second would.
  std::vector<std::pair<int64_t, double>> all;
  for (const std::string& id : account_ids) {
    const DatedSeries* series = perf_window_detail::find_series(table, key(id));
    if (!series) continue;
    const auto since = first_activity_time(first, id);
    for (const DatedPoint& p : *series) {
      const auto t = static_cast<double>(p.time);
      if (since && t < *since) continue;
      all.emplace_back(std::llround(t), p.value);
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  DatedSeries out;
  for (size_t i = 0; i < all.size();) {
    double sum = 0.0;
    size_t j = i;
    for (; j < all.size() && all[j].first == all[i].first; ++j) sum += all[j].second;
    out.push_back({all[i].first, sum});
    i = j;
  }
  return out;
}

DatedSeries linked_growth_of(const SeriesTable& table, const FirstActivityDates& first,
                             std::span<const std::string> account_ids) {
  const DatedSeries held = sum_series_by_time(table, first, account_ids, held_key);
  const DatedSeries bases = sum_series_by_time(table, first, account_ids, base_key);
  // Each account's two series share their times; a second with only one of them is no step.
  std::vector<int64_t> times;
  std::vector<Decimal> values, steps;
  for (size_t i = 0, j = 0; i < held.size() && j < bases.size();) {
    if (held[i].time < bases[j].time) {
      ++i;
    } else if (bases[j].time < held[i].time) {
      ++j;
    } else {
      times.push_back(held[i].time);
      values.push_back(Decimal::from_double_exact(held[i].value).value_or(Decimal()));
      steps.push_back(Decimal::from_double_exact(bases[j].value).value_or(Decimal()));
      ++i;
      ++j;
    }
  }
  const std::vector<Decimal> index = linked_growth(values, steps);
  DatedSeries out;
  out.reserve(index.size());
  for (size_t k = 0; k < index.size(); ++k) out.push_back({times[k], index[k].to_double()});
  return out;
}

ScopeSeries scope_series(const SeriesTable& table, const FirstActivityDates& first,
                         const AccountScope& scope) {
  using namespace perf_window_detail;
  ScopeSeries s;
  switch (scope.kind) {
    case Kind::All:
      s.value = first_of(table, {"total"});
      s.growth = first_of(table, {"__investment__", "total"});
      break;
    case Kind::One: {
      const std::string id = scope.ids.empty() ? std::string() : scope.ids.front();
      // An account with no series of its own (a new one, a balance alone) has no figures:
      // the portfolio's would pass for its own.
      if (!find_series(table, value_key(id)) && !find_series(table, growth_key(id))) break;
      s.value = first_of(table, {value_key(id), "total"});
      s.growth = first_of(table, {growth_key(id), "total"});
      break;
    }
    case Kind::Separate:
    case Kind::Aggregate:
      s.value = sum_series_by_time(table, first, scope.ids, value_key);
      s.growth = linked_growth_of(table, first, scope.ids);
      break;
  }
  return s;
}

std::optional<double> metric_start(const AccountScope& scope, SeriesAccounts accounts,
                                   const FirstActivityDates& first) {
  using namespace perf_window_detail;
  switch (scope.kind) {
    case Kind::All:
    case Kind::Separate: return scope_first_activity_time({Kind::All, {}}, accounts, first);
    case Kind::One: return scope.ids.empty() ? std::nullopt : first_activity_time(first, scope.ids.front());
    case Kind::Aggregate: return earliest_activity(first, scope.ids);
  }
  return std::nullopt;
}

std::optional<double> carried_to(const TimeRange& range, Instant now, double last_time) {
  using K = TimeRange::Kind;
  if (range.kind == K::All || range.kind == K::Day1 || range.kind == K::Day5) return std::nullopt;
  const std::optional<double> end = time_range::end_time(range, now);
  if (!end) return std::nullopt;
  const double last_day = *end - perf_window_detail::kDay;
  if (last_day - last_time < static_cast<double>(kStaleAfterDays) * perf_window_detail::kDay)
    return std::nullopt;
  return last_day;
}

DatedSeries carried_forward(DatedSeries points, const TimeRange& range, Instant now) {
  if (points.empty()) return points;
  if (const auto to = carried_to(range, now, static_cast<double>(points.back().time)))
    points.push_back({static_cast<int64_t>(*to), points.back().value});
  return points;
}

bool window_priced(const DatedSeries& points, std::optional<double> from, const TimeRange& range,
                   Instant now) {
  return perf_window_detail::clipped(points, from, window_bounds(range, now)).size() >= 2;
}

WindowBounds window_bounds(const TimeRange& range, Instant now) {
  WindowBounds w;
  w.start = time_range::start_time(range, now);
  w.opens_before = time_range::opens_before(range, now);
  if (time_range::is_custom(range)) w.end = static_cast<double>(utc_midnight(range.to) + 86399);
  return w;
}

WindowMetrics window_metrics(const ScopeSeries& whole, std::optional<double> from, const TimeRange& range,
                             Instant now, Currency base, const RiskSettings& risk,
                             const DatedSeries& benchmark) {
  using namespace perf_window_detail;
  const WindowBounds bounds = window_bounds(range, now);
  WindowMetrics out;
  // The prices last known stand until the range's last day: a range that begins after they
  // stopped still has its figures, as of when they stopped.
  const DatedSeries value = carried_forward(whole.value, range, now);
  const DatedSeries growth = carried_forward(whole.growth, range, now);
  out.value = clipped(value, from, bounds);
  out.growth = clipped(growth, from, bounds);
  PerformanceMetrics& m = out.metrics;
  if (value.size() > whole.value.size() && out.value.size() >= 2)
    m.stale_from = static_cast<double>(whole.value.back().time);
  m.var_confidence = risk.var_confidence;
  m.currency = base;
  const DatedSeries& v = out.value;
  if (!v.empty()) {
    m.start_time = static_cast<double>(v.front().time);
    m.first_value = v.front().value;
    m.end_time = static_cast<double>(v.back().time);
    // In whole cents, as shown: the change and the gain are then the differences a person
    // works out from the shown ends, to the cent.
    m.end_value = in_minor_units(v.back().value, base);
    m.flows_from = -std::numeric_limits<double>::infinity();
    for (const DatedPoint& p : whole.value) {
      const auto t = static_cast<double>(p.time);
      if (t >= *m.start_time) break;
      if (!from || t >= *from) m.flows_from = t;
    }
    // A value standing from before the range's first day is no start from nothing, though no
    // point precedes it: what came before it is in it.
    if (std::isinf(*m.flows_from) && bounds.start && *m.start_time < *bounds.start)
      m.flows_from = m.start_time;
    m.start_value = std::isinf(*m.flows_from) ? 0.0 : in_minor_units(v.front().value, base);
    // Two values standing since the last price measure no change: unknown, never 0.
    if (window_priced(whole.value, from, range, now)) m.period_change = *m.end_value - *m.start_value;
  }
  // Where a range of a set length ends, for the chart's span (its rates run over the points).
  if (bounds.start) out.range_end = time_range::end_time(range, now);
  if (m.end_time) m.range_end = out.range_end;
  // A value standing since the last price is no move of 0 %: without two prices the window
  // has no return.
  out.priced = window_priced(whole.growth, from, range, now);
  growth_metrics(m, out.priced ? out.growth : DatedSeries{}, benchmark, risk);
  return out;
}

std::optional<double> growth_return(const DatedSeries& growth) {
  using perf_window_detail::kTiny;
  if (growth.size() < 2 || !(std::abs(growth.front().value) >= kTiny)) return std::nullopt;
  return growth.back().value / growth.front().value - 1;
}

std::optional<double> range_return(const DatedSeries& growth, std::optional<double> from,
                                   const TimeRange& range, Instant now) {
  using namespace perf_window_detail;
  if (!window_priced(growth, from, range, now)) return std::nullopt;
  return growth_return(clipped(carried_forward(growth, range, now), from, window_bounds(range, now)));
}

std::optional<double> line_change(const PerformanceMetrics& m, Currency base) {
  using namespace perf_window_detail;
  if (!m.period_change || !m.end_value || !m.first_value) return std::nullopt;
  return *m.end_value - in_minor_units(*m.first_value, base);
}

}  // namespace vek::core::performance
