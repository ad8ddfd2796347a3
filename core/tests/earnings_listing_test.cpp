/*
 * Checks how fetched company overviews and fetch failures are sorted into the lists of an earnings
 * answer, and how that answer is written as JSON. The small builders make outcomes with fixed
 * figures and a fixed fetch time, and assemble_earnings receives today's date as an argument, so
 * no result depends on the clock. Ticker scope fills entries in request order; portfolio scope
 * spreads the companies by date over upcoming, recently_reported and no_data. Failures go to
 * errors under both scopes. The as_of member is set on the result afterwards, before the JSON is
 * compared.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/earnings_listing.h"

namespace {

using namespace std::chrono_literals;
using vek::core::CompanyOverview;
using vek::core::Date;
using vek::core::dec;
using vek::core::EarningsDto;
using vek::core::EarningsEntryDto;
using vek::core::EarningsFetched;
using vek::core::EarningsFetchFailure;
using vek::core::EarningsOutcome;
using vek::core::EarningsQuarter;
using vek::core::EarningsScope;
using vek::core::EarningsSummary;
using vek::core::Instant;
namespace tools_company = vek::core::tools_company;

Date day(int y, unsigned m, unsigned d) {
  return Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// Whole seconds, so it is written without a fraction: 2025-01-31T14:05:09+00:00.
const Instant kFetched = std::chrono::sys_days(day(2025, 1, 31)) + 14h + 5min + 9s;

// The next date lives inside the summary, so next_date has no effect when with_summary is false.
// One past quarter is always present, which lets tests see whether the history was left out on
// purpose.
CompanyOverview listed_company(const std::string& symbol, std::optional<Date> next_date,
                               bool with_summary = true) {
  CompanyOverview o;
  o.symbol = symbol;
  o.name = symbol + " Inc";
  o.fetched_at = kFetched;
  if (with_summary)
    o.earnings = EarningsSummary{"4Q2024", dec("2.40"), dec("2.35"), dec("1500"), dec("12.5"), next_date};
  o.earnings_history = {{"3Q2024", dec("0.0520"), std::nullopt, dec("1400"), dec("300")}};
  return o;
}

EarningsOutcome ok(const std::string& t, std::optional<Date> next, bool stale = false, bool summary = true) {
  return {t, EarningsFetched{listed_company(t, next, summary), stale}};
}

EarningsOutcome failed(const std::string& t) {
  return {t, EarningsFetchFailure{"not_found", "no data for " + t}};
}

// Keeps the order of the entries, so comparing the result checks placement and ordering together.
std::vector<std::string> tickers(const std::vector<EarningsEntryDto>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.ticker);
  return out;
}

TEST(EarningsListing, TickerScopeKeepsRequestOrderAndWritesEveryMember) {
  const std::vector<EarningsOutcome> outcomes = {ok("AAA", day(2025, 4, 30)), failed("BBB"),
                                                 ok("CCC", std::nullopt, false, false)};
  EarningsDto dto =
      tools_company::assemble_earnings(EarningsScope::Tickers, outcomes, day(2025, 3, 10), 90, false);
  // The added 120 ms shows that a fraction is written when there is one, as .120, while fetched_at
  // has none.
  dto.as_of = vek::core::format_rfc3339_offset(kFetched + 120ms);
  EXPECT_EQ(tickers(dto.entries), (std::vector<std::string>{"AAA", "CCC"}));
  // Compares the entire text, so member names, their order and the nulls and empty arrays all
  // count. Adjacent raw strings join without a break, which is why each one ends and resumes in
  // mid-object.
  EXPECT_EQ(
      dto.to_json(),
      R"({"entries":[{"ticker":"AAA","name":"AAA Inc","currency":"USD","earnings":{"period":"4Q2024","eps_actual":"2.40",)"
      R"("eps_estimate":"2.35","revenue":"1500","revenue_yoy_pct":"12.5","next_earnings_date":"2025-04-30"},)"
      R"("next_earnings_date":"2025-04-30","earnings_history":[],"fetched_at":"2025-01-31T14:05:09+00:00","stale":false},)"
      R"({"ticker":"CCC","name":"CCC Inc","currency":"USD","earnings":null,"next_earnings_date":null,"earnings_history":[],)"
      R"("fetched_at":"2025-01-31T14:05:09+00:00","stale":false}],"upcoming":[],"recently_reported":[],"no_data":[],)"
      R"("errors":[{"ticker":"BBB","code":"not_found","message":"no data for BBB"}],)"
      R"("as_of":"2025-01-31T14:05:09.120+00:00"})");
}

TEST(EarningsListing, HistoryOnlyWhenAsked) {
  const auto e = EarningsEntryDto::from_overview("AAA", listed_company("AAA", std::nullopt), true, true);
  ASSERT_EQ(e.earnings_history.size(), 1u);
  // The trailing zero of the reported figure must survive, and the missing estimate must stay
  // empty rather than turn into a zero.
  EXPECT_EQ(e.earnings_history[0].eps_actual, "0.0520");
  EXPECT_EQ(e.earnings_history[0].eps_estimate, std::nullopt);
  EXPECT_TRUE(e.stale);
  EXPECT_TRUE(EarningsEntryDto::from_overview("AAA", listed_company("AAA", std::nullopt), false, false)
                  .earnings_history.empty());
}

TEST(EarningsListing, PortfolioScopePlacesByDateAndHorizon) {
  // With a horizon of 90 days the last day included is 2025-06-08: 21 days to the end of March, 30
  // for April, 31 for May and 8 in June. LAST falls on it, while LATE is one day beyond and
  // appears in no list.
  const Date today = day(2025, 3, 10);
  const std::vector<EarningsOutcome> outcomes = {
      ok("MSFT", std::nullopt, false, false),  // no summary
      ok("TODAY", day(2025, 3, 10)),
      ok("AAPL", std::nullopt),  // summary without a date
      ok("LAST", day(2025, 6, 8)),
      ok("YEST", day(2025, 3, 9)),
      ok("LATE", day(2025, 6, 9)),
      ok("BRK-B", std::nullopt, false, false),
      failed("ERR"),
  };
  const EarningsDto dto =
      tools_company::assemble_earnings(EarningsScope::Portfolio, outcomes, today, 90, false);
  EXPECT_TRUE(dto.entries.empty());
  // A report due today still counts as upcoming; only yesterday's has moved to the reported ones.
  EXPECT_EQ(tickers(dto.upcoming), (std::vector<std::string>{"TODAY", "LAST"}));
  EXPECT_EQ(tickers(dto.recently_reported), (std::vector<std::string>{"YEST"}));
  // Holds companies without a summary and those whose summary has no date, sorted by ticker
  // although they were given as MSFT, AAPL, BRK-B.
  EXPECT_EQ(dto.no_data, (std::vector<std::string>{"AAPL", "BRK-B", "MSFT"}));
  ASSERT_EQ(dto.errors.size(), 1u);
  EXPECT_EQ(dto.errors[0].ticker, "ERR");
}

TEST(EarningsListing, OrderingIsStableOnEqualDates) {
  // R1 and R4 share a date, as do U2 and U4, and each pair must keep its input order.
  const std::vector<EarningsOutcome> outcomes = {
      ok("R1", day(2025, 1, 5)), ok("R2", day(2024, 11, 20)), ok("R3", day(2025, 2, 1)),
      ok("R4", day(2025, 1, 5)), ok("U1", day(2025, 4, 30)),  ok("U2", day(2025, 3, 12)),
      ok("U3", day(2025, 4, 1)), ok("U4", day(2025, 3, 12)),
  };
  const EarningsDto dto =
      tools_company::assemble_earnings(EarningsScope::Portfolio, outcomes, day(2025, 3, 10), 90, false);
  // Newest first, yet R1 stays ahead of R4. Sorting upward and then reversing would swap them.
  EXPECT_EQ(tickers(dto.recently_reported), (std::vector<std::string>{"R3", "R1", "R4", "R2"}));
  EXPECT_EQ(tickers(dto.upcoming), (std::vector<std::string>{"U2", "U4", "U3", "U1"}));
}

TEST(EarningsListing, EmptyPortfolioAndHorizonClamp) {
  EarningsDto dto =
      tools_company::assemble_earnings(EarningsScope::Portfolio, {}, day(2025, 3, 10), 90, false);
  // A fixed text, since the JSON comparison below covers this member too.
  dto.as_of = "2025-03-10T00:00:00+00:00";
  EXPECT_EQ(dto.to_json(), R"({"entries":[],"upcoming":[],"recently_reported":[],"no_data":[],"errors":[],)"
                           R"("as_of":"2025-03-10T00:00:00+00:00"})");
  // No value gives the default of 90 days; given values are held between 1 and 365, so 0 becomes 1
  // and 400 becomes 365.
  EXPECT_EQ(tools_company::earnings_horizon_days(std::nullopt), 90u);
  EXPECT_EQ(tools_company::earnings_horizon_days(0), 1u);
  EXPECT_EQ(tools_company::earnings_horizon_days(400), 365u);
  EXPECT_EQ(tools_company::earnings_horizon_days(30), 30u);
}

}  // namespace
