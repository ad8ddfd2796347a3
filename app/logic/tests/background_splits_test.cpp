// The split sync: which splits become Split transactions in which accounts, the id that
// keeps a later run from adding a second row, retries, and the events request itself.

#include <gtest/gtest.h>

#include "app/logic/services/background/splits.h"
#include "app/logic/tests/background_fixture.h"
#include "data/net/host_budget.h"
#include "data/repo/transactions.h"
#include "data/tests/fake_http_server.h"
#include "data/yahoo/connector.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using namespace std::chrono_literals;
using testing::PhaseFixture;

// Exercises the split sync at two levels. The Splits tests seed accounts, holdings and trades,
// script the market fake, call sync_splits directly and read the transactions table back. The set
// of already synced ids lives in the loop and outlasts a call, so a test that wants a further run
// must call forget_run first; the database rows stay, as they would across a restart. The
// EventsRequest tests go below that, sending the real client's request to a loopback server to
// check its parameters, error texts and time limit.
core::Date day(int y, unsigned m, unsigned d) { return core::Date(std::chrono::year(y) / m / d); }

// The hour only has to keep the instant on the same UTC day, because the rows record a date and
// not a time.
int64_t unix_at(core::Date d, std::chrono::hours at = 13h) {
  return std::chrono::duration_cast<std::chrono::seconds>((std::chrono::sys_days(d) + at).time_since_epoch())
      .count();
}

// The fields are filled by position: date, numerator, denominator. The ratio is left undivided and
// unchecked, so tests can pass zero or negative parts through to the sync.
data::yahoo::SplitEvent split(core::Date d, const char* numerator, const char* denominator) {
  return {unix_at(d), core::dec(numerator), core::dec(denominator)};
}

struct Splits : PhaseFixture {
  void SetUp() override {
    PhaseFixture::SetUp();
    add_account("ACC1");
    add_account("ACC2");
  }
  // A quoted security of the cycle.
  void quoted(const std::string& id) {
    // Registers the security as active and also enters it in the cycle's ticker map under its own
    // id, so id and ticker are the same text throughout these tests.
    add_active(id, id);
    cycle.quote_ticker_map[id] = id;
  }
  // A holding is what makes the sync ask about a quoted security; a quote alone isn't enough, as
  // the IDLE case further down shows.
  void hold(const std::string& account, const std::string& security) {
    exec(
        "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES (?, ?, ?, "
        "'10', "
        "'{\"amount\":\"100\",\"currency\":\"USD\"}', '2025-06-01T00:00:00+00:00')",
        {account + "-" + security, account, security});
  }
  // The id is built from account, security, date and kind, so a second trade with the same four
  // would overwrite the first instead of adding a row. A failed assertion here leaves only this
  // helper, not the calling test.
  void trade(const std::string& account, const std::string& security, core::TransactionKind kind,
             core::Date on) {
    core::Transaction t;
    t.id = core::TransactionId(account + security + core::format_date(on) + std::string(core::key(kind)));
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = core::dec("10");
    t.amount.amount = core::dec("1000");
    t.trade_date = on;
    // Keeps hand-entered rows apart from synthesized ones, whose source is yahoo-splits. The table
    // test relies on this when it seeds a Split of its own.
    t.source = "manual";
    ASSERT_TRUE(data::repo::upsert_transaction(*repo, t).ok());
  }
  std::vector<std::string> split_rows(const std::string& security) {
    return lines(
        "SELECT id, account_id, quantity, amount, trade_date, source FROM transactions WHERE kind = 'split' "
        "AND "
        "security_id = ? ORDER BY account_id, trade_date",
        {security});
  }
  // Clears the in-memory record of what this run has synced, under its mutex, which is how a test
  // stands in for a new process. Without it a second sync_splits makes no request for a security
  // already done.
  void forget_run() {
    std::lock_guard lock(loop().split_synced_ids.mu);
    loop().split_synced_ids.value.clear();
  }
  // Kept between calls within one test, so a later sync sees the same quoted securities.
  Cycle cycle;
};

