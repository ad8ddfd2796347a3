/*
 * Runs GoogleTest cases over helper functions that filter quotes, build filing events, request
 * price history, add chart-only securities, format error texts and name disabled brokerages. Most
 * cases build plain values in memory, call one helper and compare what it returns or changes. The
 * securities tests instead go through a repository supplied by a fixture, use raw SQL to set up
 * rows or force a failure, and then read back the row or the captured log. Time comes from fixed
 * dates and a manual clock, so results do not depend on the day of the run.
 */
#include <gtest/gtest.h>

#include "app/logic/services/background/background_filters.h"
#include "app/logic/window/display/disabled_connections.h"
#include "data/repo/securities.h"
#include "data/tests/store_fixture.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;
using std::chrono::June;
using std::chrono::November;
using std::chrono::September;
using std::chrono::sys_days;
using std::chrono::system_clock;

// The filter returns true to keep a symbol and false to skip it. Only a stored time strictly newer
// than the cutoff skips: 1001 against 1000 drops AAPL, while MSFT at exactly 1000 stays. NEW has
// an id but no stored time, GOOG has no id, and lowercase aapl does not match AAPL, so all three
// are kept.
TEST(QuoteSkipFilter, OnlyQuotesNewerThanTheCutoffLeave) {
  QuoteSkipContext ctx;
  ctx.security_by_symbol = {
      {"AAPL", "sec-aapl"}, {"MSFT", "sec-msft"}, {"VTI", "sec-vti"}, {"NEW", "sec-new"}};
  ctx.stored_at_by_security = {{"sec-aapl", 1001}, {"sec-msft", 1000}, {"sec-vti", 999}};
  ctx.cutoff = 1000;
  struct Case {
    const char* symbol;
    bool kept;
  };
  const Case cases[] = {{"AAPL", false}, {"MSFT", true}, {"VTI", true},
                        {"NEW", true},   {"GOOG", true}, {"aapl", true}};
  for (const auto& c : cases) EXPECT_EQ(skip_current_quote(ctx, c.symbol), c.kept) << c.symbol;
  // The counter lives in the context and adds up over the whole loop; of six calls only AAPL
  // raises it.
  EXPECT_EQ(ctx.skipped, 1u);
  QuoteSkipContext empty;
  EXPECT_TRUE(skip_current_quote(empty, "AAPL"));
  EXPECT_EQ(empty.skipped, 0u);
}

TEST(FilingEvents, AFilingBecomesAnEventAtMidnightUtc) {
  data::repo::Filing f;
  f.accession = "0000320193-24-000123";
  f.cik = 320193;
  f.form = "10-K/A";
  f.filing_date = 2024y / November / 1d;
  f.report_date = 2024y / September / 28d;
  f.primary_document = "aapl-20240928.htm";
  // Starting with one default event shows that the helper appends and leaves existing entries in
  // place, so the new event is at index 1.
  std::vector<MarketEvent> events(1);
  append_filing_event(f, events);
  ASSERT_EQ(events.size(), 2u);
  const MarketEvent& e = events[1];
  EXPECT_EQ(e.kind, 1);
  EXPECT_EQ(e.form, "10-K/A");
  EXPECT_EQ(e.accession, "0000320193-24-000123");
  EXPECT_EQ(e.family, core::FilingFamily::Annual);
  // The folder part of the path is the accession number with its dashes removed, and the cik
  // appears without zero padding.
  EXPECT_EQ(e.url, "https://www.sec.gov/Archives/edgar/data/320193/000032019324000123/aapl-20240928.htm");
  // 1 November 2024 is day 20028 after the Unix epoch, and 20028 * 86400 = 1730419200 seconds.
  EXPECT_EQ(e.time, 1730419200);
  EXPECT_EQ(e.report_date, f.report_date);
  EXPECT_EQ(e.filing_date, f.filing_date);
}

TEST(MemberHistory, FiveYearsUpToNowOnlyWithASender) {
  data::ManualClock clock(system_clock::time_point(sys_days(2025y / June / 1d)));
  struct Sent {
    std::vector<std::pair<std::string, std::string>> members;
    core::Instant from, to;
    std::array<bool, 2> flags;
  };
  std::vector<Sent> sent;
  // The lambda stores its arguments in sent by reference, so sent must outlive every call made
  // through sender.
  HistoryRequestSender sender = [&](auto members, core::Instant from, core::Instant to,
                                    std::array<bool, 2> flags) {
    sent.push_back({std::move(members), from, to, flags});
  };
  request_member_history(sender, "sec-1", "AAPL", clock);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].members, (std::vector<std::pair<std::string, std::string>>{{"sec-1", "AAPL"}}));
  EXPECT_EQ(sent[0].to, core::Instant(sys_days(2025y / June / 1d)));
  // The span is 5 * 365 days, not five calendar years: 29 February 2024 falls inside it, so the
  // start is 2 June 2020.
  EXPECT_EQ(sent[0].to - sent[0].from, days(1825));
  EXPECT_EQ(sent[0].flags, (std::array<bool, 2>{true, true}));
  // Without a sender the request is dropped quietly, and the count stays at one from the earlier
  // call.
  request_member_history(std::nullopt, "sec-1", "AAPL", clock);
  EXPECT_EQ(sent.size(), 1u);
}

