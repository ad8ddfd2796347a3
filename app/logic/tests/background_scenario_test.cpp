// Three cycles of the whole loop, frame and every phase, against a scripted market and
// Yahoo's session and time series on loopback: what the first cycle stores, that a quiet
// second cycle asks nothing, and that a manual refresh rewrites the same rows.

#include <gtest/gtest.h>

#include "app/logic/tests/background_fixture.h"
#include "app/logic/tests/background_yahoo_fake.h"
#include "data/repo/transactions.h"

namespace vek::app::background {
namespace {

using namespace std::chrono_literals;
using testing::utc;

// Drives the loop on a clock the test moves by hand, then compares what each cycle left behind.
// SetUp seeds one account, two held securities, their buys and the scripted answers, and all of it
// must be in place before start_loop. The test then steps through the cycles with wait_for_waits,
// whose count is cumulative, and reads state only once the loop is waiting again. Rows come from
// stored, activity lines from the handle, and requests from the call logs of the market and Yahoo
// fakes, which keep growing over the whole test.
struct WholeLoop : testing::LoopFixture {
  void SetUp() override {
    LoopFixture::SetUp();
    inputs.phases = nullptr;  // the standard ones
    inputs.net = yahoo.env();
    // Shares the test's clock, so the fetched_at values are fixed and can be compared as text.
    inputs.fundamentals = yahoo.fundamentals(clock);
    // The test keeps its own reference to the queue, so it can drain what the loop puts there.
    inputs.chart_republish = queue;

    add_account("ACC1");
    for (const char* id : {"AAPL", "VTI"}) {
      add_active(id, id, id == std::string("VTI") ? "etf" : "stock");
      exec(
          "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES (?, "
          "'ACC1', ?, "
          "'10', '{\"amount\":\"100\",\"currency\":\"USD\"}', '2025-06-01T00:00:00+00:00')",
          {std::string("ACC1-") + id, id});
      // The buy has to come before the split of 2020-08-31: an account whose first trade is later
      // gets no split row.
      core::Transaction buy;
      buy.id = core::TransactionId(std::string("buy-") + id);
      buy.account_id = core::AccountId("ACC1");
      buy.security_id = core::SecurityId(id);
      buy.kind = core::TransactionKind::Buy;
      buy.quantity = core::dec("10");
      buy.amount.amount = core::dec("100");
      buy.trade_date = core::Date(std::chrono::year(2019) / 5 / 1);
      buy.source = "manual";
      ASSERT_TRUE(data::repo::upsert_transaction(*repo, buy).ok());
    }
    market->quotes["AAPL"] = testing::quote("AAPL", "190");
    market->quotes["VTI"] = testing::quote("VTI", "250");
    market->set_bars("AAPL", {testing::price_bar(utc(2026, 3, 12, 20h), "10"),
                              testing::price_bar(utc(2026, 3, 13, 20h), "11")});
    market->set_bars("VTI", {testing::price_bar(utc(2026, 3, 12, 20h), "200"),
                             testing::price_bar(utc(2026, 3, 13, 20h), "201")});
    market->set_bars("SPY", {testing::price_bar(utc(2026, 3, 12, 20h), "500"),
                             testing::price_bar(utc(2026, 3, 13, 20h), "505")});
    // Split events carry Unix seconds. 13:00 UTC falls on 31 August, the trade_date expected in
    // the stored row.
    const int64_t split_day =
        std::chrono::duration_cast<std::chrono::seconds>(utc(2020, 8, 31, 13h).time_since_epoch()).count();
    market->set_splits("AAPL", {{split_day, core::dec("4"), core::dec("1")}});
    // An empty list is a successful answer. A symbol with no script fails and is retried in the
    // next cycle, which would raise the event call count checked below.
    market->set_splits("VTI", {});
    // Only AAPL is given a country. VTI gets the default profile without one, hence its <null>
    // region.
    yahoo.profile("AAPL",
                  {data::testing::answer_text(testing::stock_profile("Technology", "United States"))});
  }

  // The rows the phases own.
  std::vector<std::string> stored() {
    // The queries run in the order of the groups in the expected list, and each has an ORDER BY,
    // so the comparison is exact. Including fetched_at means a needless refetch at a later clock
    // time would show up as a changed row.
    std::vector<std::string> out;
    auto add = [&](const std::string& sql) {
      for (auto& l : lines(sql)) out.push_back(std::move(l));
    };
    add("SELECT security_id, ts, close FROM prices ORDER BY security_id, ts");
    add("SELECT id, account_id, security_id, kind, quantity, trade_date, source FROM transactions ORDER BY "
        "id");
    add("SELECT id, ticker, name, security_type, kind, region FROM securities ORDER BY id");
    add("SELECT security_id, coverage, fetched_at FROM sector_profiles ORDER BY security_id");
    add("SELECT symbol, coverage, fetched_at FROM fundamentals_meta ORDER BY symbol");
    return out;
  }
  std::vector<std::string> republished() {
    // Taking empties the queue, so each call reports only what was republished since the call
    // before.
    std::vector<std::string> out;
    for (const auto& r : queue->take_waiting_or_idle()) out.push_back(r.security_id + " " + r.ticker);
    return out;
  }