TEST_F(Splits, ASplitAfterTheFirstBuyIsRecordedOnceAcrossRuns) {
  quoted("AAPL");
  hold("ACC1", "AAPL");
  trade("ACC1", "AAPL", core::TransactionKind::Buy, day(2019, 5, 1));
  market->set_splits("AAPL", {split(day(2020, 8, 31), "4", "1")});

  sync_splits(loop(), cycle);
  // The id is fixed by the signature "ACC1|2020-08-31|Split|AAPL|4|0", so every run finds it.
  const std::vector<std::string> want{
      "yahoo-split-1701de8c831979d182446d93a4f50582|ACC1|4|{\"amount\":\"0\",\"currency\":\"USD\"}|2020-08-"
      "31|"
      "yahoo-splits"};
  // The quantity is the ratio, 4 / 1 = 4, and the amount is zero because a split moves no money.
  // ACC2 holds nothing and gets no row.
  EXPECT_EQ(split_rows("AAPL"), want);
  EXPECT_EQ(activity(), (std::vector<std::string>{"Synthesized 1 split transaction(s) from Yahoo"}));
  ASSERT_EQ(market->event_calls.size(), 1u);
  // Read after the sync, yet exact equality holds below because the clock hasn't moved since the
  // request was made.
  const int64_t now = std::chrono::floor<std::chrono::seconds>(wall_now(loop()).time_since_epoch()).count();
  // The window is counted in days of 86400 seconds, 3650 of them, so it ignores leap days and
  // isn't exactly ten calendar years.
  EXPECT_EQ(market->event_calls[0].start, now - 3650 * 86400);
  EXPECT_EQ(market->event_calls[0].end, now);

  sync_splits(loop(), cycle);
  EXPECT_EQ(market->event_calls.size(), 1u) << "once per run";

  forget_run();
  sync_splits(loop(), cycle);
  EXPECT_EQ(market->event_calls.size(), 2u);
  EXPECT_EQ(split_rows("AAPL"), want) << "the next run rewrites the same row";
}

TEST_F(Splits, ACorrectedRatioReplacesTheRowItCorrectsAndASplitNoLongerSentStays) {
  quoted("AAPL");
  hold("ACC1", "AAPL");
  trade("ACC1", "AAPL", core::TransactionKind::Buy, day(2013, 5, 1));
  // The 2020 ratio starts out wrong on purpose, as 2, so that the next answer can correct it to 4.
  market->set_splits("AAPL", {split(day(2014, 6, 9), "7", "1"), split(day(2020, 8, 31), "2", "1")});
  sync_splits(loop(), cycle);
  ASSERT_EQ(lines("SELECT quantity FROM transactions WHERE kind = 'split' ORDER BY trade_date"),
            (std::vector<std::string>{"7", "2"}));

  // The next run's answer reaches back less far and has the 2020 ratio put right.
  forget_run();
  market->set_splits("AAPL", {split(day(2020, 8, 31), "4", "1")});
  sync_splits(loop(), cycle);
  // The ratio is part of the signature behind the id, so 4 gives a different id from 2 and a plain
  // upsert would leave both rows for 2020-08-31. Exactly one remains. The 2014 row also survives:
  // a split missing from an answer isn't taken as withdrawn.
  EXPECT_EQ(lines("SELECT trade_date, quantity FROM transactions WHERE kind = 'split' ORDER BY trade_date"),
            (std::vector<std::string>{"2014-06-09|7", "2020-08-31|4"}));
}

