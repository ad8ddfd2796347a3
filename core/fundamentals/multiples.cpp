/*
 * Values a company at given dates by joining its price bars with the fundamental periods that had
 * ended by then. Dates from sample_dates go into multiple_series, which gives one optional figure
 * per date, and quartiles summarises figures paired with their dates. trailing_at, trailing_eps
 * and statements_give read the same trailing window as the series, so their answers agree with it.
 * Bars and periods must be oldest first, because the scans stop at the first later date. Missing
 * inputs and results beyond the decimal range come back as absent values.
 */
#include "core/fundamentals/multiples.h"

#include "core/fundamentals/growth.h"
#include "core/fundamentals/stats.h"

namespace vek::core::multiples_detail {
namespace {

// This table and the labels are indexed by the Kind value, so their order must follow the enum:
// index 2 is TevEbitda, "tev_ebitda" and "EV/EBITDA".
constexpr std::string_view kIds[] = {"pe_ltm", "tev_revenue", "tev_ebitda", "price_book", "price_sales"};
// Named as the key stats, peers, Holdings and the comparison of companies name the same
// figures, in the window and to the agent alike.
constexpr std::string_view kLabels[] = {"P/E", "EV/Revenue", "EV/EBITDA", "P/B", "P/S"};

// Each item is optional on its own, so a missing EBITDA does not stop a multiple that needs only
// revenue.
struct Flows {
  std::optional<Decimal> revenue, ebitda, net_income;
};

// Sum over the four quarters, present only when every quarter supplies the item.
std::optional<Decimal> four_quarter_sum(std::span<const FundamentalPeriod* const> quarters,
                                        std::optional<Decimal> (*item)(const FundamentalPeriod&)) {
  std::optional<Decimal> sum = Decimal();
  for (const FundamentalPeriod* q : quarters) {
    auto v = item(*q);
    if (!v) return std::nullopt;
    sum = sum->checked_add(*v);
    if (!sum) return std::nullopt;  // beyond the decimal range
  }
  return sum;
}

std::optional<Decimal> revenue_of(const FundamentalPeriod& p) { return p.revenue; }
std::optional<Decimal> net_income_of(const FundamentalPeriod& p) { return p.net_income; }

// The last four known quarters summed; with fewer, the latest known annual period.
Flows trailing_flows(std::span<const FundamentalPeriod> known) {
  // The choice rests on the number of quarterly rows alone. Once there are four, an item missing
  // from one of them is absent from the result and does not fall back to the annual figure.
  std::vector<const FundamentalPeriod*> quarters;
  const FundamentalPeriod* annual = nullptr;
  for (const FundamentalPeriod& p : known) {
    if (p.freq == PeriodFreq::Quarterly)
      quarters.push_back(&p);
    else
      annual = &p;
  }
  if (quarters.size() >= 4) {
    // Taken by position, which is why the rows must be oldest first: with six quarterly rows these
    // are the third to the sixth.
    const std::span<const FundamentalPeriod* const> last4(quarters.data() + quarters.size() - 4, 4);
    return {four_quarter_sum(last4, revenue_of), four_quarter_sum(last4, growth::ebitda_or_derived),
            four_quarter_sum(last4, net_income_of)};
  }
  if (annual) return {annual->revenue, growth::ebitda_or_derived(*annual), annual->net_income};
  return {};
}

Date bar_date(const PriceBar& b) { return utc_date(b.ts); }

// The diluted share count of the latest of the `known` first periods, else of the first later
// period that gives one; none unless positive.
std::optional<Decimal> shares_at(std::span<const FundamentalPeriod> periods, size_t known) {
  // `known` must be at least 1. Looking ahead lets an early date be priced when only a later
  // period reports shares. The first count found decides, so a zero or negative one gives none
  // without further search.
  std::optional<Decimal> shares = periods[known - 1].shares_diluted;
  for (size_t i = known; !shares && i < periods.size(); ++i) shares = periods[i].shares_diluted;
  if (!shares || !shares->is_positive()) return std::nullopt;
  return shares;
}

std::optional<Decimal> quotient_if_positive(const std::optional<Decimal>& top,
                                            const std::optional<Decimal>& bottom) {
  // Only the divisor has to be positive: a net loss gives no P/E, while a negative enterprise
  // value over positive revenue gives a negative multiple.
  if (!top || !bottom || !bottom->is_positive()) return std::nullopt;
  return top->checked_div(*bottom);
}

// Market cap plus debt less cash; none beyond the decimal range.
std::optional<Decimal> enterprise_value_of(const Decimal& market_cap, const FundamentalPeriod& p) {
  // Debt or cash that was not reported counts as zero. A market cap of 1000 with debt 200 and cash
  // 50 gives 1150; without the cash figure it gives 1200.
  auto with_debt = market_cap.checked_add(p.total_debt.value_or(Decimal()));
  if (!with_debt) return std::nullopt;
  return with_debt->checked_sub(p.cash_and_equivalents.value_or(Decimal()));
}

}  // namespace
}  // namespace vek::core::multiples_detail