  testing::FakeYahooServices yahoo;
  std::shared_ptr<services::HistoryQueue> queue = std::make_shared<services::HistoryQueue>();
};

TEST_F(WholeLoop, ThreeCyclesLeaveStableContents) {
  auto handle = start_loop();
  ASSERT_TRUE(wait_for_waits(1));

  // The benchmark has rows in securities, prices and sector_profiles but none in
  // fundamentals_meta. Its id sorts last because an underscore comes after the capital letters in
  // byte order.
  const std::vector<std::string> want{
      // prices
      "AAPL|2026-03-12T20:00:00+00:00|10",
      "AAPL|2026-03-13T20:00:00+00:00|11",
      "VTI|2026-03-12T20:00:00+00:00|200",
      "VTI|2026-03-13T20:00:00+00:00|201",
      "__benchmark_SPY__|2026-03-12T20:00:00+00:00|500",
      "__benchmark_SPY__|2026-03-13T20:00:00+00:00|505",
      // transactions
      "buy-AAPL|ACC1|AAPL|buy|10|2019-05-01|manual",
      "buy-VTI|ACC1|VTI|buy|10|2019-05-01|manual",
      "yahoo-split-1701de8c831979d182446d93a4f50582|ACC1|AAPL|split|4|2020-08-31|yahoo-splits",
      // securities
      "AAPL|AAPL|Name|stock|held|United States",
      "VTI|VTI|Name|etf|held|<null>",
      "__benchmark_SPY__|SPY|SPY|etf|held|<null>",
      // sector profiles
      "AAPL|full|2026-03-16T15:00:00+00:00",
      "VTI|full|2026-03-16T15:00:00+00:00",
      "__benchmark_SPY__|unknown|2026-03-16T15:00:00+00:00",
      // fundamentals
      "AAPL|full|2026-03-16T15:00:00+00:00",
      "VTI|full|2026-03-16T15:00:00+00:00",
  };
  EXPECT_EQ(stored(), want);
  // Two profiles are reported although three rows exist: the benchmark's row has unknown coverage
  // and, as the request list below shows, no request was made for it.
  EXPECT_EQ(activity_lines(handle),
            (std::vector<std::string>{
                "Refreshed 2 holdings", "Fetched 2 price bars for AAPL", "Fetched 2 price bars for VTI",
                "Synthesized 1 split transaction(s) from Yahoo", "Refreshed bars for 2/2 securities",
                "Fetched 2 SPY benchmark bars", "Refreshed sector profiles for 2 security(ies)",
                "Refreshed fundamentals for 2 security(ies)"}));
  EXPECT_EQ(republished(), (std::vector<std::string>{"AAPL AAPL", "VTI VTI"}));
  // One call each for AAPL, VTI and SPY; the benchmark is left out of the two split requests.
  EXPECT_EQ(market->bar_calls.size(), 3u);
  EXPECT_EQ(market->event_calls.size(), 2u);
  EXPECT_EQ(yahoo.asked(testing::kProfilePrefix), (std::vector<std::string>{"AAPL", "VTI"}));
  EXPECT_EQ(yahoo.asked(testing::kSeriesPrefix), (std::vector<std::string>{"AAPL", "VTI"}));

  // Five minutes on: everything is fresh, nothing is asked beyond the quotes.
  clock->advance(300s);
  // The second wait is reached only after the cycle that the clock's advance sets off, so the
  // checks below can't run too early.
  ASSERT_TRUE(wait_for_waits(2));
  EXPECT_EQ(stored(), want);
  EXPECT_EQ(market->bar_calls.size(), 3u);
  EXPECT_EQ(market->event_calls.size(), 2u);
  EXPECT_EQ(yahoo.server.request_count(), 6u) << "seed, crumb, two profiles, two series";
  EXPECT_TRUE(republished().empty());
  EXPECT_EQ(activity_lines(handle).back(), "Refreshed 2 holdings");

  // A manual refresh asks again past the hour; the same bars rewrite the same rows.
  ASSERT_TRUE(request_price_refresh(handle));
  ASSERT_TRUE(wait_for_waits(3));
  EXPECT_EQ(stored(), want);
  // Three more calls on top of the first three. This must stop the test on failure because index
  // 3, the first call of the new round, is read next.
  ASSERT_EQ(market->bar_calls.size(), 6u);
  EXPECT_EQ(
      market->bar_calls[3].start,
      std::chrono::duration_cast<std::chrono::seconds>(utc(2026, 3, 13, 20h).time_since_epoch()).count())
      << "from the newest stored bar";
  EXPECT_EQ(market->event_calls.size(), 2u) << "splits are synced once a run";
  EXPECT_EQ(yahoo.server.request_count(), 6u);
  EXPECT_EQ(republished(), (std::vector<std::string>{"AAPL AAPL", "VTI VTI"}));
  const auto lines = activity_lines(handle);
  // With the request starting at the 13 March bar, each holding gets one bar instead of two. SPY
  // still reports two, so its fetch isn't narrowed in the same way. No split, profile or
  // fundamentals line appears among these five.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            (std::vector<std::string>{"Refreshed 2 holdings", "Fetched 1 price bars for AAPL",
                                      "Fetched 1 price bars for VTI", "Refreshed bars for 2/2 securities",
                                      "Fetched 2 SPY benchmark bars"}));
}

}  // namespace
}  // namespace vek::app::background