// The person puts a synthesized split right (another ratio, another day) or deletes it, here
// through another program on the file: the next runs leave that as it is, where they wrote
// the market data's row over it again; a split the data adds later is still recorded.
TEST_F(Splits, APersonsEditOrDeletionOfASynthesizedSplitStandsAcrossRuns) {
  quoted("AAPL");
  quoted("TSLA");
  hold("ACC1", "AAPL");
  hold("ACC1", "TSLA");
  trade("ACC1", "AAPL", core::TransactionKind::Buy, day(2013, 5, 1));
  trade("ACC1", "TSLA", core::TransactionKind::Buy, day(2019, 5, 1));
  market->set_splits("AAPL", {split(day(2014, 6, 9), "7", "1"), split(day(2020, 8, 31), "4", "1")});
  market->set_splits("TSLA", {split(day(2020, 8, 31), "5", "1")});
  sync_splits(loop(), cycle);
  ASSERT_EQ(lines("SELECT security_id, trade_date, quantity FROM transactions WHERE kind = 'split' ORDER BY "
                  "security_id, trade_date"),
            (std::vector<std::string>{"AAPL|2014-06-09|7", "AAPL|2020-08-31|4", "TSLA|2020-08-31|5"}));

  exec("UPDATE transactions SET quantity = '8' WHERE kind = 'split' AND trade_date = '2014-06-09'");
  // Must come before the delete below. That statement matches on the date alone, and moving TSLA
  // to 1 September leaves AAPL's as the only split on 31 August.
  exec("UPDATE transactions SET trade_date = '2020-09-01' WHERE kind = 'split' AND security_id = 'TSLA'");
  exec("DELETE FROM transactions WHERE kind = 'split' AND trade_date = '2020-08-31'");
  forget_run();
  // The data also corrects the ratio of a split the person deleted, and adds one.
  market->set_splits("AAPL", {split(day(2014, 6, 9), "7", "1"), split(day(2020, 8, 31), "2", "1"),
                              split(day(2024, 6, 10), "3", "1")});
  sync_splits(loop(), cycle);
  // Each edit holds: 8 isn't set back to 7, TSLA gets no second row on its old date, and AAPL's
  // deleted split stays away even though its ratio changed from 4 to 2. Recognising a deleted
  // split therefore can't depend on the ratio. Only the 2024 split is new.
  EXPECT_EQ(lines("SELECT security_id, trade_date, quantity FROM transactions WHERE kind = 'split' ORDER BY "
                  "security_id, trade_date"),
            (std::vector<std::string>{"AAPL|2014-06-09|8", "AAPL|2024-06-10|3", "TSLA|2020-09-01|5"}));
  // The second run counts just the row it added, not the splits it recognised and left alone.
  EXPECT_EQ(activity(), (std::vector<std::string>{"Synthesized 3 split transaction(s) from Yahoo",
                                                  "Synthesized 1 split transaction(s) from Yahoo"}));
  // A third run on the same answer shows that the edits and the deletion are remembered for longer
  // than one run.
  forget_run();
  sync_splits(loop(), cycle);
  EXPECT_EQ(lines("SELECT security_id, trade_date, quantity FROM transactions WHERE kind = 'split' ORDER BY "
                  "security_id, trade_date"),
            (std::vector<std::string>{"AAPL|2014-06-09|8", "AAPL|2024-06-10|3", "TSLA|2020-09-01|5"}));
}

