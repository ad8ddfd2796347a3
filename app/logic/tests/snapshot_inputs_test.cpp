/*
 * Checks how the snapshot loader gathers its inputs from a test store. Rows go in as raw SQL
 * through the fixture, then one load call returns a struct in which each input carries its own
 * success or error, and or_empty turns a failed input into an empty one. The tests cover a store
 * without rows, an optional bar reader fed with the listed securities, reads that fail or skip
 * rows without spoiling their neighbours, and the order and limit of recent transactions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/services/workers/snapshot/inputs.h"
#include "data/history/return_series.h"
#include "data/repo/prices.h"
#include "data/repo/transactions.h"
#include "data/tests/store_fixture.h"
#include "log/log.h"

namespace vek::app::services::snapshot {
namespace {

// The helpers write SQL directly, so a test can store values that do not decode, such as a trade
// date of "not a date". Transactions are tied to account acc and security VTI, which the tests
// using them add first.
struct SnapshotInputsTest : data::store_testing::StoreFixture {
  void transaction(const std::string& id, const std::string& date, const std::string& kind = "buy") {
    exec(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "source) "
        "VALUES (?, 'acc', 'VTI', ?, '1', '{\"amount\":\"10\",\"currency\":\"USD\"}', "
        "'{\"amount\":\"-10\",\"currency\":\"USD\"}', ?, 'manual')",
        {id, kind, date});
  }
  void bar(const std::string& security, const std::string& ts) {
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
        "VALUES (?, ?, '1', '1', '1', '1', 0, 'yahoo')",
        {security, ts});
  }
};

TEST_F(SnapshotInputsTest, AnEmptyDatabaseGivesEmptyInputs) {
  exec("DELETE FROM accounts");
  exec("DELETE FROM securities");
  SnapshotInputs in = load_snapshot_inputs(*repo, "SPY", data::history::kBarsPerSecurity);
  EXPECT_TRUE(or_empty(std::move(in.accounts)).empty());
  EXPECT_TRUE(or_empty(std::move(in.holdings)).empty());
  EXPECT_TRUE(or_empty(std::move(in.securities)).empty());
  EXPECT_TRUE(or_empty(std::move(in.quotes)).empty());
  EXPECT_TRUE(or_empty(std::move(in.transactions))->empty());
  EXPECT_TRUE(or_empty(std::move(in.sector_profiles)).empty());
  // or_empty also gives an empty value for a failed read, so ok() is asserted separately here: a
  // benchmark with no stored series is a successful, empty result.
  ASSERT_TRUE(in.benchmark_bars.ok()) << in.benchmark_bars.error().fmt();
  EXPECT_TRUE(in.benchmark_bars->empty());
  EXPECT_TRUE(in.tag_memberships.ok());
  EXPECT_TRUE(in.notes.ok());
  EXPECT_TRUE(in.note_provenance.ok());
  EXPECT_TRUE(in.fx_rates.ok());
  EXPECT_TRUE(in.holding_snapshots.ok());
}

// The bars are read beside the other reads, once, for the securities those reads list.
TEST_F(SnapshotInputsTest, TheBarsAreReadOnceForTheSecuritiesListed) {
  add_security("VTI", "VTI");
  add_security("VXUS", "VXUS");
  bar("VTI", "2025-01-02T00:00:00+00:00");
  int reads = 0;
  std::vector<std::string> asked;
  SnapshotInputs in = load_snapshot_inputs(
      *repo, "SPY", data::history::kBarsPerSecurity, [&](std::span<const core::Security> listed) {
        // The counter and the list are captured by reference and checked after the load returns,
        // so the reader must have finished by then.
        ++reads;
        for (const core::Security& s : listed) asked.push_back(s.id.str());
        std::vector<core::SecurityId> ids;
        for (const core::Security& s : listed) ids.push_back(s.id);
        auto read = data::repo::load_price_series(*repo, ids, data::history::kBarsPerSecurity);
        return std::make_shared<const core::valuation::SeriesMap>(read ? std::move(*read)
                                                                       : core::valuation::SeriesMap{});
      });
  EXPECT_EQ(reads, 1);
  std::vector<std::string> listed;
  for (const core::Security& s : or_empty(std::move(in.securities))) listed.push_back(s.id.str());
  EXPECT_EQ(asked, listed) << "the securities the inputs list, in their order";
  EXPECT_NE(std::find(listed.begin(), listed.end(), "VXUS"), listed.end());
  ASSERT_TRUE(in.bars);
  // VXUS is listed but has no stored bar, so it gets no entry in the map; VTI's single bar is the
  // whole result.
  ASSERT_EQ(in.bars->size(), 1u);
  EXPECT_EQ(in.bars->at(core::SecurityId("VTI")).size(), 1u);
  EXPECT_FALSE(load_snapshot_inputs(*repo, "SPY", data::history::kBarsPerSecurity).bars)
      << "no reader, no bars";
}

TEST_F(SnapshotInputsTest, EachReadFailsOnItsOwn) {
  add_account("acc");
  add_security("VTI", "VTI");
  add_security("VXUS", "VXUS");
  add_security("__BENCHMARK_SPY__", "SPY");
  // The two bars below are stored under this mixed-case id, so the security has to carry it before
  // the load looks for the benchmark.
  exec("UPDATE securities SET id = '__benchmark_SPY__' WHERE id = '__BENCHMARK_SPY__'");
  bar("__benchmark_SPY__", "2025-01-02T00:00:00+00:00");
  bar("__benchmark_SPY__", "2025-01-03T00:00:00+00:00");
  transaction("t1", "2025-01-02");
  // t3 goes in before t2 on the same date, so the expected order t3, t2, t1 shows that ties are
  // broken by descending id, not by latest insertion.
  transaction("t3", "2025-01-03");
  transaction("t2", "2025-01-03");
  // The two payloads differ only in the trailing " x", which makes VTI's invalid JSON while VXUS's
  // still parses.
  exec(
      "INSERT INTO sector_profiles (security_id, fetched_at, coverage, payload_json) VALUES "
      "('VTI', '2025-01-01T00:00:00+00:00', 'unknown', '{\"entries\":[],\"coverage\":\"Unknown\"} x'), "
      "('VXUS', '2025-01-01T00:00:00+00:00', 'unknown', '{\"entries\":[],\"coverage\":\"Unknown\"}')");
  // This placeholder row has an empty timestamp; it must be left out of the quotes without failing
  // their read.
  exec(
      "INSERT INTO quotes_live (security_id, ts, last, day_change, source) VALUES "
      "('VTI', '', '1', '0', 'placeholder')");

  // The capture has to exist before the load, or the warning counted below would be missed.
  log::Capture capture;
  // A lower-case, padded benchmark setting still finds the stored series.
  SnapshotInputs in = load_snapshot_inputs(*repo, " spy ", data::history::kBarsPerSecurity);
  ASSERT_TRUE(in.benchmark_bars.ok());
  EXPECT_EQ(in.benchmark_bars->size(), 2u);
  ASSERT_TRUE(in.transactions.ok()) << in.transactions.error().fmt();
  std::vector<std::string> ids;
  for (const auto& t : **in.transactions) ids.push_back(t.id.str());
  EXPECT_EQ(ids, (std::vector<std::string>{"t3", "t2", "t1"}));
  // The corrupt profile is skipped with one warning naming its security.
  ASSERT_TRUE(in.sector_profiles.ok());
  EXPECT_EQ(in.sector_profiles->size(), 1u);
  EXPECT_TRUE(in.sector_profiles->contains("VXUS"));
  auto records = capture.records();
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const log::Record& r) {
                            return r.message.starts_with("sector profile parse: ") && r.fields.size() == 1 &&
                                   r.fields[0] == std::pair<std::string, std::string>{"security", "VTI"};
                          }),
            1);
  ASSERT_TRUE(in.quotes.ok());
  EXPECT_TRUE(in.quotes->empty());

  // One transaction row that does not decode empties that input alone.
  transaction("t4", "not a date");
  in = load_snapshot_inputs(*repo, "SPY", data::history::kBarsPerSecurity);
  // The three good rows are lost with t4: the read fails as a whole instead of returning a partial
  // list.
  EXPECT_FALSE(in.transactions.ok());
  EXPECT_TRUE(or_empty(std::move(in.transactions))->empty());
  EXPECT_TRUE(in.accounts.ok());
  // The count is VTI, VXUS and the benchmark's own row.
  EXPECT_EQ(in.securities->size(), 3u);
}

TEST_F(SnapshotInputsTest, RecentTransactionsKeepTheNewestUpToTheLimit) {
  add_account("acc");
  add_security("VTI", "VTI");
  transaction("a", "2025-01-01");
  transaction("c", "2025-01-02");
  transaction("b", "2025-01-02");
  // Of a, c and b, the limit of 2 drops a, the oldest; c precedes b on their shared date by
  // descending id.
  auto two = data::repo::list_recent_transactions(*repo, 2);
  ASSERT_TRUE(two.ok());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].id.str(), "c");
  EXPECT_EQ((*two)[1].id.str(), "b");
  // This limit does not fit a signed 64-bit integer, yet it must act as no limit and return all
  // three rows.
  auto all = data::repo::list_recent_transactions(*repo, UINT64_MAX);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->size(), 3u);
}

}  // namespace
}  // namespace vek::app::services::snapshot
