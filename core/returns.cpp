#include "core/returns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/chart/time_range.h"
#include "core/checked_math.h"
#include "core/day_count.h"
#include "log/log.h"

namespace vek::core {

namespace returns_detail {
namespace {

constexpr std::string_view kLogTarget = "vek_core::returns";

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kTolerance = 1e-10;
constexpr int kMaxIterations = 100;
constexpr int kGridSteps = 1098;
constexpr double kGridLow = -0.99;
constexpr double kGridSpan = 10.99;

// Flows on one day share their discount factor: it is computed once per day and rate,
// while every flow keeps its own term, summed in the flows' order.
struct Cashflows {
  std::vector<double> years;    // per distinct day
  std::vector<size_t> day_of;   // per flow: its entry in `years`
  std::vector<double> amounts;  // per flow
  mutable std::vector<double> factors;

  void discount(double r) const {
    factors.resize(years.size());
    for (size_t k = 0; k < years.size(); ++k) factors[k] = std::pow(1 + r, years[k]);
  }
  double npv(double r) const {
    discount(r);
    double sum = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
      const double f = factors[day_of[i]];
      if (std::abs(f) < kEpsilon) continue;
      sum += amounts[i] / f;
    }
    return sum;
  }
  // The NPV's derivative at the rate the last `npv` call discounted at, from its factors.
  double derivative_at_last(double r) const {
    double sum = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
      const double f = factors[day_of[i]];
      if (std::abs(f) < kEpsilon) continue;
      sum -= amounts[i] * years[day_of[i]] / ((1 + r) * f);
    }
    return sum;
  }
};

std::optional<double> newton(const Cashflows& cf) {
  double r = 0.1;
  // The two rates before this one: a step that lands on either starts a cycle the remaining
  // iterations would only repeat, never nearer the tolerance (NPVs in the millions seldom
  // reach it in doubles), so the answer is known then.
  double before = std::numeric_limits<double>::quiet_NaN(), two_before = before;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double v = cf.npv(r);
    if (std::abs(v) < kTolerance) {
      if (std::isfinite(r)) return r;
      return std::nullopt;
    }
    const double d = cf.derivative_at_last(r);
    if (std::abs(d) < kEpsilon) return std::nullopt;
    two_before = std::exchange(before, r);
    r -= v / d;
    // Past infinity or NaN it never comes back to a finite rate the tolerance accepts.
    if (r == before || r == two_before || !std::isfinite(r)) return std::nullopt;
  }
  return std::nullopt;
}

// The grid's rates: -99 % to 1,000 % in equal steps.
double grid_rate(int i) { return i == 0 ? kGridLow : i * kGridSpan / kGridSteps + kGridLow; }

// The bracket whose midpoint is nearest to 0 %, so the root nearest to 0 wins. The
// grid's neighbouring pairs are tried from the midpoint nearest to 0 outward (the lower
// pair first on a tie), so the first pair with a sign change is the one a pass over the
// whole grid would keep, found after a few NPVs instead of all of them.
std::optional<std::pair<double, double>> nearest_bracket(const Cashflows& cf) {
  static const std::vector<int> pairs_outward = [] {
    std::vector<int> order(kGridSteps);
    for (int i = 1; i <= kGridSteps; ++i) order[static_cast<size_t>(i - 1)] = i;
    auto mid = [](int i) { return std::abs((grid_rate(i - 1) + grid_rate(i)) / 2); };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const double ma = mid(a), mb = mid(b);
      return ma != mb ? ma < mb : a < b;
    });
    return order;
  }();
  std::vector<std::optional<double>> values(kGridSteps + 1);
  auto value = [&](int i) {
    auto& v = values[static_cast<size_t>(i)];
    if (!v) v = cf.npv(grid_rate(i));
    return *v;
  };
  for (int i : pairs_outward) {
    const double prev_v = value(i - 1), v = value(i);
    if (std::isfinite(prev_v) && std::isfinite(v) && prev_v != 0 && prev_v * v <= 0)
      return std::pair(grid_rate(i - 1), grid_rate(i));
  }
  return std::nullopt;
}

double bisect(const Cashflows& cf, double lo, double hi) {
  double f_lo = cf.npv(lo);
  for (int i = 0; i < kMaxIterations; ++i) {
    const double m = (lo + hi) / 2;
    const double f_m = cf.npv(m);
    if (std::abs(f_m) < kTolerance || (hi - lo) / 2 < 1e-12) return m;
    const bool same_sign = (f_lo < 0 && f_m < 0) || (f_lo >= 0 && f_m >= 0);
    if (same_sign) {
      lo = m;
      f_lo = f_m;
    } else {
      hi = m;
    }
  }
  return (lo + hi) / 2;
}

