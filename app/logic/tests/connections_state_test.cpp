// The accounts list read from a migrated temporary database: one row per stored account with
// its counts, its newest dated positions and the shared last-sync label.
#include <gtest/gtest.h>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/display/display_text.h"

namespace vek::app::snaptrade_flow {
namespace {

using std::chrono::year;

// Gives each test an accounts table holding only its own rows, with helpers that insert an
// account, a transaction or a snapshot by raw SQL. Transactions and snapshots name an account by
// id, so the tests insert the account first.
class ConnectionsState : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    exec("DELETE FROM accounts; DELETE FROM securities; DELETE FROM snaptrade_connections;");
    // The one security that transaction() and snapshot() refer to, so it has to be back in place
    // after the delete above.
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('VTI', 'VTI', 'VTI', "
        "'stock', 'USD')");
  }
  // The values are pasted into the statement unescaped: nine of them in the column order below,
  // with text in single quotes and NULL bare.
  void account(const std::string& values) {
    exec(
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking, nickname, "
        "display_name, color) VALUES (" +
        values + ")");
  }
  void transaction(const std::string& id, const std::string& account) {
    exec(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "source) VALUES ('" +
        id + "', '" + account +
        "', 'VTI', 'buy', '1', '{\"amount\":\"1\",\"currency\":\"USD\"}', "
        "'{\"amount\":\"1\",\"currency\":\"USD\"}', '2026-01-02', 'manual')");
  }
  // Only the account and as_of vary. created_at is the same for every snapshot, so nothing but
  // as_of can tell which is newest.
  void snapshot(const std::string& account, const std::string& as_of) {
    exec(
        "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
        "source, "
        "created_at) VALUES ('" +
        account + "', 'VTI', '" + as_of + "', '1', '1', 'USD', 'manual', '2026-01-02T00:00:00+00:00')");
  }
};

TEST_F(ConnectionsState, EveryStoredAccountIsOneRowWithItsCountsAndNewestSnapshot) {
  EXPECT_TRUE(load_connections_state(*repo).empty());

  account(
      "'snap-1', 'Alpha Securities', 'brokerage', 'snaptrade', '2026-01-01T00:00:00Z', 'ledger', "
      "'Alpha Roth IRA - ****5678', NULL, 'teal'");
  account(
      "'man-1', 'Bank', 'custom:Pension', 'manual', '2026-01-02T00:00:00Z', 'snapshot', NULL, 'Pension', "
      "NULL");
  account("'ofx-1', 'Credit Union', 'roth_ira', 'ofx', '2026-01-03T00:00:00Z', 'ledger', NULL, NULL, NULL");
  transaction("t1", "snap-1");
  transaction("t2", "snap-1");
  transaction("t3", "ofx-1");
  // The newest date goes in second of three, so taking either the first or the last row inserted
  // would give the wrong answer; 2026-03-15 is expected.
  snapshot("man-1", "2026-02-01");
  snapshot("man-1", "2026-03-15");
  snapshot("man-1", "2025-12-31");

  const auto rows = load_connections_state(*repo);
  ASSERT_EQ(rows.size(), 3u);
  // Rows are expected in the order of created_at, which is also the order of insertion. Sorted by
  // id, man-1 would come first.
  EXPECT_EQ(rows[0].id, "snap-1");
  EXPECT_EQ(rows[0].type_label, "Brokerage");
  EXPECT_EQ(rows[0].institution, "Alpha Securities");
  EXPECT_EQ(rows[0].nickname, "Alpha Roth IRA - ****5678");
  EXPECT_EQ(rows[0].color, "teal");
  EXPECT_EQ(rows[0].transaction_count, 2u);
  EXPECT_EQ(rows[0].latest_snapshot, std::nullopt);
  // The flag follows the tracking column: 'ledger' reads as false here and 'snapshot' as true for
  // man-1.
  EXPECT_FALSE(rows[0].tracking);
  EXPECT_EQ(rows[0].linked_via, core::LinkedVia::SnapTrade);

  // The type is stored as 'custom:Pension'; the label is the part after the prefix.
  EXPECT_EQ(rows[1].type_label, "Pension");
  EXPECT_EQ(rows[1].display_name, "Pension");
  EXPECT_EQ(rows[1].transaction_count, 0u);
  EXPECT_EQ(rows[1].latest_snapshot, year{2026} / 3 / 15);
  EXPECT_TRUE(rows[1].tracking);
  EXPECT_EQ(rows[1].linked_via, core::LinkedVia::Manual);

  EXPECT_EQ(rows[2].type_label, "Roth IRA");
  EXPECT_EQ(rows[2].transaction_count, 1u);
  EXPECT_EQ(rows[2].linked_via, core::LinkedVia::Ofx);
  // The label is shared, so accounts that are manual or come from a file carry it just as the
  // linked one does.
  for (const auto& r : rows) EXPECT_EQ(r.last_synced, "Never");
}

