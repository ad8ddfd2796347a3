// Live quotes with their markers, price bars and exchange rates against a real database file.

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "data/repo/fx_rates.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/read_cache.h"
#include "data/stored/values.h"
#include "log/log.h"
#include "portfolio_fixture.h"

namespace vek::data::repo {
namespace {

using namespace portfolio_testing;
using core::Currency;
using core::dec;
using std::chrono::year;

core::Quote quote(const std::string& id, const std::string& source, const char* last = "100") {
  core::Quote q;
  q.security_id = core::SecurityId(id);
  q.ts = at(year{2025} / 6 / 2, 14h);
  q.last = dec(last);
  q.bid = dec("99.5");
  q.ask = dec("100.5");
  q.day_change = dec("-1.25");
  q.source = source;
  q.previous_close = dec("101.25");
  return q;
}

// ------------------------------------------------------------------ quotes

struct QuotesStore : PortfolioFixture {
  void SetUp() override {
    PortfolioFixture::SetUp();
    add_security("AAPL");
    add_security("MSFT");
  }
  std::optional<int64_t> fetched_at(const std::string& id) {
    auto r = rows("SELECT last_fetched_at FROM quotes_live WHERE security_id = ?", {id});
    if (r.empty() || r[0].at(0).is_null()) return std::nullopt;
    return *r[0].at(0).integer();
  }
};

TEST_F(QuotesStore, ANewQuoteReplacesTheStoredOneExceptSnaptradeOverYahoo) {
  struct Case {
    const char* stored;
    const char* incoming;
    bool replaced;
  };
  const Case cases[] = {
      {"yahoo", "snaptrade", false},    {"snaptrade", "yahoo", true}, {"yahoo", "snapshot", true},
      {"yahoo", "demo", true},          {"Yahoo", "snaptrade", true}, {"yahoo", "SnapTrade", true},
      {"snaptrade", "snaptrade", true},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM quotes_live");
    ASSERT_TRUE(upsert_quote(*repo, quote("AAPL", c.stored, "100")).ok());
    exec("UPDATE quotes_live SET last_fetched_at = 1");
    ASSERT_TRUE(upsert_quote(*repo, quote("AAPL", c.incoming, "105")).ok()) << c.stored << " " << c.incoming;
    auto listed = list_live_quotes(*repo);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front(), quote("AAPL", c.replaced ? c.incoming : c.stored, c.replaced ? "105" : "100"))
        << c.stored << " then " << c.incoming;
    if (c.replaced)
      EXPECT_NEAR(static_cast<double>(*fetched_at("AAPL")),
                  static_cast<double>(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())),
                  60);
    else
      EXPECT_EQ(fetched_at("AAPL"), 1);
  }
}

TEST_F(QuotesStore, AMissingPreviousCloseIsKeptButMissingBidAndAskAreNot) {
  ASSERT_TRUE(upsert_quote(*repo, quote("AAPL", "yahoo")).ok());
  core::Quote bare = quote("AAPL", "yahoo", "110");
  bare.bid = bare.ask = bare.previous_close = std::nullopt;
  ASSERT_TRUE(upsert_quote(*repo, bare).ok());
  auto listed = list_live_quotes(*repo);
  ASSERT_TRUE(listed.ok());
  core::Quote expected = bare;
  expected.previous_close = dec("101.25");
  EXPECT_EQ(listed->front(), expected);
}

TEST_F(QuotesStore, MarkersLiveBesideTheQuoteAndPlaceholdersAreNotQuotes) {
  ASSERT_TRUE(mark_quote_unavailable(*repo, core::SecurityId("MSFT")).ok());
  ASSERT_TRUE(record_history_start(*repo, core::SecurityId("AAPL"), 1'000'000).ok());
  EXPECT_TRUE(list_live_quotes(*repo)->empty());
  EXPECT_TRUE(load_last_fetch_map(*repo)->empty());  // no quote write has set it
  EXPECT_EQ(*load_unavailable_ids(*repo), (std::set<std::string>{"MSFT"}));
  EXPECT_EQ(*load_history_start_map(*repo), (std::map<std::string, int64_t>{{"AAPL", 1'000'000}}));

  // A quote fills in the placeholder and keeps the markers.
  ASSERT_TRUE(upsert_quote(*repo, quote("MSFT", "yahoo")).ok());
  ASSERT_TRUE(upsert_quote(*repo, quote("AAPL", "yahoo")).ok());
  EXPECT_EQ(list_live_quotes(*repo)->size(), 2u);
  EXPECT_EQ(*load_unavailable_ids(*repo), (std::set<std::string>{"MSFT"}));
  EXPECT_EQ(load_history_start_map(*repo)->at("AAPL"), 1'000'000);
  EXPECT_EQ(load_last_fetch_map(*repo)->size(), 2u);

  // Marking again touches only the marker; clearing removes it, also for a missing row.
  ASSERT_TRUE(mark_quote_unavailable(*repo, core::SecurityId("MSFT")).ok());
  EXPECT_EQ(list_live_quotes(*repo)->size(), 2u);
  ASSERT_TRUE(clear_quote_unavailable(*repo, core::SecurityId("MSFT")).ok());
  ASSERT_TRUE(clear_quote_unavailable(*repo, core::SecurityId("NONE")).ok());
  EXPECT_TRUE(load_unavailable_ids(*repo)->empty());
}

