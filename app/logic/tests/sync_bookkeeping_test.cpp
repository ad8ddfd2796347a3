// The brokerage bookkeeping read back from a migrated temporary database: the attempt
// record, the linked positions their ledger disagrees with, and the per-account sync rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/tests/temp_dir.h"
#include "data/db/db.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/settings.h"
#include "data/repo/transactions.h"

namespace vek::app::snaptrade_flow {
namespace {

using core::Currency;

// Each test gets its own database in its own temporary directory, so no row outlives a test. The
// helpers check with ASSERT, which returns from the helper alone: after a failed helper the test
// body runs on, and later expectations may fail as well.
class SyncBookkeeping : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pool = data::db::open(dir.path() / "vek.db", data::sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<data::SqliteRepository>(*pool);
    // Clears these tables after opening, so that a test meets no accounts, securities or settings
    // but its own; the empty results expected at the start of two tests rest on this.
    exec("DELETE FROM accounts; DELETE FROM securities; DELETE FROM settings;");
  }
  void exec(const std::string& sql) {
    auto conn = repo->connection();
    ASSERT_TRUE(conn.ok());
    auto r = (*conn)->execute_batch(sql);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message;
  }
  void set(const std::string& key, const std::string& value) {
    ASSERT_TRUE(data::repo::set_setting(*repo, key, value).ok());
  }
  void account(const std::string& id, const std::string& display_name) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = "Broker";
    a.account_type = core::AccountType::Brokerage;
    a.linked_via = core::LinkSource::SnapTrade;
    a.source = "snaptrade";
    a.display_name = display_name;
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(data::repo::upsert_account(*repo, **c, a).ok());
  }
  void security(const std::string& id, const std::string& ticker) {
    exec("INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('" + id + "', '" +
         ticker + "', 'x', 'stock', 'USD')");
  }
  // The id is derived from account and security, so a second call for the same pair names the same
  // holding. The quantity is parsed from text and keeps its scale: "10.00" is later printed as
  // 10.00, not 10.
  void holding(const std::string& account, const std::string& security, const char* quantity,
               const std::string& source = "snaptrade") {
    core::Holding h;
    h.id = core::holding_id(core::AccountId(account), core::SecurityId(security));
    h.account_id = core::AccountId(account);
    h.security_id = core::SecurityId(security);
    h.quantity = core::dec(quantity);
    h.cost_basis = core::Money{core::dec("1"), Currency::USD};
    h.source = source;
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(data::repo::upsert_holding_on(**c, h).ok());
  }
  // With a price of 1 the amount equals the quantity, so a test gives one number. A quantity of 0
  // leaves the ledger's sum as it was but still adds a dated row.
  void bought(const std::string& id, const std::string& account, const std::string& security,
              const char* quantity, const std::string& day = "2026-01-05",
              const std::string& source = "snaptrade") {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId(security);
    t.kind = core::TransactionKind::Buy;
    t.quantity = core::dec(quantity);
    t.price = core::Money{core::dec("1"), Currency::USD};
    t.amount = core::Money{core::dec(quantity), Currency::USD};
    t.trade_date = core::parse_date(day).value();
    t.source = source;
    ASSERT_TRUE(data::repo::upsert_transaction(*repo, t).ok());
  }
  // The through text goes into the SQL as it stands, so a date brings its own quotes,
  // "'2026-03-04'", while "NULL" stores no date.
  void synced(const std::string& account, const std::string& through) {
    exec(
        "INSERT INTO snaptrade_account_sync (account_id, transactions_last_successful_sync, updated_at) "
        "VALUES "
        "('" +
        account + "', " + through + ", '2026-03-01T00:00:00+00:00')");
  }
  // Flattens each mismatch to account, security, held and ledger quantity, and keeps the order
  // returned, so the tests pin that order too.
  std::vector<std::string> mismatches() {
    std::vector<std::string> out;
    for (const auto& m : find_position_mismatches(*repo, Currency::USD))
      out.push_back(m.account_id.str() + " " + m.security_id.str() + " " + m.holding_quantity.to_string() +
                    " " + m.ledger_quantity.to_string());
    return out;
  }

  // Declared before repo and so destroyed after it: the directory outlives this handle to the
  // database inside it.
  testing::TempDir dir;
  std::shared_ptr<data::SqliteRepository> repo;
};