using ChartOnlySecurity = data::store_testing::StoreFixture;

TEST_F(ChartOnlySecurity, ANewSecurityIsChartOnlyAndAHeldOneKeepsItsRow) {
  ensure_chart_only_security(*repo, core::SecurityId("ZZZ"), "ZZZ");
  auto fresh = data::repo::get_security(*repo, core::SecurityId("ZZZ"));
  ASSERT_TRUE(fresh.ok() && *fresh);
  EXPECT_EQ((*fresh)->kind, core::SecurityKind::ChartOnly);
  EXPECT_EQ((*fresh)->currency, core::Currency::USD);
  EXPECT_EQ((*fresh)->ticker, std::optional<std::string>("ZZZ"));
  EXPECT_EQ((*fresh)->name, "ZZZ");

  // The insert names no kind, yet the row reads back as Held. Its currency, name and cusip differ
  // from what a fresh chart-only row would get, so any overwrite by the next call would show up
  // below.
  exec(
      "INSERT INTO securities (id, ticker, cusip, name, security_type, currency) VALUES ('SAP', 'SAP', "
      "'D66992104', 'SAP SE', 'etf', 'EUR')");
  ensure_chart_only_security(*repo, core::SecurityId("SAP"), "SAP");
  auto held = data::repo::get_security(*repo, core::SecurityId("SAP"));
  ASSERT_TRUE(held.ok() && *held);
  EXPECT_EQ((*held)->kind, core::SecurityKind::Held);
  EXPECT_EQ((*held)->currency, core::Currency::EUR);
  EXPECT_EQ((*held)->security_type, core::SecurityType::Etf);
  EXPECT_EQ((*held)->name, "SAP SE");
  EXPECT_EQ((*held)->cusip, std::optional<std::string>("D66992104"));
}

TEST_F(ChartOnlySecurity, AFailedWriteIsLoggedAtDebugAndGoesNoFurther) {
  // The trigger aborts every insert into securities, which makes the write fail inside the
  // database while reads still work.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON securities BEGIN SELECT RAISE(ABORT, 'refused'); END");
  vek::log::Capture cap;
  ensure_chart_only_security(*repo, core::SecurityId("ZZZ"), "ZZZ");
  auto records = cap.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, vek::log::Level::Debug);
  EXPECT_EQ(records[0].target, "vek::tags");
  EXPECT_TRUE(records[0].message.starts_with("chart-only security upsert for tag membership failed: "));
  // The text given to RAISE must survive into the log message, since the log is where this test
  // sees the cause.
  EXPECT_NE(records[0].message.find("refused"), std::string::npos) << records[0].message;
}

TEST(StartupErrorTexts, KeyUnavailableAndPlain) {
  auto e = data::DataError::db("disk I/O error");
  EXPECT_EQ(key_unavailable_error(e), "encryption key unavailable: " + e.fmt());
  EXPECT_EQ(data_error_text(e), e.fmt());
}

// A brokerage is named only if none of its connections still works, once each and in order of
// first appearance. Labels compare by exact case, so Fidelity and fidelity are two names.
// Connections without a brokerage share one fallback label, so a working unnamed one hides a
// disabled unnamed one.
TEST(DisabledConnections, EachBrokerageOnceAndNoneStillWorking) {
  auto conn = [](std::optional<std::string> brokerage, bool disabled) {
    data::repo::SnapTradeConnection c;
    c.brokerage = std::move(brokerage);
    c.disabled = disabled;
    return c;
  };
  struct Case {
    const char* what;
    std::vector<data::repo::SnapTradeConnection> connections;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"two disabled of one brokerage", {conn("Fidelity", true), conn("Fidelity", true)}, {"Fidelity"}},
      {"one disabled, one working", {conn("Fidelity", true), conn("Fidelity", false)}, {}},
      {"no name", {conn(std::nullopt, true), conn(std::nullopt, true)}, {"your brokerage"}},
      {"no name, and a working one without a name",
       {conn(std::nullopt, true), conn(std::nullopt, false)},
       {}},
      {"none disabled", {conn("Fidelity", false)}, {}},
      {"order of first appearance",
       {conn("Schwab", true), conn("Fidelity", true), conn("Schwab", true), conn("fidelity", true)},
       {"Schwab", "Fidelity", "fidelity"}},
  };
  for (const auto& c : cases) {
    // Both sets start empty for each case. If active were shared, Fidelity from the second case
    // would still count as working and vanish from the last case's result.
    std::unordered_set<std::string> active, seen;
    for (const auto& x : c.connections)
      if (!x.disabled) active.insert(window::connection_label(x));
    EXPECT_EQ(window::disabled_connection_names(c.connections, active, seen), c.names) << c.what;
  }
}

}  // namespace
}  // namespace vek::app::services
