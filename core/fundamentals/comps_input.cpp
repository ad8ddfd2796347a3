/*
 * Reduces each company's stored periods to annual dated series and derives from them the growth
 * figures and window endpoints used to compare peers. Both entry points walk the same normalised
 * ticker list and leave the arithmetic to the growth functions. A ticker without periods or a
 * usable result gets no entry. Periods must come oldest first, because the last point counts as
 * the current one.
 */
#include "core/fundamentals/comps.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/growth.h"

namespace vek::core::comps_input_detail {
namespace {

growth::Series annual_series(const std::vector<FundamentalPeriod>& periods,
                             std::optional<Decimal> FundamentalPeriod::*field) {
  growth::Series s;
  for (const FundamentalPeriod& p : periods)
    if (p.freq == PeriodFreq::Annual && p.*field) s.push_back({p.period_end, *(p.*field)});
  return s;
}

// Three years back from the last point.
std::optional<Date> three_years_back(const growth::Series& s) {
  // The series must not be empty; callers check that first.
  return fundamentals::months_back(s.back().date, 36);
}

std::optional<Decimal> last_yoy(const growth::Series& s) {
  const auto yoy = growth::yoy_series(s, false);
  if (yoy.empty()) return std::nullopt;
  return yoy.back().change;
}

}  // namespace
}  // namespace vek::core::comps_input_detail

namespace vek::core::comps_input {

CagrWindows build(std::string_view subject, std::span<const std::string> peers,
                  const PeriodsByTicker& periods) {
  namespace d = comps_input_detail;
  CagrWindows out;
  for (const std::string& ticker : comps::normalize_tickers(subject, peers)) {
    auto it = periods.find(ticker);
    if (it == periods.end()) continue;
    const growth::Series revenue = d::annual_series(it->second, &FundamentalPeriod::revenue);
    if (revenue.empty()) continue;
    const auto window = growth::cagr_window(revenue, d::three_years_back(revenue));
    if (!window) continue;
    // The window holds dates alone, so the periods behind them are looked up under the same filter
    // as annual_series; the first match wins if a date repeats.
    const FundamentalPeriod* start = nullptr;
    const FundamentalPeriod* end = nullptr;
    for (const FundamentalPeriod& p : it->second) {
      if (p.freq != PeriodFreq::Annual || !p.revenue) continue;
      if (!start && p.period_end == window->first) start = &p;
      if (!end && p.period_end == window->second) end = &p;
    }
    if (start && end) out.emplace(ticker, std::pair{*start, *end});
  }
  return out;
}

MetricValues build_growth(std::string_view subject, std::span<const std::string> peers,
                          const PeriodsByTicker& periods) {
  namespace d = comps_input_detail;
  MetricValues out;
  for (const std::string& ticker : comps::normalize_tickers(subject, peers)) {
    auto it = periods.find(ticker);
    if (it == periods.end()) continue;
    const growth::Series revenue = d::annual_series(it->second, &FundamentalPeriod::revenue);
    if (!revenue.empty()) {
      // This uses the same series and target as build, so a figure and its window describe the
      // same two years.
      if (auto c = growth::cagr(revenue, d::three_years_back(revenue)))
        out[ScatterMetric::RevCagr3y][ticker] = *c;
      if (auto y = d::last_yoy(revenue)) out[ScatterMetric::RevYoy][ticker] = *y;
    }
    const growth::Series eps = d::annual_series(it->second, &FundamentalPeriod::eps_diluted);
    // An empty EPS series needs no check here, since last_yoy returns nothing for it.
    if (auto y = d::last_yoy(eps)) out[ScatterMetric::EpsGrowth][ticker] = *y;
  }
  return out;
}

}  // namespace vek::core::comps_input
