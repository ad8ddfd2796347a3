// The settings window's storage jobs and the transactions page's reads against a migrated
// temporary database: compaction and the orphan sweep, the reset of all user data with the
// secrets store and the search index, the index rebuild, the page query and the export.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/jobs/data_jobs.h"
#include "app/logic/services/jobs/transactions_jobs.h"
#include "app/logic/tests/toast_fixture.h"
#include "data/age/age.h"
#include "data/at_rest.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/tests/short_busy_wait.h"
#include "data/tests/store_fixture.h"
#include "log/log.h"

namespace vek::app::jobs {
namespace {

// The toasts a job pushed, in order, with their bodies as plain texts.
struct ToastLog {
  struct Seen {
    toast::ToastKind kind;
    std::string title;
    std::string body;
  };
  // The sink gets no first argument and a manual clock of its own, so no real time passes for the
  // toasts during a test.
  std::shared_ptr<toast::ToastSink> sink =
      std::make_shared<toast::ToastSink>(nullptr, std::make_shared<data::ManualClock>());
  std::vector<Seen> seen_so_far;
  // Taking from the sink empties it, so what it hands over is appended to the list kept here.
  // Indexes therefore stay put across calls: seen()[0] is still the first toast after later jobs
  // have run. A toast without a body reads as an empty string. A later call may grow the vector,
  // so hold no reference to an element across one.
  const std::vector<Seen>& seen() {
    for (auto& t : sink->take()) seen_so_far.push_back({t.kind, t.title, t.body.value_or("")});
    return seen_so_far;
  }
};

// Gives the jobs a JobEnv wired to the fixture's database and to a toast log, plus writers for
// rows with fixed defaults. The writers put rows in by SQL rather than through the repository, so
// a test controls the exact stored text, signs included.
struct DataJobs : data::store_testing::StoreFixture {
  void SetUp() override {
    StoreFixture::SetUp();
    // The deleter does nothing because the fixture stays the owner of the repository; with the
    // default one it would be freed twice. Copies of env must therefore not be used once the
    // fixture is gone.
    env.repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    env.toasts = toasts->sink;
  }
  // A null nickname is stored as NULL, which leaves the account without a name of its own. The
  // institution and creation time are fixed, so tests that depend on either insert their rows
  // themselves.
  void account(const std::string& id, const std::optional<std::string>& nickname) {
    exec(
        "INSERT OR REPLACE INTO accounts (id, institution, account_type, nickname, linked_via, created_at) "
        "VALUES (?, 'Bank', 'brokerage', ?, 'manual', '2026-01-01T00:00:00+00:00')",
        {id, nickname});
  }
  void security(const std::string& id, const std::optional<std::string>& ticker, const std::string& name) {
    exec(
        "INSERT OR REPLACE INTO securities (id, ticker, name, security_type, currency) VALUES (?, ?, ?, "
        "'stock', 'USD')",
        {id, ticker, name});
  }
  // Quantity 2 and price 10.50 are fixed and need not agree with the amount, which is stored
  // exactly as given, sign included. Amount and currency are spliced into the JSON text, so they
  // must hold no quotes. A plain INSERT is used, so an id can be used only once per test.
  void txn(const std::string& id, const std::string& account_id, const std::string& security_id,
           const std::string& kind, const std::string& amount, const std::string& date,
           const std::string& currency = "USD", const std::string& source = "manual") {
    exec(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "source) "
        "VALUES (?, ?, ?, ?, '2', '{\"amount\":\"10.50\",\"currency\":\"" +
            currency +
            "\"}', "
            "'{\"amount\":\"" +
            amount + "\",\"currency\":\"" + currency + "\"}', ?, ?)",
        {id, account_id, security_id, kind, date, source});
  }
  // The table name is joined into the SQL, since a name cannot be bound as a parameter. Without a
  // result row it gives -1, which no real count can equal.
  int64_t count(const std::string& table) {
    auto rows = query("SELECT COUNT(*) FROM " + table);
    return rows.empty() ? -1 : *rows[0].at(0).integer();
  }
  std::shared_ptr<ToastLog> toasts = std::make_shared<ToastLog>();
  JobEnv env;
};

// --- maintenance ----------------------------------------------------------------------------------

TEST_F(DataJobs, CompactionAuditsAndSweepKeepsTheBenchmark) {
  auto compacted = compact_database(env);
  ASSERT_TRUE(std::holds_alternative<state::Compacted>(compacted));
  EXPECT_GT(std::get<state::Compacted>(compacted).size_after, 0u);
  EXPECT_EQ(lines("SELECT action, actor FROM audit_log"),
            (std::vector<std::string>{"custom:db.compact|user"}));
  EXPECT_TRUE(lines("SELECT detail FROM audit_log")[0].starts_with("compacted database: "));

  security("__benchmark_SPY__", "SPY", "SPY");
  security("GONE", "GONE", "Gone");
  // Neither security has a holding or a transaction, so both price rows are orphans; only the
  // benchmark named to the sweep tells them apart.
  for (const char* id : {"__benchmark_SPY__", "GONE"})
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
        "VALUES (?, '2026-01-02T00:00:00+00:00', '1', '1', '1', '1', 0, 'yahoo')",
        {std::string(id)});
  // The ticker is passed in lower case with spaces around it and must still protect the prices of
  // __benchmark_SPY__.
  auto pruned = retention_sweep(env, " spy ");
  ASSERT_TRUE(std::holds_alternative<state::Pruned>(pruned));
  EXPECT_EQ(std::get<state::Pruned>(pruned).prices, 1u);
  EXPECT_EQ(std::get<state::Pruned>(pruned).audit_rows, 0u);
  EXPECT_EQ(lines("SELECT security_id FROM prices"), (std::vector<std::string>{"__benchmark_SPY__"}));
  EXPECT_EQ(count("audit_log"), 2) << "the sweep keeps the audit log and adds its own row";

