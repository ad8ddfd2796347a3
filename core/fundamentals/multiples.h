#pragma once
// A company valued over time: monthly sample dates from its daily bars, five valuation
// multiples at each from the day's price and the fundamentals known by then, their
// quartiles, the enterprise-value bridge at one date, and the trailing fundamentals.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/fundamentals/period.h"
#include "core/records.h"

namespace vek::core {

struct MultipleKind {
  enum Kind : uint8_t { PeLtm, TevRevenue, TevEbitda, PriceBook, PriceSales };
  static constexpr size_t kCount = 5;
  Kind kind = PeLtm;

  constexpr MultipleKind() = default;
  constexpr MultipleKind(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  std::string_view id() const;  // "pe_ltm", "tev_revenue", …
  // The one name of the multiple, the window's and the agent's: "P/E", "EV/Revenue", …
  std::string_view label() const;
  static std::optional<MultipleKind> from_id(std::string_view id);

  friend constexpr bool operator==(MultipleKind a, MultipleKind b) { return a.kind == b.kind; }
};

struct Quartiles {
  Decimal p25;
  Decimal median;
  Decimal p75;
  friend bool operator==(const Quartiles&, const Quartiles&) = default;
};

struct TevBridge {
  Decimal price;
  Decimal shares;
  Decimal market_cap;
  std::optional<Decimal> total_debt;
  std::optional<Decimal> cash;
  Decimal tev;
  Date as_of{};
  friend bool operator==(const TevBridge&, const TevBridge&) = default;
};

struct TrailingFundamentals {
  std::optional<Decimal> revenue;
  std::optional<Decimal> ebitda;
  std::optional<Decimal> net_income;
  std::optional<Decimal> total_equity;
  std::optional<Decimal> total_debt;
  std::optional<Decimal> cash_and_equivalents;
  friend bool operator==(const TrailingFundamentals&, const TrailingFundamentals&) = default;
};

namespace multiples {

// The first bar date of every calendar month from `start` on, and the last bar's date.
std::vector<Date> sample_dates(std::span<const PriceBar> bars, std::optional<Date> start);

// One value per sample date. Bars oldest first; periods of both frequencies ordered by
// period_end, oldest first.
std::vector<std::optional<Decimal>> multiple_series(MultipleKind kind, std::span<const PriceBar> bars,
                                                    std::span<const FundamentalPeriod> periods,
                                                    std::span<const Date> samples);

std::optional<Quartiles> quartiles(std::span<const std::pair<Date, Decimal>> series);

// Needs a positive diluted share count in the period; none when the market cap or the
// enterprise value would leave the decimal range.
std::optional<TevBridge> enterprise_value(const Decimal& price, Date as_of, const FundamentalPeriod& period);

std::optional<TrailingFundamentals> trailing_at(std::span<const FundamentalPeriod> periods, Date date);

// The trailing net income per diluted share at `date`: the earnings the trailing P/E divides the
// price by (the same four quarters, or the last annual period, over the same share count). Periods
// ordered by period_end; none without net income or a positive share count.
std::optional<Decimal> trailing_eps(std::span<const FundamentalPeriod> periods, Date date);

// Whether the periods known on `date` hold what `kind` divides by and a positive share count
// to price them with; a loss still counts (it gives no multiple). Periods ordered by period_end.
bool statements_give(MultipleKind kind, std::span<const FundamentalPeriod> periods, Date date);

}  // namespace multiples
}  // namespace vek::core