TEST_F(QuotesStore, HistoryStartOnlyMovesEarlier) {
  struct Step {
    int64_t recorded;
    int64_t expected;
  };
  const Step steps[] = {{500, 500}, {900, 500}, {100, 100}, {-20, -20}, {0, -20}};
  for (const Step& s : steps) {
    ASSERT_TRUE(record_history_start(*repo, core::SecurityId("AAPL"), s.recorded).ok());
    EXPECT_EQ(load_history_start_map(*repo)->at("AAPL"), s.expected) << s.recorded;
  }
  // Over a quote row whose marker is NULL it is set.
  ASSERT_TRUE(upsert_quote(*repo, quote("MSFT", "yahoo")).ok());
  ASSERT_TRUE(record_history_start(*repo, core::SecurityId("MSFT"), 777).ok());
  EXPECT_EQ(load_history_start_map(*repo)->at("MSFT"), 777);
  EXPECT_EQ(list_live_quotes(*repo)->front().source, "yahoo");
}

TEST_F(QuotesStore, SnapshotPriceFollowsTheLatestDatedValue) {
  add_account("S1");
  add_security("S1:VALUE");
  ASSERT_TRUE(upsert_quote(*repo, quote("AAPL", "yahoo")).ok());
  auto cn = conn();
  // Nothing dated: only a snapshot quote would go, the yahoo one stays.
  ASSERT_TRUE(write_snapshot_price_on(*cn, core::SecurityId("AAPL")).ok());
  EXPECT_EQ(list_live_quotes(*repo)->size(), 1u);

  exec(
      "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, value, "
      "source, "
      "created_at) VALUES ('S1', 'S1:VALUE', '2025-01-31', '1', '0', 'USD', '900', 'manual', 'x'), "
      "('S1', 'S1:VALUE', '2025-02-28', '1', '0', 'USD', '950.5', 'manual', 'x')");
  ASSERT_TRUE(upsert_quote(*repo, quote("S1:VALUE", "yahoo")).ok());  // its previous close stays
  ASSERT_TRUE(write_snapshot_price_on(*cn, core::SecurityId("S1:VALUE")).ok());
  auto got =
      rows("SELECT ts, last, day_change, bid, source, previous_close FROM quotes_live WHERE security_id = ?",
           {"S1:VALUE"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(db_testing::text(got[0], "ts"), "2025-02-28T00:00:00+00:00");
  EXPECT_EQ(db_testing::text(got[0], "last"), "950.5");
  EXPECT_EQ(db_testing::text(got[0], "day_change"), "0");
  EXPECT_EQ(db_testing::text(got[0], "bid"), "<null>");
  EXPECT_EQ(db_testing::text(got[0], "source"), "snapshot");
  EXPECT_EQ(db_testing::text(got[0], "previous_close"), "101.25");

  // The latest dated position without a value removes the snapshot quote.
  exec(
      "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
      "source, "
      "created_at) VALUES ('S1', 'S1:VALUE', '2025-03-31', '1', '0', 'USD', 'manual', 'x')");
  ASSERT_TRUE(write_snapshot_price_on(*cn, core::SecurityId("S1:VALUE")).ok());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM quotes_live WHERE security_id = 'S1:VALUE'"), 0);

  // A latest day that is not a date fails and writes nothing.
  exec("UPDATE holding_snapshots SET as_of = '2025-3-31', value = '1' WHERE as_of = '2025-03-31'");
  auto bad = write_snapshot_price_on(*cn, core::SecurityId("S1:VALUE"));
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("bad snapshot as_of: ")) << bad.error().fmt();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM quotes_live WHERE security_id = 'S1:VALUE'"), 0);
}

TEST_F(QuotesStore, AStoredTimeThatIsNotRfc3339FailsTheList) {
  ASSERT_TRUE(upsert_quote(*repo, quote("AAPL", "yahoo")).ok());
  ASSERT_TRUE(upsert_quote(*repo, quote("MSFT", "yahoo")).ok());
  exec("UPDATE quotes_live SET ts = '2025-06-02 25:00' WHERE security_id = 'MSFT'");
  auto listed = list_live_quotes(*repo);
  ASSERT_FALSE(listed.ok());
  EXPECT_TRUE(listed.error().fmt().starts_with("malformed datetime value \"2025-06-02 25:00\": "))
      << listed.error().fmt();
}

// ------------------------------------------------------------------ price bars

core::PriceBar bar(const std::string& id, core::Instant ts, const char* close, std::string source = "yahoo") {
  core::PriceBar b;
  b.security_id = core::SecurityId(id);
  b.ts = ts;
  b.open = b.high = b.low = b.close = dec(close);
  b.adjclose = dec(close);
  b.volume = 1000;
  b.source = std::move(source);
  return b;
}

struct PriceBars : PortfolioFixture {
  void SetUp() override {
    PortfolioFixture::SetUp();
    add_security("AAPL");
    add_security("MSFT");
  }
  std::vector<std::string> stored(const std::string& id) {
    std::vector<std::string> out;
    for (const auto& r : rows("SELECT ts, close, source FROM prices WHERE security_id = ? ORDER BY ts", {id}))
      out.push_back(db_testing::text(r, "ts") + " " + db_testing::text(r, "close") + " " +
                    db_testing::text(r, "source"));
    return out;
  }
};

// One id for a benchmark symbol however the setting spells it; only ASCII letters change
// case, as tickers are ASCII.
TEST(BenchmarkSeries, OneIdForEverySpellingOfTheSymbol) {
  EXPECT_EQ(benchmark_series_id("SPY").str(), "__benchmark_SPY__");
  EXPECT_EQ(benchmark_series_id(" spy ").str(), "__benchmark_SPY__");
  EXPECT_EQ(benchmark_series_id("brk.b").str(), "__benchmark_BRK.B__");
  EXPECT_EQ(benchmark_series_id("\xC3\xA9tf").str(), "__benchmark_\xC3\xA9TF__");
}

TEST_F(PriceBars, StoringReplacesTheBarOfTheSameDay) {
  const core::Date d = year{2025} / 3 / 3;
  struct Case {
    const char* what;
    std::vector<core::PriceBar> before;
    std::vector<core::PriceBar> incoming;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"another time of the day is replaced",
       {bar("AAPL", at(d), "1"), bar("AAPL", at(plus_days(d, -1)), "0.5")},
       {bar("AAPL", at(d, 14h + 30min), "2")},
       {"2025-03-02T00:00:00+00:00 0.5 yahoo", "2025-03-03T14:30:00+00:00 2 yahoo"}},
      {"the same time is replaced in place",
       {bar("AAPL", at(d, 14h + 30min), "1"), bar("AAPL", at(plus_days(d, 1)), "3")},
       {bar("AAPL", at(d, 14h + 30min), "2")},
       {"2025-03-03T14:30:00+00:00 2 yahoo", "2025-03-04T00:00:00+00:00 3 yahoo"}},
      {"a snapshot bar is replaced whole",
       {bar("AAPL", at(d), "1", "snapshot")},
       {bar("AAPL", at(d), "2")},
       {"2025-03-03T00:00:00+00:00 2 yahoo"}},
      {"two bars of one day in one call are both kept",
       {bar("AAPL", at(d, 1h), "1")},
       {bar("AAPL", at(d, 9h), "2"), bar("AAPL", at(d, 16h), "3")},
       {"2025-03-03T09:00:00+00:00 2 yahoo", "2025-03-03T16:00:00+00:00 3 yahoo"}},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM prices");
    ASSERT_TRUE(store_bars(*repo, c.before).ok());
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
        "VALUES ('MSFT', ?, '9', '9', '9', '9', 1, 'yahoo')",
        {stored::timestamp_text(at(d, 1h))});
    auto n = store_bars(*repo, c.incoming);
    ASSERT_TRUE(n.ok()) << c.what << ": " << n.error().fmt();
    EXPECT_EQ(*n, c.incoming.size());
    EXPECT_EQ(stored("AAPL"), c.after) << c.what;
    EXPECT_EQ(stored("MSFT").size(), 1u) << c.what;  // other securities untouched
  }
}