namespace vek::core {

std::string_view MultipleKind::id() const { return multiples_detail::kIds[kind]; }
std::string_view MultipleKind::label() const { return multiples_detail::kLabels[kind]; }

std::optional<MultipleKind> MultipleKind::from_id(std::string_view id) {
  for (uint8_t i = 0; i < kCount; ++i)
    if (multiples_detail::kIds[i] == id) return MultipleKind(static_cast<Kind>(i));
  return std::nullopt;
}

namespace multiples {

// Comparing with the last date kept is enough to find a new month because the bars are in date
// order. Bars on 2 and 3 January and 1 and 14 February give 2 January, 1 February and 14 February.
std::vector<Date> sample_dates(std::span<const PriceBar> bars, std::optional<Date> start) {
  std::vector<Date> out;
  if (bars.empty()) return out;
  for (const PriceBar& b : bars) {
    const Date d = multiples_detail::bar_date(b);
    if (start && d < *start) continue;
    if (out.empty() || d.year() != out.back().year() || d.month() != out.back().month()) out.push_back(d);
  }
  // The last bar is added even when it lies before `start`, so the result is empty only when there
  // are no bars.
  const Date last = multiples_detail::bar_date(bars.back());
  if (out.empty() || out.back() != last) out.push_back(last);
  return out;
}

std::vector<std::optional<Decimal>> multiple_series(MultipleKind kind, std::span<const PriceBar> bars,
                                                    std::span<const FundamentalPeriod> periods,
                                                    std::span<const Date> samples) {
  namespace d = multiples_detail;
  std::vector<std::optional<Decimal>> out;
  out.reserve(samples.size());
  // Both counters only move forward across the samples, so the sample dates must be ascending; an
  // earlier date after a later one would be valued with the later data.
  size_t bars_seen = 0;  // bars dated on or before the sample
  size_t known = 0;      // periods dated on or before the sample
  for (const Date& sample : samples) {
    while (bars_seen < bars.size() && d::bar_date(bars[bars_seen]) <= sample) ++bars_seen;
    while (known < periods.size() && periods[known].period_end <= sample) ++known;
    if (bars_seen == 0 || known == 0) {
      // An empty entry rather than a skipped one, so that out[i] still belongs to samples[i].
      out.emplace_back();
      continue;
    }
    // The latest bar on or before the sample, which may be from an earlier day when the sample has
    // no bar of its own.
    const Decimal& price = bars[bars_seen - 1].price();
    const FundamentalPeriod& latest = periods[known - 1];

    const std::optional<Decimal> shares = d::shares_at(periods, known);
    if (!shares) {
      out.emplace_back();
      continue;
    }

    // Flows see only the periods that had ended by the sample. The share count above is the one
    // figure that may come from a later period.
    const d::Flows flows = d::trailing_flows(periods.first(known));
    // Downloaded figures: a product or sum beyond the decimal range leaves the point absent.
    const std::optional<Decimal> market_cap = price.checked_mul(*shares);
    const std::optional<Decimal> ev = market_cap ? d::enterprise_value_of(*market_cap, latest) : std::nullopt;
    // Each case must push exactly one entry, or the output loses its alignment with the samples.
    switch (kind.kind) {
      case MultipleKind::PeLtm: out.push_back(d::quotient_if_positive(market_cap, flows.net_income)); break;
      case MultipleKind::TevRevenue: out.push_back(d::quotient_if_positive(ev, flows.revenue)); break;
      case MultipleKind::TevEbitda: out.push_back(d::quotient_if_positive(ev, flows.ebitda)); break;
      case MultipleKind::PriceBook:
        out.push_back(d::quotient_if_positive(market_cap, latest.total_equity));
        break;
      case MultipleKind::PriceSales: out.push_back(d::quotient_if_positive(market_cap, flows.revenue)); break;
    }
  }
  return out;
}

std::optional<Quartiles> quartiles(std::span<const std::pair<Date, Decimal>> series) {
  if (series.empty()) return std::nullopt;
  std::vector<Decimal> values;
  values.reserve(series.size());
  for (const auto& [date, v] : series) values.push_back(v);
  // The dereferences rely on the empty check above, as both functions give none only for an empty
  // list. The quartiles are actual members while the median may be a mean: 1, 2, 3, 4 gives 1, 2.5
  // and 3.
  return Quartiles{*stats::percentile(values, 25), *stats::median(values), *stats::percentile(values, 75)};
}

std::optional<TevBridge> enterprise_value(const Decimal& price, Date as_of, const FundamentalPeriod& period) {
  // Uses this period's own share count, with no search through other periods as in shares_at.
  if (!period.shares_diluted || !period.shares_diluted->is_positive()) return std::nullopt;
  TevBridge b;
  b.price = price;
  b.shares = *period.shares_diluted;
  auto market_cap = price.checked_mul(b.shares);
  if (!market_cap) return std::nullopt;
  auto tev = multiples_detail::enterprise_value_of(*market_cap, period);
  if (!tev) return std::nullopt;
  b.market_cap = *market_cap;
  // Kept optional so that a reader can tell an unreported amount from zero, although the total
  // treats both alike.
  b.total_debt = period.total_debt;
  b.cash = period.cash_and_equivalents;
  b.tev = *tev;
  b.as_of = as_of;
  return b;
}

std::optional<TrailingFundamentals> trailing_at(std::span<const FundamentalPeriod> periods, Date date) {
  size_t known = 0;
  while (known < periods.size() && periods[known].period_end <= date) ++known;
  if (known == 0) return std::nullopt;
  const multiples_detail::Flows flows = multiples_detail::trailing_flows(periods.first(known));
  // Balance-sheet items are not summed: they come from the latest known row, annual or quarterly,
  // even if that row leaves them empty.
  const FundamentalPeriod& last = periods[known - 1];
  return TrailingFundamentals{flows.revenue,     flows.ebitda,    flows.net_income,
                              last.total_equity, last.total_debt, last.cash_and_equivalents};
}

std::optional<Decimal> trailing_eps(std::span<const FundamentalPeriod> periods, Date date) {
  size_t known = 0;
  while (known < periods.size() && periods[known].period_end <= date) ++known;
  if (known == 0) return std::nullopt;
  const std::optional<Decimal> shares = multiples_detail::shares_at(periods, known);
  const std::optional<Decimal> net_income = multiples_detail::trailing_flows(periods.first(known)).net_income;
  if (!shares || !net_income) return std::nullopt;
  // A loss gives negative earnings per share here. Net income of 400 over 100 shares gives 4.
  return net_income->checked_div(*shares);
}

bool statements_give(MultipleKind kind, std::span<const FundamentalPeriod> periods, Date date) {
  size_t known = 0;
  while (known < periods.size() && periods[known].period_end <= date) ++known;
  if (known == 0 || !multiples_detail::shares_at(periods, known)) return false;
  const multiples_detail::Flows flows = multiples_detail::trailing_flows(periods.first(known));
  switch (kind.kind) {
    // Presence is tested, not sign, so a false result means the figure is missing and not that the
    // multiple is meaningless.
    case MultipleKind::PeLtm: return flows.net_income.has_value();
    case MultipleKind::TevRevenue:
    case MultipleKind::PriceSales: return flows.revenue.has_value();
    case MultipleKind::TevEbitda: return flows.ebitda.has_value();
    case MultipleKind::PriceBook: return periods[known - 1].total_equity.has_value();
  }
  return false;
}

}  // namespace multiples
}  // namespace vek::core