// Ten brokerage accounts at four brokers read "Brokerage · Broker 1" in the pickers; the
// Accounts page's rows end as the pickers do, so no two read the same.
TEST_F(ConnectionsState, AccountsThatReadAlikeAreToldApartAsInThePickers) {
  // Three pairs collide: a1 and a3 on type and institution, a4 and a7 likewise as Roth IRAs, and
  // a5 and a6 on the display name Main, where the institution is enough to separate them.
  const char* const accounts[] = {
      "'a1', 'Broker 1', 'brokerage', 'manual', '2026-01-01T00:00:00Z', 'ledger', NULL, NULL, NULL",
      "'a2', 'Broker 2', 'brokerage', 'manual', '2026-01-02T00:00:00Z', 'ledger', NULL, NULL, NULL",
      "'a3', 'Broker 1', 'brokerage', 'manual', '2026-01-03T00:00:00Z', 'ledger', NULL, NULL, NULL",
      "'a4', 'Broker 1', 'roth_ira', 'manual', '2026-01-04T00:00:00Z', 'ledger', NULL, NULL, NULL",
      "'a5', 'Bank', 'brokerage', 'manual', '2026-01-05T00:00:00Z', 'ledger', NULL, 'Main', NULL",
      "'a6', 'Other', 'brokerage', 'manual', '2026-01-06T00:00:00Z', 'ledger', NULL, 'Main', NULL",
      "'a7', 'Broker 1', 'roth_ira', 'manual', '2026-01-07T00:00:00Z', 'ledger', NULL, NULL, NULL",
  };
  for (const char* values : accounts) account(values);
  struct Shown {
    const char* alike;  // the pickers' name where another reads alike
    const char* row;    // the Accounts page's row, its kind in a column of its own
  };
  // One entry per account, in the same order. "Broker 1 (2)" stands twice in the row column, for
  // a3 and a7, because the kind beside it already separates a brokerage account from a Roth IRA.
  const Shown shown[] = {
      {"Brokerage \u00b7 Broker 1", "Broker 1"},
      {"Brokerage \u00b7 Broker 2", "Broker 2"},
      {"Brokerage \u00b7 Broker 1 (2)", "Broker 1 (2)"},
      {"", "Broker 1"},  // the first of two alike Roth IRAs keeps its name
      {"Main \u00b7 Bank", "Main \u00b7 Bank"},
      {"Main \u00b7 Other", "Main \u00b7 Other"},
      {"Roth IRA (2)", "Broker 1 (2)"},
  };
  const auto rows = load_connections_state(*repo);
  // Stops the test on a size mismatch, since the loop indexes shown by row number.
  ASSERT_EQ(rows.size(), std::size(shown));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].alike_name, shown[i].alike) << rows[i].id;
    EXPECT_EQ(accounts::row_shown_name(rows[i]), shown[i].row) << rows[i].id;
  }
}

TEST_F(ConnectionsState, AConnectionsSyncTimeWinsOverTheSettingAndAnUnreadableOneCountsAsNone) {
  account("'a', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z', 'ledger', NULL, NULL, NULL");
  // Text that is no timestamp must read as never synced, not as an error or as the raw word.
  exec("INSERT INTO settings (key, value) VALUES ('sync.last_snaptrade_at', 'soon')");
  EXPECT_EQ(load_connections_state(*repo)[0].last_synced, "Never");

  exec("UPDATE settings SET value = '2026-03-05T14:03:00Z' WHERE key = 'sync.last_snaptrade_at'");
  // The expectation goes through the same formatter as the label, so it holds in whatever time
  // zone the test runs.
  EXPECT_EQ(load_connections_state(*repo)[0].last_synced,
            window::format_local_timestamp("2026-03-05T14:03:00Z"));

  // c2 is the later of the two dated connections and c3 has no time. The setting from March is
  // later than both, so a plain maximum over all the times would fail here.
  exec(
      "INSERT INTO snaptrade_connections (authorization_id, user_id, last_synced_at) VALUES "
      "('c1', 'u', '2026-01-10T08:00:00Z'), ('c2', 'u', '2026-02-10T09:30:00Z'), ('c3', 'u', NULL)");
  EXPECT_EQ(load_connections_state(*repo)[0].last_synced,
            window::format_local_timestamp("2026-02-10T09:30:00Z"))
      << "the latest connection, though the setting is later";
}

TEST_F(ConnectionsState, PostingPutsTheRowsInTheBrokerageMailboxWithoutAWake) {
  account("'a', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z', 'ledger', NULL, NULL, NULL");
  post_connections_state(*repo, env.mailbox);
  auto rows = env.mailbox.sync->value.account_list.take();
  // Has to hold before the rows are dereferenced below; it fails if nothing was posted.
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].id, "a");
  // Posting only fills the mailbox slot: the wake count must still be zero afterwards.
  EXPECT_EQ(waker->wakes.load(), 0);
}

}  // namespace
}  // namespace vek::app::snaptrade_flow