TEST_F(PriceBars, StoringClearsTheUnavailabilityOfItsSecuritiesAndCountsGenerations) {
  add_security("NVDA");
  for (const char* id : {"AAPL", "MSFT", "NVDA"})
    ASSERT_TRUE(mark_quote_unavailable(*repo, core::SecurityId(id)).ok());
  const uint64_t gen = repo->price_generation();
  auto empty = store_bars(*repo, {});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, 0u);
  EXPECT_EQ(repo->price_generation(), gen);
  EXPECT_EQ(load_unavailable_ids(*repo)->size(), 3u);

  const core::Date d = year{2025} / 3 / 3;
  ASSERT_TRUE(store_bars(*repo, std::vector{bar("AAPL", at(d), "1"), bar("MSFT", at(d), "2")}).ok());
  EXPECT_EQ(*load_unavailable_ids(*repo), (std::set<std::string>{"NVDA"}));
  EXPECT_EQ(repo->price_generation(), gen + 1);

  // Through the interface the history queues hold.
  SqlitePriceBarStore store(repo);
  const PriceBarStore& iface = store;
  ASSERT_TRUE(iface.store_bars(std::vector{bar("NVDA", at(d), "3")}).ok());
  EXPECT_EQ(repo->price_generation(), gen + 2);
  EXPECT_TRUE(load_unavailable_ids(*repo)->empty());
  auto none = iface.earliest_bar_ts(core::SecurityId("NONE"));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  ASSERT_TRUE(store_bars(*repo, std::vector{bar("NVDA", at(plus_days(d, -400), 30s), "3")}).ok());
  EXPECT_EQ(*iface.earliest_bar_ts(core::SecurityId("NVDA")), at(plus_days(d, -400), 30s));
}

TEST_F(PriceBars, AFailureInALaterChunkLeavesTheTableAsItWas) {
  const core::Date d0 = year{2022} / 1 / 1;
  std::vector<core::PriceBar> before;
  for (int i = 0; i < 600; ++i) before.push_back(bar("AAPL", at(plus_days(d0, i)), "1"));
  ASSERT_TRUE(store_bars(*repo, before).ok());
  const auto snapshot = stored("AAPL");
  const uint64_t gen = repo->price_generation();

  // Same days at another time (the deletes would remove all 600), the 551st bar naming a
  // security that does not exist: the second insert chunk fails on the foreign key.
  std::vector<core::PriceBar> incoming;
  for (int i = 0; i < 600; ++i) incoming.push_back(bar("AAPL", at(plus_days(d0, i), 12h), "2"));
  incoming[550].security_id = core::SecurityId("GHOST");
  auto r = store_bars(*repo, incoming);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().fmt().find("FOREIGN KEY"), std::string::npos) << r.error().fmt();
  EXPECT_EQ(stored("AAPL"), snapshot);
  EXPECT_EQ(repo->price_generation(), gen);
}