  // The result reaches the mailbox; a failure is not followed by a rescan.
  exec("CREATE TRIGGER no_audit BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  // With the trigger in place no audit row can be written, and that alone has to turn the
  // compaction into a failure. The usage holder starts empty, so a value in it afterwards could
  // only come from a rescan.
  MaintenanceEnv menv{env, std::make_shared<services::UsageShared>()};
  compact_database_job(menv);
  // The job runs on this thread, so its result is waiting as soon as the call returns; take() also
  // empties the slot.
  auto result = env.mailbox.ui->value.maintenance_result.take();
  ASSERT_TRUE(result);
  ASSERT_TRUE(std::holds_alternative<state::MaintenanceFailed>(*result));
  EXPECT_NE(std::get<state::MaintenanceFailed>(*result).message.find("audit refused"), std::string::npos);
  EXPECT_FALSE(menv.usage->value);
  EXPECT_FALSE(env.mailbox.ui->value.storage_stats.pending());
}

// A script holds the database while the person compacts it or sweeps orphans: the result
// line said SQLite's "database is locked" alone; it says another program held it, that
// nothing changed, and to try again once it lets go.
struct HeldDataJobs : DataJobs {
  data::testing::ShortBusyWait short_wait;  // before the database opens
};

TEST_F(HeldDataJobs, MaintenanceAnotherProgramHoldsSaysSo) {
  // The lock has to come from a connection of its own, as a second program's would; SQLite then
  // refuses the repository's writes until that transaction ends.
  auto other = data::sql::Connection::open(dir.file("vek.db"), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  // Both jobs run while the list is being built, before the first check, so both meet the held
  // lock.
  for (const state::MaintenanceResult& result : {compact_database(env), retention_sweep(env, "SPY")}) {
    ASSERT_TRUE(std::holds_alternative<state::MaintenanceFailed>(result));
    const std::string& message = std::get<state::MaintenanceFailed>(result).message;
    EXPECT_TRUE(message.starts_with("Another program held the database (") &&
                message.ends_with("), so nothing changed; try again once it lets go."))
        << message;
  }
  // Ending the transaction releases the lock; the same call that failed above must now succeed, so
  // the failure left nothing behind that blocks a retry.
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_TRUE(std::holds_alternative<state::Compacted>(compact_database(env))) << "and goes through after";
}

// --- data reset ------------------------------------------------------------------------------------

struct Reset : DataJobs {
  // The base SetUp has to run first: the temporary directory is used here, and env must be filled
  // before it is copied into renv.
  void SetUp() override {
    DataJobs::SetUp();
    // A newly generated identity is enough, because the secrets file is written and read only
    // within one test.
    auto s = data::SecretsStore::load(
        dir.file("secrets.age"),
        data::at_rest::AtRestKey{data::at_rest::IdentityKey{data::age::generate_identity().value()}},
        nullptr);
    ASSERT_TRUE(s.ok());
    secrets = std::move(*s);
    auto opened = data::search::Index::open(dir.file("data"));
    ASSERT_TRUE(opened.ok()) << opened.error().fmt();
    index = opened->index;
    // This is a copy, but it shares the mailbox with env, so a test runs the job with renv and
    // reads the outcome through env. A later change to env itself would not reach it.
    renv.job = env;
    renv.index = index;
    // The store pointer is looked up when the reset calls this, not now. Tests replace the
    // function to act out a store that is not there.
    renv.clear_secrets = [this](const std::vector<std::string>& refs) {
      return data::reset::clear_snaptrade_secrets(refs, secrets.get());
    };
  }
  std::unique_ptr<data::SecretsStore> secrets;
  std::shared_ptr<data::search::Index> index;
  ResetEnv renv;
};

TEST_F(Reset, EverythingGoesButTheSevenSettingsAndSearchesFindNothingOld) {
  account("acct-1", "Secret Savings");
  security("ACME", "ACME", "Acme Corp");
  txn("t1", "acct-1", "ACME", "buy", "-10", "2026-01-02");
  exec(
      "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
      "source, "
      "created_at) VALUES ('acct-1', 'ACME', '2026-01-02', '1', '1', 'USD', 'manual', "
      "'2026-01-02T00:00:00+00:00')");
  // Clears the settings the database starts with, so that exactly the kept keys and the theme are
  // present before the reset.
  exec("DELETE FROM settings");
  for (std::string_view key : kResetKeptSettings)
    ASSERT_TRUE(data::repo::set_setting(*repo, key, "kept").ok());
  ASSERT_TRUE(data::repo::set_setting(*repo, "theme", "dark").ok());
  ASSERT_TRUE(rebuild_search_index(*repo, *index).ok());
  // Proves the old name can be found beforehand; otherwise the empty searches at the end would
  // pass with an index that never held it.
  ASSERT_FALSE(index->search("Secret", 5).empty());

  // The secret itself goes into the secrets store and the database row holds only the reference to
  // it. The reset has to read those references before it deletes the rows, or it could not tell
  // which secrets to remove.
  auto ref = secrets->store_snaptrade_secret("user-1", data::Secret("s3cret"));
  ASSERT_TRUE(ref.ok());
  ASSERT_TRUE(data::repo::upsert_snaptrade_user(*repo, {"user-1", *ref, core::now_utc()}).ok());
  std::vector<std::string> deleted_users;
  // Stands in for the brokerage's deletion and records whom it was asked to delete; returning true
  // is what makes the report say Deleted.
  renv.delete_user = [&](const std::string& user) {
    deleted_users.push_back(user);
    return true;
  };

  // What the deletes report: every row of each table, the settings outside the kept seven.
  int64_t expected = -7;
  // Counted right before the job, so rows written by the setup are included. The settings add 8 -
  // 7 = 1, the theme, since the starting value already takes off the kept ones.
  for (std::string_view table : kResetTables) expected += count(std::string(table));

  data_reset_job(renv);
  auto outcome = env.mailbox.ui->value.data_reset.take();
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(outcome->ok()) << outcome->error().message;
  const state::DataResetReport& report = outcome->value();
  EXPECT_EQ(deleted_users, (std::vector<std::string>{"user-1"}));
  EXPECT_EQ(report.brokerage, state::BrokerageDelete::Deleted);
  EXPECT_EQ(report.keychain_removed, 1u);
  EXPECT_TRUE(report.failed_keychain_entries.empty());
  EXPECT_TRUE(report.elapsed_seconds);
  EXPECT_EQ(report.rows_deleted, static_cast<uint64_t>(expected));
  for (const char* table : {"accounts", "securities", "transactions", "holding_snapshots", "snaptrade_users"})
    EXPECT_EQ(count(table), 0) << table;
  EXPECT_EQ(count("settings"), 7);
  EXPECT_EQ(lines("SELECT DISTINCT value FROM settings"), (std::vector<std::string>{"kept"}));
  // The secrets live outside the database, so the empty tables do not show that they are gone; the
  // store is asked directly.
  EXPECT_FALSE(secrets->snaptrade_credentials());
  EXPECT_TRUE(secrets->snapshot().snaptrade.secrets.empty());
  EXPECT_TRUE(index->search("Secret", 5).empty());
  EXPECT_TRUE(index->search("ACME", 5).empty());
}

TEST_F(Reset, AFailedRemovalIsListedAndAFailedStatementChangesNothing) {
  exec(
      "INSERT INTO snaptrade_users (user_id, user_secret_ref, registered_at) VALUES ('u', 'missing-ref', "
      "'2026-01-01T00:00:00+00:00')");
  // A null store makes each removal fail. That is reported per reference and does not fail the
  // reset, which still returns a report.
  renv.clear_secrets = [](const std::vector<std::string>& refs) {
    return data::reset::clear_snaptrade_secrets(refs, nullptr);
  };
  auto outcome = reset_all_data(renv);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->brokerage, state::BrokerageDelete::Failed) << "no deleter yet: retried later";
  EXPECT_EQ(outcome->failed_keychain_entries,
            (std::vector<std::string>{"missing-ref: secrets store not initialized"}));

  account("acct-1", std::nullopt);
  // Lets the reset fail partway: deleting an account row aborts with this message. The trigger
  // fires per row, so the account inserted above is needed for it to act at all.
  exec(
      "CREATE TRIGGER keep_accounts BEFORE DELETE ON accounts BEGIN SELECT RAISE(ABORT, 'accounts held'); "
      "END");
  // The theme lives in another table than the refused delete, so its survival shows that the reset
  // is all or nothing.
  ASSERT_TRUE(data::repo::set_setting(*repo, "theme", "dark").ok());
  renv.delete_user = nullptr;
  auto failed = reset_all_data(renv);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().message.find("accounts held"), std::string::npos);
  EXPECT_EQ(count("accounts"), 1);
  EXPECT_EQ(lines("SELECT value FROM settings WHERE key = 'theme'"), (std::vector<std::string>{"dark"}))
      << "the earlier deletes were rolled back";
}

// --- index rebuild -------------------------------------------------------------------------------

TEST_F(Reset, RebuildIndexesSecuritiesAndAccountsUnderTheirFallbacks) {
  // Both tables are emptied so that the first rebuild has nothing to index and must still report a
  // count of 0.
  exec("DELETE FROM securities");
  exec("DELETE FROM accounts");
  search_index_rebuild_job(env, index);
  ASSERT_EQ(toasts->seen().size(), 1u);
  EXPECT_EQ(toasts->seen()[0].title, "Search index rebuilt");
  EXPECT_EQ(toasts->seen()[0].body, "0 symbols indexed");

  // With no ticker and no nickname, the two rows can be found only by what replaces them. Neither
  // searched word occurs in the name Unlisted Fund or the institution Bank: NOTICK and plain come
  // from the ids.
  security("NOTICK", std::nullopt, "Unlisted Fund");
  account("plain-account", std::nullopt);
  search_index_rebuild_job(env, index);
  // The second run over the same rows must report 2 again, not 4: a rebuild replaces what the
  // index held instead of adding to it.
  search_index_rebuild_job(env, index);
  // The count covers one security and one account, although the toast calls them all symbols.
  EXPECT_EQ(toasts->seen()[1].body, "2 symbols indexed");
  EXPECT_EQ(toasts->seen()[2].body, "2 symbols indexed");
  EXPECT_FALSE(index->search("NOTICK", 5).empty());
  EXPECT_FALSE(index->search("plain", 5).empty());
  auto audit = lines("SELECT action, detail FROM audit_log WHERE action = 'custom:index_rebuild'");
  // One row per run, the empty one included.
  ASSERT_EQ(audit.size(), 3u);
  EXPECT_TRUE(audit[2].starts_with("custom:index_rebuild|rebuilt 2 docs in ")) << audit[2];
}

TEST(IndexBehindNotice, StaysUntilTheIndexIsInStepAndSaysTheChangesAreSaved) {
  // This sink is the global one, as tell_index_behind takes none as an argument.
  const auto sink = testing::global_toasts();
  EXPECT_TRUE(tell_index_behind(
      data::DataError::search("DatabaseError: Error writing block 3 (No space left on device).")));
  const std::vector<toast::Toast> shown = sink->take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Error);
  EXPECT_TRUE(shown[0].until_dismissed);
  // The subject is the handle by which the notice is withdrawn later; the two must match or it
  // would stay up after the index has caught up.
  EXPECT_EQ(shown[0].subject, kIndexBehindSubject);
  EXPECT_EQ(shown[0].title, "Search is missing recent changes");
  EXPECT_EQ(
      shown[0].body,
      "search index error: DatabaseError: Error writing block 3 (No space left on device). Your changes are "
      "saved, but search may not find the newest of them until the index is rebuilt. Vek tries again by "
      "itself; Settings → Search → Rebuild index tries at once.");
  (void)sink->take_withdrawn();
  // No error means the index is in step again, which withdraws the notice instead of showing
  // another.
  EXPECT_TRUE(tell_index_behind(std::nullopt));
  EXPECT_EQ(sink->take_withdrawn(), (std::vector<std::string>{std::string(kIndexBehindSubject)}));
}

