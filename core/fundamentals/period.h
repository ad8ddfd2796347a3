#pragma once
// One annual or quarterly row of a company's fundamentals, as the fundamentals sync
// stores it and the growth, comparables and multiples modules read it back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::core {

enum class PeriodFreq : uint8_t { Annual, Quarterly };
// Stored texts "annual" and "quarterly".
std::string_view key(PeriodFreq f);
std::optional<PeriodFreq> period_freq_from_key(std::string_view text);

enum class PeriodSource : uint8_t { Yahoo, Edgar };
// Stored texts "yahoo" and "edgar".
std::string_view key(PeriodSource s);
std::optional<PeriodSource> period_source_from_key(std::string_view text);

// How complete a company's stored history is: Full with two fiscal years that have a
// revenue, None for a security without statements (funds, bad tickers).
enum class FundamentalsCoverage : uint8_t { Full, Partial, None };
// Stored texts "full", "partial" and "none".
std::string_view key(FundamentalsCoverage c);

struct FundamentalPeriod {
  std::string symbol;  // upper case
  PeriodFreq freq = PeriodFreq::Annual;
  Date period_end{};
  std::string fiscal_label;  // "FY2025", "Q3 FY2025"
  std::optional<Decimal> revenue;
  std::optional<Decimal> gross_profit;
  std::optional<Decimal> operating_income;
  std::optional<Decimal> net_income;
  std::optional<Decimal> ebitda;
  std::optional<Decimal> eps_diluted;
  std::optional<Decimal> shares_diluted;
  std::optional<Decimal> total_debt;
  std::optional<Decimal> cash_and_equivalents;
  std::optional<Decimal> total_equity;
  std::optional<Decimal> dep_amort;
  std::optional<Decimal> fcf;
  PeriodSource source = PeriodSource::Edgar;
  std::optional<std::string> accession;

  friend bool operator==(const FundamentalPeriod&, const FundamentalPeriod&) = default;
};

// The twelve reported values, in the order of the stored columns.
using PeriodValue = std::optional<Decimal> FundamentalPeriod::*;
inline constexpr PeriodValue kPeriodValues[] = {&FundamentalPeriod::revenue,
                                                &FundamentalPeriod::gross_profit,
                                                &FundamentalPeriod::operating_income,
                                                &FundamentalPeriod::net_income,
                                                &FundamentalPeriod::ebitda,
                                                &FundamentalPeriod::eps_diluted,
                                                &FundamentalPeriod::shares_diluted,
                                                &FundamentalPeriod::total_debt,
                                                &FundamentalPeriod::cash_and_equivalents,
                                                &FundamentalPeriod::total_equity,
                                                &FundamentalPeriod::dep_amort,
                                                &FundamentalPeriod::fcf};

}  // namespace vek::core