TEST_F(PriceBars, BatchReadGivesTheNewestBarsOfEverySecurityAcrossChunks) {
  // 1,200 ids read in chunks of 500; bars only for a few of them, in different chunks.
  std::vector<core::SecurityId> ids;
  std::vector<core::PriceBar> bars;
  const core::Date d0 = year{2024} / 1 / 1;
  {
    auto cn = conn();
    auto tx = cn->begin();
    ASSERT_TRUE(tx.ok());
    for (int i = 0; i < 1200; ++i) {
      const std::string id = "S" + std::to_string(i);
      ids.emplace_back(id);
      db_testing::exec(
          tx->conn(),
          "INSERT INTO securities (id, name, security_type, currency) VALUES (?, ?, 'stock', 'USD')",
          {id, id});
    }
    ASSERT_TRUE(tx->commit().ok());
  }
  for (int i : {0, 499, 500, 1199})
    for (int day = 0; day < 6; ++day)
      bars.push_back(bar("S" + std::to_string(i), at(plus_days(d0, day)), std::to_string(day).c_str()));
  bars.push_back(bar("S700", at(d0), "7"));
  ASSERT_TRUE(store_bars(*repo, bars).ok());

  auto map = load_price_series(*repo, ids, 4);
  ASSERT_TRUE(map.ok()) << map.error().fmt();
  EXPECT_EQ(map->size(), 5u);
  for (const char* id : {"S0", "S499", "S500", "S1199"}) {
    const auto& series = map->at(core::SecurityId(id));
    ASSERT_EQ(series.size(), 4u) << id;
    EXPECT_EQ(series.ts.front(), at(plus_days(d0, 2)));
    EXPECT_EQ(series.ts.back(), at(plus_days(d0, 5)));
  }
  EXPECT_EQ(map->at(core::SecurityId("S700")).size(), 1u);
  EXPECT_FALSE(map->contains(core::SecurityId("S1")));
  EXPECT_TRUE(load_price_series(*repo, {}, 4)->empty());
}

TEST_F(PriceBars, UndecodableRowsAreSkippedAndCounted) {
  const core::Date d0 = year{2024} / 1 / 1;
  std::vector<core::PriceBar> bars;
  for (int day = 0; day < 5; ++day) bars.push_back(bar("AAPL", at(plus_days(d0, day)), "10"));
  bars.push_back(bar("MSFT", at(d0), "20"));
  ASSERT_TRUE(store_bars(*repo, bars).ok());
  exec("UPDATE prices SET close = 'n/a' WHERE security_id = 'AAPL' AND ts = ?",
       {stored::timestamp_text(at(plus_days(d0, 3)))});
  exec("UPDATE prices SET adjclose = '' WHERE security_id = 'AAPL' AND ts = ?",
       {stored::timestamp_text(at(plus_days(d0, 1)))});

  log::Capture capture;
  auto recent = load_recent_prices(*repo, core::SecurityId("AAPL"), 10);
  ASSERT_TRUE(recent.ok());
  ASSERT_EQ(recent->size(), 3u);
  EXPECT_EQ(recent->front().ts, at(plus_days(d0, 4)));
  auto records = capture.records();
  ASSERT_EQ(capture.count("skipped corrupt price rows"), 1u);
  EXPECT_EQ(records.back().target, "vek_data::repo");
  EXPECT_EQ(records.back().fields, (std::vector<std::pair<std::string, std::string>>{
                                       {"security_id", "AAPL"}, {"skipped", "2"}, {"returned", "3"}}));

  auto map = load_price_series(*repo, std::vector{core::SecurityId("AAPL"), core::SecurityId("MSFT")}, 10);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->at(core::SecurityId("AAPL")).size(), 3u);
  EXPECT_EQ(map->at(core::SecurityId("MSFT")).size(), 1u);
  records = capture.records();
  EXPECT_EQ(records.back().message, "skipped corrupt price rows in batch read");
  EXPECT_EQ(records.back().fields, (std::vector<std::pair<std::string, std::string>>{{"skipped", "2"}}));

  // The decoder names the first value that does not read.
  auto row = rows("SELECT * FROM prices WHERE close = 'n/a'");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_TRUE(price_bar_from_row(row[0]).error().fmt().starts_with("malformed decimal value \"n/a\": "));
  exec("UPDATE prices SET volume = 'many' WHERE security_id = 'MSFT'");
  row = rows("SELECT * FROM prices WHERE security_id = 'MSFT'");
  EXPECT_TRUE(price_bar_from_row(row[0]).error().fmt().starts_with("undecodable prices.volume: "));
}