TEST_F(Splits, WhichSplitsAnAccountGets) {
  using K = core::TransactionKind;
  struct Trade {
    K kind;
    core::Date on;
  };
  struct Case {
    const char* what;
    std::vector<Trade> trades;
    data::yahoo::SplitEvent split;
    bool recorded;
  };
  // A split is recorded when it falls on or after the account's earliest trade and its ratio is
  // positive. In the first case the earliest trade is the sell of 2020-01-01, though it is listed
  // second, and the split on that same day counts. Split rows don't count as trades, so an account
  // with nothing else gets none. A zero denominator gives no row rather than an error.
  const Case cases[] = {
      {"on the day of the first buy",
       {{K::Buy, day(2021, 3, 1)}, {K::Sell, day(2020, 1, 1)}},
       split(day(2020, 1, 1), "2", "1"),
       true},
      {"the day before the first trade",
       {{K::Buy, day(2020, 1, 2)}},
       split(day(2020, 1, 1), "2", "1"),
       false},
      {"a reverse split", {{K::Buy, day(2020, 1, 2)}}, split(day(2022, 1, 1), "1", "10"), true},
      {"only splits in the account", {{K::Split, day(2019, 1, 1)}}, split(day(2022, 1, 1), "2", "1"), false},
      {"no transactions at all", {}, split(day(2022, 1, 1), "2", "1"), false},
      {"a zero denominator", {{K::Buy, day(2020, 1, 2)}}, split(day(2022, 1, 1), "2", "0"), false},
      {"a negative ratio", {{K::Buy, day(2020, 1, 2)}}, split(day(2022, 1, 1), "-2", "1"), false},
      {"a zero ratio", {{K::Buy, day(2020, 1, 2)}}, split(day(2022, 1, 1), "0", "1"), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new security for each case keeps earlier rows out of the query and avoids the synced ids
    // of this run, which would skip a repeated one.
    const std::string id = "S" + std::to_string(++n);
    // Starts with an empty ticker map, so the securities of earlier cases aren't quoted again.
    cycle = Cycle{};
    quoted(id);
    hold("ACC1", id);
    for (const Trade& t : c.trades) trade("ACC1", id, t.kind, t.on);
    market->set_splits(id, {c.split});
    sync_splits(loop(), cycle);
    // Filters on source and not on kind, because one case seeds a manual Split row that must not
    // be counted.
    const auto rows =
        lines("SELECT quantity FROM transactions WHERE source = 'yahoo-splits' AND security_id = ?", {id});
    EXPECT_EQ(rows.size(), c.recorded ? 1u : 0u);
    // Tied to the case by its name, so renaming that case would silently drop this check. The
    // ratio 1 / 10 is stored as 0.1.
    if (c.recorded && std::string(c.what) == "a reverse split") {
      EXPECT_EQ(rows[0], "0.1");
    }
  }
}

TEST_F(Splits, TwoAccountsEachGetTheirOwnRow) {
  quoted("NVDA");
  hold("ACC1", "NVDA");
  hold("ACC2", "NVDA");
  trade("ACC1", "NVDA", core::TransactionKind::Buy, day(2020, 1, 2));
  // ACC2 first buys in 2023, so the 2021 split predates it and only the 2024 one applies. That
  // makes two rows for ACC1 and one for ACC2.
  trade("ACC2", "NVDA", core::TransactionKind::Buy, day(2023, 1, 2));
  market->set_splits("NVDA", {split(day(2021, 7, 20), "4", "1"), split(day(2024, 6, 10), "10", "1")});
  sync_splits(loop(), cycle);
  const auto rows = lines(
      "SELECT account_id, quantity, trade_date FROM transactions WHERE kind = 'split' ORDER BY account_id, "
      "trade_date");
  EXPECT_EQ(rows,
            (std::vector<std::string>{"ACC1|4|2021-07-20", "ACC1|10|2024-06-10", "ACC2|10|2024-06-10"}));
  // Both accounts record the same split of 2024-06-10 with the same ratio, so the ids differ only
  // because the account is part of the signature.
  EXPECT_EQ(lines("SELECT COUNT(DISTINCT id) FROM transactions WHERE kind = 'split'"),
            std::vector<std::string>{"3"});
  EXPECT_EQ(activity(), (std::vector<std::string>{"Synthesized 3 split transaction(s) from Yahoo"}));
}

TEST_F(Splits, WithoutHoldingsNothingIsAskedAndAFailureIsRetriedNextCycle) {
  quoted("IDLE");  // quoted, never held
  quoted("AAPL");
  hold("ACC1", "AAPL");
  trade("ACC1", "AAPL", core::TransactionKind::Buy, day(2019, 5, 1));
  // Must exist before the sync, since it can only collect records logged during its lifetime.
  log::Capture logs;
  sync_splits(loop(), cycle);  // the fake has no events for AAPL yet
  ASSERT_EQ(market->event_calls.size(), 1u);
  EXPECT_EQ(market->event_calls[0].symbol, "AAPL");
  size_t failures = 0;
  // Other messages may be logged as well, so only the failure record is picked out and counted.
  for (const auto& r : logs.records()) {
    if (r.message != "split sync failed") continue;
    ++failures;
    EXPECT_EQ(r.level, log::Level::Debug);
    EXPECT_EQ(r.fields, (std::vector<std::pair<std::string, std::string>>{
                            {"ticker", "AAPL"}, {"error", "yahoo events fetch for AAPL: no chart"}}));
  }
  EXPECT_EQ(failures, 1u);
  // A failed fetch shows up in the debug log and leaves nothing in the activity list.
  EXPECT_TRUE(activity().empty());

  market->set_splits("AAPL", {split(day(2020, 8, 31), "4", "1")});
  // Called without forget_run: a security whose fetch failed isn't marked as synced, so the very
  // next cycle asks again.
  sync_splits(loop(), cycle);
  EXPECT_EQ(market->event_calls.size(), 2u);
  EXPECT_EQ(split_rows("AAPL").size(), 1u);
}

// ---- the events request of the market-data client ----

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;

// A limiter whose permit takes a set time on the manual clock.
struct SlowPermits final : data::yahoo::RequestRateLimiter {
  std::shared_ptr<data::ManualClock> clock;
  std::chrono::seconds wait{0};
  // Moves the clock instead of sleeping, so the wait costs no real time but still counts against a
  // time limit measured on that clock.
  void acquire() override { clock->advance(wait); }
};

struct EventsRequest : ::testing::Test {
  // Builds the real client around the loopback server. Environment, limiter and client must share
  // one clock, or the time spent waiting for the permit would be invisible to the request's limit.
  std::shared_ptr<MarketData> market(std::chrono::seconds permit_wait) {
    data::net::NetEnvironment env = data::net::NetEnvironment::loopback(server.port(), clock);
    env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
    auto connector = data::yahoo::make_connector(env);
    EXPECT_TRUE(connector.ok());
    auto limiter = std::make_shared<SlowPermits>();
    limiter->clock = clock;
    limiter->wait = permit_wait;
    auto client = std::make_shared<data::yahoo::YahooClient>(
        data::yahoo::YahooClientConfig{}, nullptr, limiter, clock,
        std::make_shared<const data::yahoo::Connector>(std::move(*connector)));
    return yahoo_market_data(client);
  }
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(testing::monday_1500_utc());
  FakeHttpServer server;
};

TEST_F(EventsRequest, AsksForDividendsAndSplitsAndGivesThemInDateOrder) {
  // The body lists the 2020 split before the 2014 one, so finding 2014 first below shows that the
  // events are sorted and not kept in the order sent.
  FakeAnswer a = data::testing::answer_text(
      R"({"chart":{"result":[{"meta":{"currency":"USD"},"timestamp":[1598880600],)"
      R"("events":{"splits":{"1598880600":{"date":1598880600,"numerator":4,"denominator":1},)"
      R"("1402061400":{"date":1402061400,"numerator":7,"denominator":1}},)"
      R"("dividends":{"1597411800":{"date":1597411800,"amount":0.82}}},)"
      R"("indicators":{"quote":[{"open":[1],"high":[1],"low":[1],"close":[1],"volume":[1]}]}}],"error":null}})");
  server.on("/v8/finance/chart/AAPL", a);
  // The bounds are small made-up values that only have to reach the query unchanged. Events dated
  // far outside them still come back, so the client doesn't filter the answer by period.
  auto events = market(0s)->fetch_split_events("AAPL", 1000, 2000);
  ASSERT_TRUE(events.ok()) << events.error().message;
  ASSERT_EQ(events->splits.size(), 2u);
  EXPECT_EQ(events->splits[0].date, 1402061400);
  EXPECT_EQ(events->splits[0].numerator, core::dec("7"));
  EXPECT_EQ(events->splits[1].date, 1598880600);
  ASSERT_EQ(events->dividends.size(), 1u);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].params.find("events")->second, "div|split");
  EXPECT_EQ(seen[0].params.find("interval")->second, "1d");
  EXPECT_EQ(seen[0].params.find("period1")->second, "1000");
  EXPECT_EQ(seen[0].params.find("period2")->second, "2000");
}

TEST_F(EventsRequest, FailuresAndTheFifteenSecondsThatIncludeThePermit) {
  FakeAnswer missing = data::testing::answer_text(
      R"({"chart":{"result":null,"error":{"code":"Not Found","description":"No data found"}}})");
  // The error text expected below is taken from the JSON body, so the body is still read when the
  // status is 404.
  missing.status = 404;
  server.on("/v8/finance/chart/GONE", missing);
  auto gone = market(0s)->fetch_split_events("GONE", 1000, 2000);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(
      gone.error().message,
      "yahoo events fetch for GONE: yahoo! finance returned an empty data set (Not Found: No data found)");

  // The permit uses up exactly fifteen seconds, which already counts as timed out. AAPL has no
  // script on this server, but the request is never sent.
  auto late = market(15s)->fetch_split_events("AAPL", 1000, 2000);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message, "yahoo split events fetch for AAPL: request timed out");
  EXPECT_EQ(server.request_count(), 1u) << "nothing is sent once the time is spent waiting";
}

}  // namespace
}  // namespace vek::app::background