// One leading plus and leading zeros are accepted; a minus, a space, a fraction or an exponent
// makes the whole text read as 0. 4294967295 is the largest 32-bit value, so 4294967296 gives 0,
// as does a number too long for 64 bits.
TEST(SyncAttemptStreak, OnlyAPlainUnsigned32BitCountReads) {
  const std::vector<std::pair<std::string, uint32_t>> cases = {
      {"7", 7},          {"+5", 5},
      {"0005", 5},       {"4294967295", 4294967295u},
      {"4294967296", 0}, {"-1", 0},
      {"", 0},           {"+", 0},
      {" 5", 0},         {"5 ", 0},
      {"2.5", 0},        {"++5", 0},
      {"1e3", 0},        {"99999999999999999999999", 0},
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(parse_failure_streak(text), n) << '"' << text << '"';
}

TEST_F(SyncBookkeeping, TheAttemptRecordNeedsItsTimeAndReadsTheRestLeniently) {
  set("sync.snaptrade_failure_streak", "3");
  set("sync.snaptrade_last_error", "timed out");
  EXPECT_EQ(load_sync_attempt(*repo), std::nullopt) << "a streak without an attempt time is no record";

  set("sync.snaptrade_last_attempt_at", "2026-03-05T09:14:00+00:00");
  set("sync.snaptrade_last_attempt_scheduled", "true");
  EXPECT_EQ(load_sync_attempt(*repo),
            (state::BrokerageSyncAttempt{"2026-03-05T09:14:00+00:00", false, std::string("timed out"), 3}));

  set("sync.snaptrade_last_attempt_scheduled", "1");
  set("sync.snaptrade_failure_streak", "2.5");
  exec("DELETE FROM settings WHERE key = 'sync.snaptrade_last_error'");
  // A streak that cannot be read becomes 0 and a missing error becomes nullopt, yet the record
  // stands because the attempt time is there.
  EXPECT_EQ(load_sync_attempt(*repo),
            (state::BrokerageSyncAttempt{"2026-03-05T09:14:00+00:00", true, std::nullopt, 0}));

  exec("DROP TABLE settings");
  EXPECT_EQ(load_sync_attempt(*repo), std::nullopt) << "an unreadable store is no record either";
}

TEST_F(SyncBookkeeping, LinkedPositionsAreComparedByValueAndCashIsNeverReported) {
  EXPECT_TRUE(mismatches().empty());
  account("acc-1", "One");
  account("acc-2", "Two");
  for (const char* s : {"VTI", "BND", "AAPL", "snaptrade-cash-EUR"}) security(s, s);
  holding("acc-1", "VTI", "10.00");
  bought("t-1", "acc-1", "VTI", "10");
  holding("acc-1", "BND", "5");
  bought("t-2", "acc-1", "BND", "3");
  holding("acc-1", "AAPL", "2");  // no transactions at all
  holding("acc-1", "snaptrade-cash-EUR", "50");
  holding("acc-2", "VTI", "1", "manual");  // not the broker's
  // VTI is held as 10.00 against 10 bought, which is equal by value. AAPL has no ledger rows, and
  // that counts as 0, not as unknown.
  EXPECT_EQ(mismatches(), (std::vector<std::string>{"acc-1 BND 5 3", "acc-1 AAPL 2 0"}));

  // An account whose transactions cannot be read derives nothing.
  exec("UPDATE transactions SET amount = 'garbled' WHERE id = 't-1'");
  // One bad amount drops the whole account's ledger, not just its own row: BND falls from 3 to 0,
  // and VTI, which agreed before, is now reported.
  EXPECT_EQ(mismatches(), (std::vector<std::string>{"acc-1 VTI 10.00 0", "acc-1 BND 5 0", "acc-1 AAPL 2 0"}));
}

TEST_F(SyncBookkeeping, SummariesCoverSyncedAccountsOnlySortedByName) {
  EXPECT_TRUE(load_account_sync_summaries(*repo, Currency::USD).empty());
  account("acc-z", "Zeta");
  account("acc-a", "Alpha");
  account("acc-n", "Nosync");
  account("acc-b", "Alpha");
  security("VTI", "VTI");
  security("VTI-2", "VTI");  // shares the label
  // A ticker of spaces is no label, so the summary shows the security's id instead.
  security("BLANK", "   ");
  security("ZZZ", "ZZZ");
  for (const char* s : {"ZZZ", "VTI", "VTI-2", "BLANK"}) holding("acc-z", s, "1");
  holding("acc-n", "VTI", "4");  // mismatched, but never synced: no summary
  bought("s-1", "acc-z", "ZZZ", "1", "2026-02-01");
  // The 1 and 0 bought add up to the 1 held, so ZZZ is no mismatch, while this later row moves the
  // last transaction date to 2026-02-20.
  bought("s-2", "acc-z", "ZZZ", "0", "2026-02-20");
  bought("f-1", "acc-z", "ZZZ", "0", "2026-03-01", "upload");  // not a brokerage row
  synced("acc-z", "'2026-03-04'");
  // A sync row without a date still earns a summary, with both of its dates empty.
  synced("acc-a", "NULL");
  synced("acc-b", "'2026-01-01'");

  const auto rows = load_account_sync_summaries(*repo, Currency::USD);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (state::TransactionSyncRow{"Alpha", {}, std::nullopt, std::nullopt}));
  EXPECT_EQ(rows[1], (state::TransactionSyncRow{"Alpha (2)", {}, std::string("2026-01-01"), std::nullopt}))
      << "alike accounts are told apart as the pickers tell them";
  // The labels come sorted and are not merged: VTI and VTI-2 each add a "VTI".
  EXPECT_EQ(rows[2],
            (state::TransactionSyncRow{
                "Zeta", {"BLANK", "VTI", "VTI"}, std::string("2026-03-04"), std::string("2026-02-20")}));
}

}  // namespace
}  // namespace vek::app::snaptrade_flow