// The valuation's series read only time, close and adjusted close, each as the bar
// decoder reads it: stored times in any form give the same instants, the same rows are
// skipped, and a row bad only in a column the series does not read is kept.
TEST_F(PriceBars, SeriesReadEveryStoredFormAsTheBarDecoderDoes) {
  struct Row {
    const char* id;
    const char* ts;
    const char* open;
    const char* close;
    const char* adjclose;  // nullptr: NULL
  };
  const Row stored_rows[] = {
      {"AAPL", "2024-01-02T21:00:00+00:00", "1", "10", nullptr},
      {"AAPL", "2024-01-03T21:00:00.250+00:00", "1", "10.50", "10.25"},
      {"AAPL", "2024-01-04T16:00:00-05:00", "1", "11", nullptr},
      {"AAPL", "2024-01-05 21:00:00Z", "1", "12", nullptr},
      {"AAPL", "2024-01-08T21:00:00.123456789+00:00", "1", "12.5000", "12.4"},
      {"AAPL", "2024-01-09T21:00:00+00:00", "1", "-0.000000000000000000000000001", nullptr},
      {"AAPL", "2024-01-10T21:00:00+00:00", "1", "79228162514264337593543950335", nullptr},
      {"AAPL", "yesterday", "1", "13", nullptr},
      {"AAPL", "2024-01-11T21:00:00+00:00", "1", "n/a", nullptr},
      {"AAPL", "2024-01-12T21:00:00+00:00", "1", "13", ""},
      {"AAPL", "2024-01-15T25:00:00+00:00", "1", "13", nullptr},
      {"MSFT", "2024-01-02T21:00:00+00:00", "1", "20", nullptr},
      {"MSFT", "2024-01-03T21:00:00+00:00", "x", "21", nullptr},
  };
  for (const Row& r : stored_rows)
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
        "VALUES (?, ?, ?, '1', '1', ?, ?, 1, 'yahoo')",
        {r.id, r.ts, r.open, r.close, r.adjclose ? sql::Value(r.adjclose) : sql::Value()});
  // A close of another storage class goes the decoder's way and is refused there too.
  exec(
      "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
      "VALUES ('AAPL', '2024-01-16T21:00:00+00:00', '1', '1', '1', X'3133', NULL, 1, 'yahoo')");

  const std::vector<core::SecurityId> ids = {core::SecurityId("AAPL"), core::SecurityId("MSFT")};
  auto series = load_price_series(*repo, ids, 100);
  auto bars = load_recent_prices(*repo, ids[0], 100);
  auto msft_bars = load_recent_prices(*repo, ids[1], 100);
  ASSERT_TRUE(series.ok() && bars.ok() && msft_bars.ok());
  const auto& aapl = series->at(ids[0]);
  EXPECT_EQ(aapl, core::valuation::price_series(*bars));
  ASSERT_EQ(aapl.size(), 7u);
  EXPECT_EQ(aapl.ts[2], core::parse_rfc3339("2024-01-04T21:00:00Z").value());
  EXPECT_EQ(aapl.ts[4], core::parse_rfc3339("2024-01-08T21:00:00.123456789Z").value());
  EXPECT_EQ(aapl.price[1].to_string(), "10.25");
  EXPECT_EQ(aapl.close_at(1).to_string(), "10.50");
  EXPECT_EQ(aapl.close_at(4).to_string(), "12.5000");
  EXPECT_EQ(aapl.price[5].to_string(), "-0.000000000000000000000000001");
  EXPECT_EQ(aapl.price[6].to_string(), "79228162514264337593543950335");
  EXPECT_EQ(msft_bars->size(), 1u);
  EXPECT_EQ(series->at(ids[1]).size(), 2u) << "an unreadable open is not the valuation's";
  // The newest that read, as many as asked.
  auto newest = load_price_series(*repo, ids, 3);
  ASSERT_TRUE(newest.ok());
  const core::TimeColumn& newest_ts = newest->at(ids[0]).ts;
  EXPECT_EQ(std::vector(newest_ts.begin(), newest_ts.end()), std::vector(aapl.ts.end() - 3, aapl.ts.end()));
}