// Price of the last record dated on or before `d`; the series is ascending.
std::optional<Decimal> price_on_or_before(std::span<const returns::PricePoint> series, Date d) {
  std::optional<Decimal> found;
  for (const auto& [date, price] : series) {
    if (date > d) break;
    found = price;
  }
  return found;
}

}  // namespace
}  // namespace returns_detail

namespace returns {

Result<Decimal, CoreError> xirr(std::span<const DatedFlow> flows) {
  namespace rd = returns_detail;
  if (flows.size() < 2) return Err(CoreError::invalid_input("at least two cash flows required"));
  bool inflow = false, outflow = false;
  for (const DatedFlow& f : flows) {
    inflow |= f.amount.amount.is_positive();
    outflow |= f.amount.amount.is_negative();
  }
  if (!inflow || !outflow)
    return Err(CoreError::invalid_input("cash flows must contain both inflows and outflows"));

  LocalDateTime t0 = flows.front().at;
  for (const DatedFlow& f : flows) t0 = std::min(t0, f.at);
  rd::Cashflows cf;
  cf.day_of.reserve(flows.size());
  cf.amounts.reserve(flows.size());
  std::unordered_map<int64_t, size_t> day_index;
  for (const DatedFlow& f : flows) {
    const auto whole_days = std::chrono::duration_cast<std::chrono::days>(f.at - t0).count();
    auto [it, fresh] = day_index.try_emplace(whole_days, cf.years.size());
    if (fresh) cf.years.push_back(day_count::year_fraction(static_cast<double>(whole_days)));
    cf.day_of.push_back(it->second);
    cf.amounts.push_back(f.amount.amount.to_double());
  }

  const std::optional<double> newton_rate = rd::newton(cf);
  const auto bracket = rd::nearest_bracket(cf);
  double rate;
  if (bracket) {
    const double bisected = rd::bisect(cf, bracket->first, bracket->second);
    rate = newton_rate && std::abs(*newton_rate - bisected) <= 0.01 ? *newton_rate : bisected;
  } else if (newton_rate) {
    rate = *newton_rate;
  } else {
    return Err(CoreError::invalid_input("xirr did not converge and no rate bracket found"));
  }
  return Decimal::from_double_shortest(rate).value_or(Decimal(0));
}

std::optional<Decimal> period_start_return(std::span<const PricePoint> series, const Decimal& current,
                                           Date start) {
  if (series.empty() || series.front().first > start) return std::nullopt;
  const auto start_price = returns_detail::price_on_or_before(series, start);
  if (!start_price || start_price->is_zero()) return std::nullopt;
  try {
    return checked::mul(checked::sub(checked::div(current, *start_price), Decimal(1)), Decimal(100));
  } catch (const checked::Overflow&) {
    log::warn(returns_detail::kLogTarget, "trailing return left out: beyond the decimal range",
              {{"start", format_date(start)},
               {"start_price", start_price->to_string()},
               {"current", current.to_string()}});
    return std::nullopt;
  }
}

PeriodStarts period_starts(Date today) {
  const auto start = [today](TimeRange::Kind kind) { return time_range::first_day(TimeRange{kind}, today); };
  return PeriodStarts{start(TimeRange::Kind::Ytd), start(TimeRange::Kind::Year1),
                      start(TimeRange::Kind::Year3), start(TimeRange::Kind::Year5)};
}

PeriodReturns period_returns(std::span<const PricePoint> series, Date today) {
  PeriodReturns out;
  if (series.empty() || today < series.front().first) return out;
  const auto last = std::prev(std::upper_bound(series.begin(), series.end(), today,
                                               [](Date d, const PricePoint& p) { return d < p.first; }));
  const Decimal& current = last->second;
  auto figure = [&](std::optional<Date> start) -> std::optional<Decimal> {
    // A window with no close of its own after its first day has no return, not 0 %.
    if (!start || last->first <= *start) return std::nullopt;
    return period_start_return(series, current, *start);
  };
  const PeriodStarts starts = period_starts(today);
  out.ytd = figure(starts.ytd);
  out.one_year = figure(starts.one_year);
  out.three_year = figure(starts.three_year);
  out.five_year = figure(starts.five_year);
  return out;
}

}  // namespace returns

std::optional<Decimal> window_money_weighted_return(LocalDateTime start, const Money& start_value,
                                                    LocalDateTime end, const Money& end_value,
                                                    std::span<const DatedFlow> flows) {
  if (start_value.amount.abs() < Decimal(1)) return std::nullopt;
  std::vector<DatedFlow> list;
  list.reserve(flows.size() + 2);
  list.push_back({start, Money{-start_value.amount, start_value.currency}});
  for (const DatedFlow& f : flows) list.push_back({f.at, Money{-f.amount.amount, f.amount.currency}});
  list.push_back({end, end_value});
  auto rate = returns::xirr(list);
  if (!rate || rate->abs() > Decimal(10)) return std::nullopt;
  return *rate;
}

}  // namespace vek::core
