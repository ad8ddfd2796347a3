#pragma once
// The agent's earnings listing: one entry per ticker built from its company overview,
// placed (portfolio scope) into upcoming and recently reported by the next earnings
// date, ordered, and written as compact JSON.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/datetime.h"
#include "core/json.h"
#include "core/overview.h"

namespace vek::core {

// Decimals, dates and timestamps are already their texts.
struct EarningsSummaryDto {
  std::string period;
  std::optional<std::string> eps_actual;
  std::optional<std::string> eps_estimate;
  std::optional<std::string> revenue;
  std::optional<std::string> revenue_yoy_pct;
  std::optional<std::string> next_earnings_date;

  friend bool operator==(const EarningsSummaryDto&, const EarningsSummaryDto&) = default;
};

struct EarningsQuarterDto {
  std::string period;
  std::optional<std::string> eps_actual;
  std::optional<std::string> eps_estimate;
  std::optional<std::string> revenue;
  std::optional<std::string> earnings;

  friend bool operator==(const EarningsQuarterDto&, const EarningsQuarterDto&) = default;
};

struct EarningsEntryDto {
  std::string ticker;
  std::string name;
  std::string currency;  // of the EPS, revenue and earnings: the company's own
  std::optional<EarningsSummaryDto> earnings;
  std::optional<std::string> next_earnings_date;
  std::vector<EarningsQuarterDto> earnings_history;
  std::string fetched_at;  // RFC 3339 ending in +00:00
  bool stale = false;

  // From one overview; the history only when asked for.
  static EarningsEntryDto from_overview(std::string ticker, const CompanyOverview& o, bool stale,
                                        bool include_history);

  friend bool operator==(const EarningsEntryDto&, const EarningsEntryDto&) = default;
};

struct TickerErrorDto {
  std::string ticker;
  std::string code;  // the agent's wire word, e.g. not_found
  std::string message;

  friend bool operator==(const TickerErrorDto&, const TickerErrorDto&) = default;
};

struct EarningsDto {
  std::vector<EarningsEntryDto> entries;
  std::vector<EarningsEntryDto> upcoming;
  std::vector<EarningsEntryDto> recently_reported;
  std::vector<std::string> no_data;
  std::vector<TickerErrorDto> errors;
  std::string as_of;  // RFC 3339 ending in +00:00

  static void write_entry_list(json::Writer& w, std::string_view key,
                               const std::vector<EarningsEntryDto>& entries);
  static void write_error_list(json::Writer& w, const std::vector<TickerErrorDto>& errors);
  std::string to_json() const;

  friend bool operator==(const EarningsDto&, const EarningsDto&) = default;
};

// What the research fetch gave for one ticker.
struct EarningsFetched {
  CompanyOverview overview;
  bool stale = false;
};
struct EarningsFetchFailure {
  std::string code;
  std::string message;
};
struct EarningsOutcome {
  std::string ticker;  // as looked up, upper case
  std::variant<EarningsFetched, EarningsFetchFailure> result;
};

enum class EarningsScope : uint8_t { Tickers, Portfolio };

namespace tools_company {

// Ascending by next earnings date; equal dates keep their order.
void order_upcoming(std::vector<EarningsEntryDto>& entries);
// Descending by next earnings date; equal dates keep their order (not reversed).
void order_recently_reported(std::vector<EarningsEntryDto>& entries);

// The horizon in days: 90 when absent, 0 counts as 1, above 365 as 365.
uint32_t earnings_horizon_days(std::optional<uint32_t> requested);

// Builds, places and orders the listing from the outcomes in processing order; the
// caller sets as_of afterwards. `today` is the UTC date taken before fetching.
EarningsDto assemble_earnings(EarningsScope scope, std::span<const EarningsOutcome> outcomes, Date today,
                              uint32_t horizon_days, bool include_history);

}  // namespace tools_company
}  // namespace vek::core