// The newest bars read in place are the bars the decoder reads by name from the same rows,
// every column, in every stored form; rows it refuses are left out and not counted
// against the limit.
TEST_F(PriceBars, RecentPricesAreTheStoredBarsAsTheDecoderReadsThem) {
  struct Row {
    const char* ts;
    const char* open;
    const char* close;
    const char* adjclose;  // nullptr: NULL
    sql::Value volume;
  };
  const Row stored_rows[] = {
      {"2024-01-02T21:00:00+00:00", "1.5", "10", nullptr, sql::Value(int64_t{1200})},
      {"2024-01-03T21:00:00.250+00:00", "1", "10.50", "10.25", sql::Value(int64_t{0})},
      {"2024-01-04T16:00:00-05:00", "2", "11", nullptr, sql::Value(int64_t{9007199254740993})},
      {"2024-01-05 21:00:00Z", "1", "12", nullptr, sql::Value(int64_t{-3})},
      {"2024-01-08T21:00:00.123456789+00:00", "1", "12.5000", "12.4", sql::Value(int64_t{7})},
      {"2024-01-09T21:00:00+00:00", "x", "13", nullptr, sql::Value(int64_t{1})},
      {"2024-01-10T21:00:00+00:00", "1", "13", nullptr, sql::Value("many")},
      {"2024-01-11T21:00:00+00:00", "1", "n/a", nullptr, sql::Value(int64_t{1})},
      {"yesterday", "1", "13", nullptr, sql::Value(int64_t{1})},
      {"2024-01-12T21:00:00+00:00", "1", "14", "", sql::Value(int64_t{1})},
      {"2024-01-15T21:00:00+00:00", "1", "15", nullptr, sql::Value(int64_t{2})},
  };
  for (const Row& r : stored_rows)
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
        "VALUES ('AAPL', ?, ?, '3', '0.5', ?, ?, ?, 'yahoo')",
        {r.ts, r.open, r.close, r.adjclose ? sql::Value(r.adjclose) : sql::Value(), r.volume});
  exec(
      "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
      "VALUES ('MSFT', '2024-01-15T21:00:00+00:00', '1', '1', '1', '20', NULL, 1, 'snapshot')");

  std::vector<core::PriceBar> decoded;
  for (const auto& row : rows("SELECT * FROM prices WHERE security_id = 'AAPL' ORDER BY ts DESC"))
    if (auto bar = price_bar_from_row(row)) decoded.push_back(std::move(*bar));
  ASSERT_EQ(decoded.size(), 6u) << "the fixture's bad rows";
  for (uint32_t limit : {1u, 4u, 6u, 100u}) {
    auto recent = load_recent_prices(*repo, core::SecurityId("AAPL"), limit);
    ASSERT_TRUE(recent.ok()) << recent.error().fmt();
    const size_t n = std::min<size_t>(limit, decoded.size());
    EXPECT_EQ(*recent, std::vector(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(n)))
        << limit;
  }
  EXPECT_TRUE(load_recent_prices(*repo, core::SecurityId("AAPL"), 0)->empty());
  EXPECT_TRUE(load_recent_prices(*repo, core::SecurityId("NONE"), 10)->empty());
  auto msft = load_recent_prices(*repo, core::SecurityId("MSFT"), 10);
  ASSERT_TRUE(msft.ok());
  ASSERT_EQ(msft->size(), 1u);
  EXPECT_EQ(msft->front().security_id, core::SecurityId("MSFT"));
  EXPECT_EQ(msft->front().source, "snapshot");
  EXPECT_FALSE(msft->front().adjclose);
}

