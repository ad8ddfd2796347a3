/*
 * Selects and orders a company's fundamental periods and completes an overview from them without
 * overwriting the market cap, share count or multiples it already states. Missing size figures
 * come from the latest quarter with a share count, and missing multiples from the statements as of
 * the last price bar. The same precedence holds for valuation histories, whose last point is
 * replaced by the stated figure. Window cutoffs rest on calendar-month arithmetic and on periods
 * that are already sorted by date.
 */
#include "core/fundamentals/fundamentals.h"

#include <algorithm>
#include <chrono>

#include "core/fundamentals/multiples.h"
#include "core/unicode.h"

namespace vek::core {

std::optional<ValuationWindow> ValuationWindow::parse(std::string_view text) {
  const std::string t = unicode::ascii_lower(unicode::trim(text));
  if (t == "1y") return Y1;
  if (t == "3y") return Y3;
  if (t == "5y") return Y5;
  if (t == "10y") return Y10;
  if (t == "max" || t == "all") return Max;
  return std::nullopt;
}

std::optional<int> ValuationWindow::months() const {
  switch (kind) {
    case Y1: return 12;
    case Y3: return 36;
    case Y5: return 60;
    case Y10: return 120;
    case Max: break;
  }
  return std::nullopt;
}

namespace fundamentals {

std::optional<Date> months_back(Date d, int months) {
  if (!d.ok()) return std::nullopt;
  const std::chrono::year_month ym =
      std::chrono::year_month(d.year(), d.month()) - std::chrono::months(months);
  if (!ym.ok()) return std::nullopt;
  // The day is capped at the target month's length: 29 February 2024 less 36 months gives 28
  // February 2021, not an invalid date.
  const std::chrono::year_month_day_last last(ym.year(), std::chrono::month_day_last(ym.month()));
  const Date out(ym.year(), ym.month(), std::min(d.day(), last.day()));
  if (!out.ok()) return std::nullopt;
  return out;
}

CompanyOverview fill_latest_quarter(CompanyOverview overview, std::span<const FundamentalPeriod> periods) {
  if ((overview.market_cap && overview.shares_outstanding) || periods.empty()) return overview;
  const FundamentalPeriod* latest = nullptr;
  for (const FundamentalPeriod& p : periods) {
    if (p.freq != PeriodFreq::Quarterly || !p.shares_diluted) continue;
    // Input order does not matter here, except that of two quarters with the same end date the
    // later entry wins.
    if (!latest || p.period_end >= latest->period_end) latest = &p;
  }
  if (!latest) return overview;
  const Decimal& shares = *latest->shares_diluted;
  if (!overview.market_cap) {
    const std::optional<Decimal>& price = overview.prev_close ? overview.prev_close : overview.open;
    // Figures come from downloaded filings and quotes: a product beyond the decimal range
    // leaves the market cap absent rather than stopping the program.
    if (price) overview.market_cap = shares.checked_mul(*price);
  }
  if (!overview.shares_outstanding) {
    const Decimal whole = shares.round_dp(0);
    // A negative share count cannot be held as unsigned, so the field then stays empty.
    if (!whole.is_negative()) overview.shares_outstanding = whole.to_u64();
  }
  return overview;
}

CompanyOverview with_current_multiples(CompanyOverview overview, std::span<const PriceBar> bars,
                                       std::span<const FundamentalPeriod> periods) {
  if (bars.empty() || periods.empty()) return overview;
  // The caller's periods are a read-only view in any order, so a sorted copy serves the multiples
  // functions; the stable sort keeps the given order among equal end dates.
  std::vector<FundamentalPeriod> by_end(periods.begin(), periods.end());
  std::stable_sort(by_end.begin(), by_end.end(),
                   [](const auto& a, const auto& b) { return a.period_end < b.period_end; });
  const std::vector<Date> last = multiples::sample_dates(bars, utc_date(bars.back().ts));
  const auto current = [&](MultipleKind kind, std::optional<Decimal>& field) {
    // A stated figure stands; statements that lack a share count or the item give none.
    if (field || !multiples::statements_give(kind, by_end, last.back())) return;
    const auto values = multiples::multiple_series(kind, bars, by_end, last);
    field = values.empty() ? std::nullopt : values.back();
  };
  if (!overview.pe_ratio) {
    current(MultipleKind::PeLtm, overview.pe_ratio);
    // EPS is replaced whenever the overview stated no P/E and the statements give a trailing
    // figure, even if the P/E itself came out empty.
    if (auto eps = multiples::trailing_eps(by_end, last.back())) overview.eps = *eps;
  }
  current(MultipleKind::TevEbitda, overview.ev_to_ebitda);
  current(MultipleKind::PriceSales, overview.price_to_sales);
  return overview;
}

void pin_current_multiple(MultipleKind kind, std::vector<std::pair<Date, Decimal>>& points,
                          const CompanyOverview* overview, std::optional<Date> last) {
  if (!overview || !last) return;
  const std::optional<Decimal>* stated = nullptr;
  switch (kind.kind) {
    case MultipleKind::PeLtm: stated = &overview->pe_ratio; break;
    case MultipleKind::TevEbitda: stated = &overview->ev_to_ebitda; break;
    case MultipleKind::PriceSales: stated = &overview->price_to_sales; break;
    case MultipleKind::TevRevenue:
    case MultipleKind::PriceBook: break;
  }
  if (!stated || !*stated) return;
  // A point already on the last day is swapped rather than doubled. If the history stops earlier,
  // the stated figure is appended, so `last` must not precede the final point or date order
  // breaks.
  if (!points.empty() && points.back().first == *last) points.pop_back();
  points.emplace_back(*last, **stated);
}

void sort_periods(std::vector<FundamentalPeriod>& periods) {
  std::stable_sort(periods.begin(), periods.end(),
                   [](const FundamentalPeriod& a, const FundamentalPeriod& b) {
                     // Frequencies are ordered by their key text, so changing a key's spelling can
                     // change the sort.
                     const std::string_view ka = key(a.freq), kb = key(b.freq);
                     if (ka != kb) return ka < kb;
                     return a.period_end < b.period_end;
                   });
}

std::vector<FundamentalPeriod> periods_with_freq(std::span<const FundamentalPeriod> periods, PeriodFreq freq,
                                                 ValuationWindow window) {
  std::vector<FundamentalPeriod> kept;
  for (const FundamentalPeriod& p : periods)
    if (p.freq == freq) kept.push_back(p);
  if (kept.empty() || !window.months()) return kept;
  // The cutoff counts from the last kept element, so the input must be oldest first. With a last
  // end of 31 December 2024 and a 3-year window, the cutoff is 31 December 2021, and a period
  // ending that day stays in.
  const std::optional<Date> cutoff = months_back(kept.back().period_end, *window.months());
  if (!cutoff) return kept;
  std::erase_if(kept, [&](const FundamentalPeriod& p) { return p.period_end < *cutoff; });
  return kept;
}

}  // namespace fundamentals
}  // namespace vek::core
