/*
 * Defines the records for an earnings answer, which nests summaries and past quarters inside
 * ticker entries and puts those into several lists. A single conversion fills the whole tree from
 * the core's listing. Figures and dates are text here, so comparing or adding them needs parsing
 * first. Failures and tickers without data have their own lists, which lets one answer hold
 * results and errors together.
 */
#pragma once
// The get_earnings answer as the agent's records: the listing the core builds and orders,
// carried field for field so that it writes, measures and publishes its schema like every
// other answer. Every optional value is written, as null when absent.

#include <optional>
#include <string>
#include <vector>

#include "agent/tools/record.h"
#include "core/earnings_listing.h"

namespace vek::agent::dto {

// The headline figures of one period. Only the period is required: before a report is out, an
// estimate can stand without an actual value.
struct EarningsSummaryDto {
  std::string period;
  std::optional<std::string> eps_actual;
  std::optional<std::string> eps_estimate;
  std::optional<std::string> revenue;
  // Revenue going from 200 to 230 is 15 here, not 0.15. The estimate rows of the company view
  // state growth as a fraction, so the two cannot be compared without scaling by 100.
  std::optional<std::string> revenue_yoy_pct;
  std::optional<std::string> next_earnings_date;

  static constexpr record::RecordInfo kRecord{
      "EarningsSummaryDto", "vek_agent::dto::EarningsSummaryDto",
      "Most recent (or upcoming) earnings figures, mirroring\n`vek_core::EarningsSummary`; "
      "amounts in the entry's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("period", s.period);
    v.field("eps_actual", s.eps_actual);
    v.field("eps_estimate", s.eps_estimate);
    v.field("revenue", s.revenue);
    v.field("revenue_yoy_pct", s.revenue_yoy_pct,
            "Revenue's change against the same period a year before, in percent as the\nsource states it: "
            "`15.14` is 15.14 %, not 0.1514.");
    v.field("next_earnings_date", s.next_earnings_date);
  }
};

// One past quarter. It has no currency member, so a quarter taken out of its entry loses the unit
// of its amounts.
struct EarningsQuarterDto {
  std::string period;
  std::optional<std::string> eps_actual;
  std::optional<std::string> eps_estimate;
  std::optional<std::string> revenue;
  // An amount like `revenue`, unlike the two EPS members, which are per share.
  std::optional<std::string> earnings;

  static constexpr record::RecordInfo kRecord{
      "EarningsQuarterDto", "vek_agent::dto::EarningsQuarterDto",
      "One quarter of reported earnings, mirroring `vek_core::EarningsQuarter`; amounts in\n"
      "the entry's `currency`."};
  // Optional members are passed on even when empty, leaving it to the visitor to write the null.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("period", s.period);
    v.field("eps_actual", s.eps_actual);
    v.field("eps_estimate", s.eps_estimate);
    v.field("revenue", s.revenue);
    v.field("earnings", s.earnings);
  }
};

// Everything known about one ticker's earnings. `currency` applies to the nested summary and
// history as well, so it has to travel with them.
struct EarningsEntryDto {
  std::string ticker;
  std::string name;
  std::string currency;
  // Absent as a whole when there are no figures, which differs from a summary that is present with
  // empty members.
  std::optional<EarningsSummaryDto> earnings;
  // Stands apart from the date of the same name inside `earnings`, so a scheduled report can be
  // shown even without a summary.
  std::optional<std::string> next_earnings_date;
  // Empty can mean that history was not requested, so it does not prove that the company has none.
  std::vector<EarningsQuarterDto> earnings_history;
  std::string fetched_at;
  // Read together with `fetched_at`: the flag marks the entry as stale, the time shows how old it
  // is.
  bool stale = false;

  static constexpr record::RecordInfo kRecord{"EarningsEntryDto", "vek_agent::dto::company::EarningsEntryDto",
                                              "One ticker's earnings entry in a `get_earnings` response."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    v.field("name", s.name);
    v.field("currency", s.currency,
            "ISO 4217 code every EPS, revenue and earnings amount of this entry is in: the\n"
            "company's own, as its overview gives it.");
    v.field("earnings", s.earnings, "Most recent reported (or next upcoming) figures.");
    v.field("next_earnings_date", s.next_earnings_date,
            "Next scheduled report date, when Yahoo publishes one.");
    v.field("earnings_history", s.earnings_history,
            "Quarterly actual-vs-estimate history. Empty unless `include_history`.");
    v.field("fetched_at", s.fetched_at);
    v.field("stale", s.stale);
  }
};

// Ties one failure to its ticker, so that one bad symbol does not cost the caller the other
// results.
struct TickerErrorDto {
  std::string ticker;
  std::string code;
  std::string message;

  static constexpr record::RecordInfo kRecord{
      "TickerErrorDto", "vek_agent::dto::TickerErrorDto",
      "One per-ticker failure inside a batch response; the batch itself succeeds."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker, "Ticker the failure applies to.");
    v.field("code", s.code, "Machine error code, same vocabulary as top-level errors.");
    v.field("message", s.message);
  }
};

// The complete answer. An explicit ticker list uses `entries`; the two date-ordered lists are for
// portfolio calls and are otherwise empty, which then says nothing about coming reports.
struct EarningsDto {
  std::vector<EarningsEntryDto> entries;
  std::vector<EarningsEntryDto> upcoming;
  std::vector<EarningsEntryDto> recently_reported;
  // Tickers without an earnings date are not failures, so they are kept apart from `errors` and
  // carry no code.
  std::vector<std::string> no_data;
  std::vector<TickerErrorDto> errors;
  std::string as_of;

  // Takes the listing by value and moves its contents out; a caller that wants to keep it must
  // pass a copy.
  static EarningsDto from_listing(vek::core::EarningsDto listing);

  static constexpr record::RecordInfo kRecord{
      "EarningsDto", "vek_agent::dto::EarningsDto",
      "`get_earnings` output.\n\n`upcoming` and `recently_reported` are populated only for a\n`portfolio: "
      "true` call, where sorting the whole book by report date is\nthe question being asked; an explicit "
      "ticker list returns `entries` in\nrequest order."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("entries", s.entries);
    v.field("upcoming", s.upcoming, "Reporting inside the horizon, soonest first. Portfolio scope only.");
    v.field("recently_reported", s.recently_reported,
            "Reported before today, most recent first. Portfolio scope only.");
    v.field("no_data", s.no_data, "Tickers with no earnings date on file.");
    v.field("errors", s.errors);
    v.field("as_of", s.as_of);
  }
};

}  // namespace vek::agent::dto