// Many securities at once are read in one pass over the table: each gets what it gets
// read alone, whatever order its rows were stored in, and one with a row in another form,
// a bad row or two texts of one instant is read alone, so the same rows are skipped.
TEST_F(PriceBars, ManySecuritiesAtOnceGetWhatEachGetsAlone) {
  std::vector<core::SecurityId> ids;
  for (int i = 0; i < 70; ++i) {
    const std::string id = "S" + std::to_string(i);
    add_security(id);
    ids.emplace_back(id);
  }
  const auto insert = [&](const std::string& id, const std::string& ts, const std::string& close,
                          const sql::Value& adj = sql::Value()) {
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
        "VALUES (?, ?, '1', '1', '1', ?, ?, 1, 'yahoo')",
        {id, ts, close, adj});
  };
  // Every security but the last: newest day first, so the table holds them out of order.
  for (int day : {5, 3, 4, 1, 2})
    for (int i = 0; i < 69; ++i)
      insert("S" + std::to_string(i), "2024-01-0" + std::to_string(day) + "T21:00:00+00:00",
             std::to_string(10 * i + day),
             i % 7 == 0 ? sql::Value(std::to_string(10 * i + day) + ".5") : sql::Value());
  insert("S1", "2024-01-08T16:00:00-05:00", "99");
  insert("S2", "2024-01-08T21:00:00+00:00", "n/a");
  insert("S3", "2024-01-08T21:00:00.1+00:00", "7");
  insert("S3", "2024-01-08T21:00:00.10+00:00", "8");
  insert("S4", "2023-12-29T21:00:00+00:00", "1", sql::Value("2"));  // the oldest, its close not its price
  insert("S5", "2024-01-08T21:00:00.250+00:00", "1.000");

  // Read in one pass, and in pieces of the stored order joined again: pieces of two rows
  // cut between every pair of neighbours, S3's two texts of one instant among them.
  struct Split {
    int64_t rows, most;
  };
  for (const Split split : {Split{0, 0}, Split{40, 4}, Split{2, 175}}) {
    pin_series_pieces(split.rows, split.most);
    for (uint32_t limit : {2u, 100u}) {
      log::Capture capture;
      auto together = load_price_series(*repo, ids, limit);
      ASSERT_TRUE(together.ok()) << together.error().fmt();
      ASSERT_EQ(capture.count("skipped corrupt price rows in batch read"), 1u);
      EXPECT_EQ(capture.records().back().fields,
                (std::vector<std::pair<std::string, std::string>>{{"skipped", "1"}}));
      EXPECT_FALSE(together->contains(ids[69]));
      EXPECT_EQ(together->size(), 69u);
      for (const auto& id : ids) {
        auto alone = load_price_series(*repo, std::vector{id}, limit);
        ASSERT_TRUE(alone.ok());
        if (!alone->contains(id)) continue;
        EXPECT_EQ(together->at(id), alone->at(id))
            << id.str() << " limit " << limit << " pieces of " << split.rows << " rows";
      }
    }
    // A few, those with the odd rows among them, whose newest hundred may be as many rows as
    // the table holds: read in one pass too, each as alone.
    const std::vector<core::SecurityId> few(ids.begin(), ids.begin() + 6);
    log::Capture capture;
    auto together = load_price_series(*repo, few, 100);
    ASSERT_TRUE(together.ok()) << together.error().fmt();
    ASSERT_EQ(capture.count("skipped corrupt price rows in batch read"), 1u);
    for (const auto& id : few) {
      auto alone = load_price_series(*repo, std::vector{id}, 100);
      ASSERT_TRUE(alone.ok());
      ASSERT_EQ(together->contains(id), alone->contains(id)) << id.str();
      if (alone->contains(id)) {
        EXPECT_EQ(together->at(id), alone->at(id)) << id.str() << " pieces of " << split.rows << " rows";
      }
    }
  }
  // With every other connection lent, the pieces follow on the reader's own connection
  // instead of waiting for one another read may be holding.
  {
    pin_series_pieces(0, 0);
    auto whole = load_price_series(*repo, ids, 100);
    ASSERT_TRUE(whole.ok());
    pin_series_pieces(40, 4);
    std::vector<sql::PooledConnection> lent;
    for (;;) {
      auto c = repo->pool().try_acquire();
      ASSERT_TRUE(c.ok());
      if (!*c) break;
      lent.push_back(std::move(**c));
    }
    ASSERT_FALSE(lent.empty());
    lent.pop_back();  // the read's own
    auto pieces = load_price_series(*repo, ids, 100);
    ASSERT_TRUE(pieces.ok()) << pieces.error().fmt();
    EXPECT_EQ(*pieces, *whole);

    // A connection given back while the pass goes takes its share of the pieces left: the
    // first piece's question (asked by the reader) gives the others back, and the reader's
    // later ones wait until a helper asks too.
    pin_series_pieces(2, 175);
    std::mutex mu;
    std::condition_variable helped;
    std::set<std::thread::id> readers;
    const auto reader = std::this_thread::get_id();
    bool waited = false;
    const StopRead stop = [&] {
      std::unique_lock lock(mu);
      readers.insert(std::this_thread::get_id());
      helped.notify_all();
      if (!lent.empty()) {
        lent.clear();
        return false;
      }
      if (std::this_thread::get_id() == reader && !waited) {
        waited = true;
        helped.wait_for(lock, std::chrono::seconds(10), [&] { return readers.size() > 1; });
      }
      return false;
    };
    auto shared = load_price_series(*repo, ids, 100, stop);
    ASSERT_TRUE(shared.ok()) << shared.error().fmt();
    EXPECT_EQ(*shared, *whole);
    EXPECT_GT(readers.size(), 1u) << "no helper took a piece on the connection given back";

    // A read that waits for a connection while the pass goes gets a helper's at the helper's
    // next piece, not once every bar is read; the pieces left follow, the bars the same.
    for (;;) {
      auto c = repo->pool().try_acquire();
      ASSERT_TRUE(c.ok());
      if (!*c) break;
      lent.push_back(std::move(**c));
    }
    ASSERT_GE(lent.size(), 2u);
    lent.pop_back();  // the read's own
    lent.pop_back();  // a helper's
    std::atomic<bool> served{false};
    bool served_during = false, asked = false;
    std::thread waiter;
    const StopRead give_way = [&] {
      std::unique_lock lock(mu);
      if (std::this_thread::get_id() != reader && !waiter.joinable()) {
        waiter = std::thread([&] { served = repo->pool().acquire().ok(); });
        while (repo->pool().waiting_callers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        helped.notify_all();
      }
      // On one core the reader could read every piece before the helper runs: it lets the
      // helper take one first.
      if (std::this_thread::get_id() == reader && !asked)
        helped.wait_for(lock, std::chrono::seconds(10), [&] { return waiter.joinable(); });
      if (std::this_thread::get_id() == reader && waiter.joinable() && !asked) {
        asked = true;
        // Waited for without the lock: the helper asks again within its piece.
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!served && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        served_during = served;
      }
      return false;
    };
    auto gave_way = load_price_series(*repo, ids, 100, give_way);
    if (waiter.joinable()) waiter.join();
    ASSERT_TRUE(gave_way.ok()) << gave_way.error().fmt();
    EXPECT_EQ(*gave_way, *whole);
    EXPECT_TRUE(served_during) << "the waiting read got no connection before the pass ended";
    lent.clear();
  }
  pin_series_pieces(0, 0);
  auto two = load_price_series(*repo, ids, 2);
  EXPECT_TRUE(two->at(ids[4]).close.empty()) << "the differing close is older than the two kept";
  EXPECT_EQ(two->at(ids[5]).close_at(1).to_string(), "1.000");
  EXPECT_EQ(two->at(ids[7]).price[1].to_string(), "75.5");
}