TEST(DurationText, LargestUnitWithoutTrailingZeros) {
  using namespace std::chrono;
  // The unit is the largest one that leaves at least 1 before the point: 1,500,000,000 ns is 1.5
  // s, while 250 ms would be 0.25 s and so stays in milliseconds.
  EXPECT_EQ(duration_text(nanoseconds(1'500'000'000)), "1.5s");
  EXPECT_EQ(duration_text(milliseconds(250)), "250ms");
  EXPECT_EQ(duration_text(nanoseconds(12'300)), "12.3µs");
  EXPECT_EQ(duration_text(nanoseconds(800)), "800ns");
  // Zero reaches no larger unit and falls through to nanoseconds.
  EXPECT_EQ(duration_text(nanoseconds(0)), "0ns");
  // One nanosecond over a second keeps all nine decimals; rounding to fewer digits would lose it.
  EXPECT_EQ(duration_text(nanoseconds(1'000'000'001)), "1.000000001s");
}

// --- transactions page and export --------------------------------------------------------------

TEST_F(DataJobs, TotalsByCurrencyInOrderOfFirstOccurrence) {
  account("a", "Main");
  security("ACME", "ACME", "Acme");
  security("SPAXX", "SPAXX", "Government Money Market");
  txn("1", "a", "ACME", "buy", "-100", "2026-01-05");
  // Inserted second but dated first, so EUR must lead the list: first occurrence goes by trade
  // date, not by insertion. The order is EUR on the 4th, USD on the 5th, GBP on the 6th.
  txn("2", "a", "ACME", "dividend", "3", "2026-01-04", "EUR");
  // A split moves no money, yet its currency still gets an entry, with a net of 0.
  txn("3", "a", "ACME", "split", "0", "2026-01-06", "GBP");
  txn("4", "a", "ACME", "sell", "-40", "2026-01-07");
  txn("5", "a", "SPAXX", "transfer", "-5", "2026-01-08");
  // Two shares of ACME moved in: counted, but the cost they carry is no money moved.
  txn("6", "a", "ACME", "transfer", "-21", "2026-01-09");
  auto totals = transaction_totals(*repo, {});
  ASSERT_TRUE(totals.ok()) << totals.error().fmt();
  // The count takes in all six rows, while the three kind counts below add up to 3: the split and
  // both transfers belong to none of them.
  EXPECT_EQ(totals->count, 6u);
  EXPECT_EQ(totals->buy_count, 1u);
  EXPECT_EQ(totals->sell_count, 1u);
  EXPECT_EQ(totals->income_count, 1u);
  EXPECT_EQ(totals->first_date, core::Date(std::chrono::year(2026) / 1 / 4));
  ASSERT_EQ(totals->by_currency.size(), 3u);
  EXPECT_EQ(totals->by_currency[0].currency, core::Currency::EUR);
  EXPECT_EQ(totals->by_currency[2].currency, core::Currency::GBP);
  EXPECT_EQ(totals->by_currency[2].net, core::dec("0"));
  const auto& usd = totals->by_currency[1];
  // Bought and sold are magnitudes: the buy is stored as -100 and the sell as -40, and both come
  // out positive.
  EXPECT_EQ(usd.bought, core::dec("100"));
  EXPECT_EQ(usd.sold, core::dec("40"));
  EXPECT_EQ(usd.other, core::dec("5")) << "a stored -5 transfer brings cash in";
  // -100 bought + 40 sold + 5 moved in = -55. The ACME transfer of -21 is left out; counted in, it
  // would shift the net.
  EXPECT_EQ(usd.net, core::dec("-55"));
  // Each currency counts its own rows.
  EXPECT_EQ((std::array{usd.buy_count, usd.sell_count, usd.income_count}),
            (std::array<uint64_t, 3>{1, 1, 0}));
  const auto& eur = totals->by_currency[0];
  EXPECT_EQ((std::array{eur.buy_count, eur.sell_count, eur.income_count}),
            (std::array<uint64_t, 3>{0, 0, 1}));

  // A list that is present but empty selects no security and so no rows, unlike a filter without a
  // list, which matched all six above.
  core::TransactionFilter none;
  none.security_ids = std::vector<core::SecurityId>{};
  EXPECT_EQ(transaction_totals(*repo, none)->count, 0u);
}

TEST_F(DataJobs, OnlyTheNewestPageRequestIsPublished) {
  account("a", "Main");
  security("ACME", "ACME", "Acme");
  txn("1", "a", "ACME", "buy", "-100", "2026-01-05");
  // Holds the number of the newest request. A job compares its own number with it before
  // publishing, so a slow old query cannot overwrite the page asked for later.
  auto latest = std::make_shared<std::atomic<uint64_t>>(2);
  data::repo::TransactionQuery query;
  query.limit = 50;
  transactions_page_job(env, query, 1, core::Currency::USD, latest);
  EXPECT_FALSE(env.mailbox.ui->value.transactions_page.pending()) << "an older request's result is dropped";
  transactions_page_job(env, query, 2, core::Currency::USD, latest);
  auto page = env.mailbox.ui->value.transactions_page.take();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->sequence, 2u);
  EXPECT_EQ(page->total, 1u);
  ASSERT_EQ(page->rows.size(), 1u);
  // The row is in USD and so is the base, so no exchange rate is needed and the stored -100 comes
  // through unchanged.
  EXPECT_EQ(page->rows[0].amount_in_base, core::dec("-100"));
  EXPECT_EQ(page->totals.count, 1u);
}

TEST_F(DataJobs, CsvFieldsAreQuotedWhereTheyNeedIt) {
  security("NOTICK", std::nullopt, "Name Only");
  security("ACME", "ACME", "acme");
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
  };
  // Numbers the accounts, transactions and dates from 1. The first case uses the security without
  // a ticker and the second is a sell, which the two full-line checks below rely on.
  int n = 0;
  for (const auto& [nickname, written] : cases) {
    const std::string id = "acct" + std::to_string(++n);
    account(id, nickname);
    txn("t" + std::to_string(n), id, n == 1 ? "NOTICK" : "ACME", n == 2 ? "sell" : "buy", "-12.50",
        "2026-01-0" + std::to_string(n));
  }
  auto csv = transactions_csv(*repo, {}, data::repo::TransactionSort::Date, false);
  ASSERT_TRUE(csv.ok()) << csv.error().fmt();
  std::vector<std::string> expected = {std::string(kTransactionsCsvHeader)};
  EXPECT_TRUE(csv->starts_with(kTransactionsCsvHeader));
  // Without a ticker the security's name takes the symbol's place, and the field after it stays
  // empty.
  EXPECT_NE(csv->find("2026-01-01,plain,Buy,Name Only,,2,10.50,-12.50,USD,manual\n"), std::string::npos)
      << *csv;
  // The sell is stored as -12.50 but written as 12.50: the sign follows the kind, not the stored
  // text. The name acme, which differs from the ticker only in case, is not repeated beside it.
  EXPECT_NE(csv->find("2026-01-02,\"a,b\",Sell,ACME,,2,10.50,12.50,USD,manual\n"), std::string::npos) << *csv;
  // The commas on both sides pin the whole field, so a missing or an extra quote makes the search
  // fail.
  for (const auto& [nickname, written] : cases)
    EXPECT_NE(csv->find("," + written + ","), std::string::npos) << nickname;
}

// Each kind's figures as the table shows them: no quantity or price where it shows none,
// and shares moved in or out at no cash, so the Amount column sums to the page's totals.
TEST_F(DataJobs, CsvFiguresAreTheTablesAndTheAmountsSumToItsTotals) {
  account("a", "Main");
  security("ACME", "ACME", "Acme");
  security("SPAXX", "SPAXX", "Government Money Market");
  // Buy and sell are stored with the opposite of the signs they must be written with: 100.00
  // becomes -100.00 and -40.00 becomes 40.00.
  txn("1", "a", "ACME", "buy", "100.00", "2026-01-05");
  txn("4", "a", "ACME", "sell", "-40.00", "2026-01-07");
  txn("5", "a", "SPAXX", "transfer", "-5.00", "2026-01-08");
  txn("6", "a", "ACME", "transfer", "-21.00", "2026-01-09");
  txn("7", "a", "ACME", "split", "3.00", "2026-01-10");
  // Inserted directly because txn() fixes quantity and price, and this dividend needs zeros in
  // both to show that they are written as empty fields.
  exec(
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "source) VALUES ('2', 'a', 'ACME', 'dividend', '0', '{\"amount\":\"0\",\"currency\":\"USD\"}', "
      "'{\"amount\":\"-3.00\",\"currency\":\"USD\"}', '2026-01-04', 'manual')");
  auto csv = transactions_csv(*repo, {}, data::repo::TransactionSort::Date, false);
  ASSERT_TRUE(csv.ok()) << csv.error().fmt();
  const std::pair<const char*, const char*> lines[] = {
      {"dividend", "2026-01-04,Main,Div,ACME,,,,3.00,USD,manual\n"},
      {"buy", "2026-01-05,Main,Buy,ACME,,2,10.50,-100.00,USD,manual\n"},
      {"sell", "2026-01-07,Main,Sell,ACME,,2,10.50,40.00,USD,manual\n"},
      {"cash moved in", "2026-01-08,Main,Xfer,SPAXX,,2,10.50,5.00,USD,manual\n"},
      {"shares moved in", "2026-01-09,Main,Xfer,ACME,,2,10.50,0.00,USD,manual\n"},
      {"split", "2026-01-10,Main,Split,ACME,,2,10.50,0.00,USD,manual\n"},
  };
  for (const auto& [what, line] : lines)
    EXPECT_NE(csv->find(line), std::string::npos) << what << "\n" << *csv;
  auto totals = transaction_totals(*repo, {});
  ASSERT_TRUE(totals.ok());
  ASSERT_EQ(totals->by_currency.size(), 1u);
  // 3 - 100 + 40 + 5 + 0 + 0 = -52, line by line as listed above. Writing the -21.00 of the moved
  // shares into the file would break this match with the totals.
  EXPECT_EQ(totals->by_currency[0].net, core::dec("-52")) << "the file's Amount column sums to -52.00";
}

// Accounts alike by name read in the file as the table tells them apart: by institution,
// then numbered; a name of its own stays as it is.
TEST_F(DataJobs, CsvTellsAlikeAccountsApartAsTheTableDoes) {
  security("ACME", "ACME", "Acme");
  // The first account is told apart by its institution alone. The other two share theirs as well,
  // so the later one gets a number; their creation dates differ to give them an order.
  const std::vector<std::array<std::string, 3>> accounts = {
      {"a1", "Broker 1", "2026-01-01"}, {"a2", "Broker 3", "2026-01-02"}, {"a3", "Broker 3", "2026-01-03"}};
  for (const auto& [id, institution, opened] : accounts)
    exec(
        "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at) "
        "VALUES (?, ?, 'brokerage', 'Brokerage', 'manual', ?)",
        {id, institution, opened + "T00:00:00+00:00"});
  // Its nickname is shared with no other account, so neither institution nor number may be added.
  account("solo", "Main");
  txn("t1", "a1", "ACME", "buy", "-12.50", "2026-01-05");
  txn("t2", "a2", "ACME", "buy", "-12.50", "2026-01-06");
  txn("t3", "a3", "ACME", "buy", "-12.50", "2026-01-07");
  txn("t4", "solo", "ACME", "buy", "-12.50", "2026-01-08");
  auto csv = transactions_csv(*repo, {}, data::repo::TransactionSort::Date, false);
  ASSERT_TRUE(csv.ok()) << csv.error().fmt();
  for (const std::string line :
       {"2026-01-05,Brokerage \u00b7 Broker 1,Buy", "2026-01-06,Brokerage \u00b7 Broker 3,Buy",
        "2026-01-07,Brokerage \u00b7 Broker 3 (2),Buy", "2026-01-08,Main,Buy"})
    EXPECT_NE(csv->find(line), std::string::npos) << line << "\n" << *csv;
}

// A name, symbol or account a statement brought in that a spreadsheet would run as a
// formula is exported as text; the numbers stay numbers.
TEST_F(DataJobs, CsvTextThatASpreadsheetWouldRunIsExportedAsText) {
  // The ticker, the name and the nickname each start with a different character that begins a
  // formula: @, = and -.
  security("EVIL", "@EVIL", "=cmd|' /C calc'!A0");
  account("evil", "-acct");
  txn("t1", "evil", "EVIL", "buy", "-12.50", "2026-01-09");
  auto csv = transactions_csv(*repo, {}, data::repo::TransactionSort::Date, false);
  ASSERT_TRUE(csv.ok()) << csv.error().fmt();
  // Each of the three texts gets a leading apostrophe. The amount also begins with a minus sign
  // but must stay as it is, or the spreadsheet could no longer sum the column. The apostrophes
  // inside the name are no reason to quote the field.
  EXPECT_NE(csv->find("2026-01-09,'-acct,Buy,'@EVIL,'=cmd|' /C calc'!A0,2,10.50,-12.50,USD,manual\n"),
            std::string::npos)
      << *csv;
}

TEST_F(DataJobs, ExportReadsInPagesAndAFailedWriteKeepsTheOldFile) {
  account("a", "Main");
  security("ACME", "ACME", "Acme");
  // Adds rows from up to but not including to, in a single transaction, since thousands of
  // separate commits would be slow. The ASSERTs leave only this lambda, not the test, when they
  // fail; the line counts below would then be off.
  auto insert = [&](int from, int to) {
    auto conn = repo->connection();
    ASSERT_TRUE(conn.ok());
    auto tx = conn->conn().begin();
    ASSERT_TRUE(tx.ok());
    for (int i = from; i < to; ++i)
      ASSERT_TRUE(
          (*tx)
              ->execute(
                  "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
                  "trade_date, source) VALUES (?, 'a', 'ACME', 'buy', '1', "
                  "'{\"amount\":\"1\",\"currency\":\"USD\"}', '{\"amount\":\"1\",\"currency\":\"USD\"}', "
                  "'2026-01-01', 'manual')",
                  {"t" + std::to_string(100000 + i)})
              .ok());
    ASSERT_TRUE(tx->commit().ok());
  };
  const std::filesystem::path file = dir.file("out.csv");
  // Counts line ends, which equals lines here because no exported field contains a line break. A
  // file that cannot be opened counts as 0, which even an empty export with its header does not
  // match.
  auto lines_in = [&] {
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    return std::count(all.begin(), all.end(), '\n');
  };
  // The toast's count is grouped as the page's counts are.
  const std::tuple<int, int, const char*> steps[] = {
      {0, 0, "0"}, {5000, 5000, "5,000"}, {5001, 5001, "5,001"}};
  for (const auto& [upto, expected, shown] : steps) {
    // Starts from the current row count, so each step adds only the difference: none, then 5,000,
    // then a single row. The ids stay unique that way.
    insert(static_cast<int>(count("transactions")), upto);
    transactions_export_job(env, {}, data::repo::TransactionSort::Date, true, file, true);
    // One more line than there are transactions, for the header.
    EXPECT_EQ(lines_in(), expected + 1);
    EXPECT_EQ(toasts->seen().back().body, std::string("Exported ") + shown + " transactions to out.csv");
  }

  // The target became a folder the rename cannot replace: the failure is told and the
  // folder's content is untouched.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "kept");
  // Has to exist before the job runs to catch its log line.
  log::Capture logs;
  transactions_export_job(env, {}, data::repo::TransactionSort::Date, true, file, false);
  EXPECT_EQ(toasts->seen().back().title, "Export failed");
  EXPECT_TRUE(toasts->seen().back().body.starts_with("Couldn't write the file: "));
  EXPECT_TRUE(std::filesystem::is_directory(file / "kept"));
  EXPECT_EQ(logs.count("transaction export failed: "), 1u);
}

TEST_F(DataJobs, AFailedExportLeavesTheOldFileIntact) {
  const std::filesystem::path file = dir.file("out.csv");
  { std::ofstream(file) << "old content\n"; }
  // With the table under another name the query fails, so the export breaks while reading, before
  // there is anything to put in the file's place.
  exec("ALTER TABLE transactions RENAME TO transactions_elsewhere");
  transactions_export_job(env, {}, data::repo::TransactionSort::Date, true, file, true);
  EXPECT_EQ(toasts->seen().back().title, "Export failed");
  // The old text is still there only if the export does not open the target for writing until its
  // data is complete.
  std::ifstream in(file);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "old content\n");
}

}  // namespace
}  // namespace vek::app::jobs