// A read told to stop ends where it is asked (between securities, at each piece of a scan,
// every few thousand rows in one) with its own error, and the read cache keeps nothing of it.
TEST_F(PriceBars, AReadToldToStopEndsEarlyAndKeepsNothing) {
  const auto insert = [&](const std::string& id, int day) {
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
        "VALUES (?, ?, '1', '1', '1', '5', NULL, 1, 'yahoo')",
        {id, "2024-01-0" + std::to_string(day) + "T21:00:00+00:00"});
  };
  std::vector<core::SecurityId> few, many;
  for (int i = 0; i < 70; ++i) {
    const std::string id = "S" + std::to_string(i);
    add_security(id);
    (i < 5 ? few : many).emplace_back(id);
    for (int day = 1; day <= 3; ++day) insert(id, day);
  }
  std::atomic<int> asked{0};
  // Says stop from its `at`-th question on.
  const auto stop_at = [&](int at) -> StopRead { return [&asked, at] { return ++asked >= at; }; };

  // One security at a time, their newest two rows far fewer than the table holds: the third
  // question ends it, two read and three never asked for.
  auto stopped = load_price_series(*repo, few, 2, stop_at(3));
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), read_stopped());
  EXPECT_EQ(asked.load(), 3);
  // The same few when their newest rows may be as many as the table holds: one pass, asked
  // once at its start.
  asked = 0;
  auto passed = load_price_series(*repo, few, 100, stop_at(3));
  ASSERT_TRUE(passed.ok()) << passed.error().fmt();
  EXPECT_EQ(asked.load(), 1);
  EXPECT_EQ(passed->size(), few.size());

  // A scan in four pieces asks at each piece's start: stopped at once, no piece reads on.
  pin_series_pieces(40, 4);
  asked = 0;
  stopped = load_price_series(*repo, many, 100, stop_at(1));
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), read_stopped());
  EXPECT_LE(asked.load(), 4);
  pin_series_pieces(0, 0);

  // The cache keeps nothing of a stopped read: the next one reads whole, as without a stop.
  auto& cache = repo->read_cache();
  const uint64_t before = cache.reads().series;
  asked = 0;
  EXPECT_FALSE(cache.price_series(*repo, many, 100, stop_at(1)).ok());
  EXPECT_EQ(cache.reads().series, before);
  auto whole = cache.price_series(*repo, many, 100, stop_at(1'000'000));
  ASSERT_TRUE(whole.ok()) << whole.error().fmt();
  EXPECT_EQ(cache.reads().series, before + 1);
  EXPECT_EQ(**whole, *load_price_series(*repo, many, 100));
  EXPECT_EQ((*whole)->size(), many.size());
}

TEST_F(PriceBars, EarliestBarTimeFailsOnAStoredTimeThatDoesNotRead) {
  exec(
      "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
      "VALUES ('AAPL', '2024-01-01', '1', '1', '1', '1', 1, 'yahoo')");
  auto r = earliest_bar_ts(*repo, core::SecurityId("AAPL"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().fmt().starts_with("malformed datetime value \"2024-01-01\": ")) << r.error().fmt();
}

// ------------------------------------------------------------------ exchange rates

struct FxRatesStore : PortfolioFixture {};

TEST_F(FxRatesStore, RatesComeGroupedByCurrencyInDateOrder) {
  EXPECT_TRUE(load_fx_rates_since(*repo, std::nullopt)->empty());
  exec(
      "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES "
      "('EUR', '2025-01-03', '1.03', '2025-01-03T18:00:00+00:00'), "
      "('CAD', '2025-01-02', '0.70', '2025-01-02T18:00:00+00:00'), "
      "('EUR', '2025-01-02', '1.04', '2025-01-02T18:00:00+00:00'), "
      "('CAD', '2025-01-03', '0.69', '2025-01-03T18:00:00+00:00')");
  auto all = load_fx_rates_since(*repo, std::nullopt);
  ASSERT_TRUE(all.ok()) << all.error().fmt();
  std::vector<std::string> got;
  for (const auto& r : *all)
    got.push_back(std::string(code(r.currency)) + " " + core::format_date(r.date) + " " +
                  r.usd_per_unit.to_string());
  EXPECT_EQ(got, (std::vector<std::string>{"CAD 2025-01-02 0.70", "CAD 2025-01-03 0.69",
                                           "EUR 2025-01-02 1.04", "EUR 2025-01-03 1.03"}));
  EXPECT_EQ(all->front().fetched_at, at(year{2025} / 1 / 2, 18h));

  auto since = load_fx_rates_since(*repo, year{2025} / 1 / 3);
  ASSERT_TRUE(since.ok());
  ASSERT_EQ(since->size(), 2u);  // the day itself is included
  EXPECT_EQ(since->front().currency, Currency::CAD);

  // The rows feed the rates table as they come.
  const auto rates = core::FxRates::from_rows(*all);
  EXPECT_EQ(rates.usd_per_unit(Currency::EUR), dec("1.03"));
}

TEST_F(FxRatesStore, OneUndecodableRateFailsTheLoad) {
  struct Case {
    const char* date;
    const char* rate;
    const char* fetched;
    const char* message_start;
  };
  const Case cases[] = {
      {"2025-01-02", "1.0x", "2025-01-02T18:00:00+00:00", "malformed decimal value \"1.0x\": "},
      {"2025-01-32", "1.0", "2025-01-02T18:00:00+00:00", "malformed date value \"2025-01-32\": "},
      {"2025-01-02", "1.0", "today", "malformed datetime value \"today\": "},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM fx_rates");
    exec(
        "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES "
        "('CAD', '2025-01-01', '0.7', '2025-01-02T18:00:00+00:00'), ('EUR', ?, ?, ?)",
        {c.date, c.rate, c.fetched});
    auto r = load_fx_rates_since(*repo, std::nullopt);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().fmt().starts_with(c.message_start)) << r.error().fmt();
  }
}

}  // namespace
}  // namespace vek::data::repo
