// The snapshot over a long ledger: 60,000 transactions whose opening buys are the oldest
// 10,000. The realized gain, the series and the rows are those of the whole ledger, so the
// performance window under MAX starts on the first transaction's day.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <span>

#include "app/logic/services/workers/snapshot/gains.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/performance/flows.h"
#include "data/db/db.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/transactions.h"
#include "data/tests/fake_env.h"
#include "data/tests/long_ledger.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::services::snapshot {
namespace {

// Gives a test a writable copy of the ledger's database, a config directory of its own and the
// same ledger in memory. Expected values come from the in-memory ledger or from rows read back
// with the list functions, and the values under test come from build_portfolio_snapshot on the
// copy, so both sides must describe the same rows when a test compares them.
struct WholeLedgerSnapshot : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  const data::testing::LongLedger& ledger = data::testing::long_ledger();

  // The store fixture's fresh database with the ledger written into it, copied.
  void SetUp() override {
    const std::filesystem::path file = dir.file("vek.db");
    data::testing::copy_long_ledger_db(
        "store fixture",
        [](const std::filesystem::path& fresh) {
          // The pool moves into a repository local to this callback, and conn is declared after
          // it, so the connection goes back first and the database is let go when the callback
          // returns.
          auto pool = data::db::open(fresh, data::sql::OpenMode::ReadWriteCreate);
          ASSERT_TRUE(pool.ok()) << pool.error().fmt();
          const data::SqliteRepository fresh_repo(std::move(*pool));
          auto conn = fresh_repo.connection();
          ASSERT_TRUE(conn.ok());
          ASSERT_TRUE((*conn)->execute_batch("DELETE FROM tags; DELETE FROM audit_log;").ok());
        },
        file.parent_path());
    // An ASSERT inside the callback returns from the callback alone. This check is what stops
    // SetUp when making the database failed.
    ASSERT_FALSE(HasFatalFailure());
    // Opened without the create mode: if the copy is not there, the test fails here and does not
    // go on with an empty database.
    auto pool = data::db::open(file, data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_unique<data::SqliteRepository>(std::move(*pool));
  }
  // Today is the ledger's own day, not the clock's, so the series end on the same day whenever the
  // test runs. The config directory is the temporary one, so a user's own settings do not enter
  // the result.
  BuildEnvironment environment() const {
    return {ledger.today, data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  }
  // The series as the landed computation gives them on these transactions.
  std::map<std::string, state::DatedSeries> series_of(std::span<const core::Transaction> transactions) const {
    core::valuation::SecurityMap securities;
    for (const auto& s : ledger.securities) securities.emplace(s.id, s);
    core::valuation::BarsMap by_security;
    for (const auto& b : ledger.bars) by_security[b.security_id].push_back(b);
    const auto bars = core::valuation::series_map(by_security);
    const core::FxRates fx;
    auto out = data::history::return_series({ledger.accounts,
                                             ledger.holdings,
                                             transactions,
                                             securities,
                                             bars,
                                             fx,
                                             core::Currency::USD,
                                             {},
                                             ledger.today});
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. After a failure the caller gets an empty map, on which
    // at("total") throws.
    EXPECT_TRUE(out.ok());
    return out.ok() ? out->series : std::map<std::string, state::DatedSeries>{};
  }
};

TEST_F(WholeLedgerSnapshot, ComputesOverEveryTransactionAndShowsEveryOneAsARow) {
  const std::span<const core::Transaction> all(ledger.transactions);
  // The ledger is listed newest first, so the first 50,000 of 60,000 leave out the 10,000 opening
  // buys. first() needs at least that many elements.
  const auto newest = all.first(50'000);
  const core::FxRates fx;
  // Under FIFO a sale takes the oldest lots first, so leaving out the oldest buys changes the cost
  // set against the sales and with it the gain.
  const RealizedGain whole = realized_gain(all, core::LotMethod::Fifo, {}, fx, core::Currency::USD);
  const auto whole_series = series_of(all);
  // What reading only the newest 50,000 gave: the fixture must tell the two apart.
  ASSERT_NE(whole.gain, realized_gain(newest, core::LotMethod::Fifo, {}, fx, core::Currency::USD).gain);
  ASSERT_NE(whole_series.at("total"), series_of(newest).at("total"));

  data::history::SparklineCache cache;
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, environment());
  ASSERT_TRUE(built.ok()) << built.error().message;
  EXPECT_EQ(built->realized.realized_gain, whole.gain);
  EXPECT_EQ(built->series, whole_series);
  // The sizes are compared before front() and back() are read. Equal ids at both ends show that
  // the rows keep the ledger's newest-first order.
  ASSERT_EQ(built->transaction_rows.size(), ledger.transactions.size());
  EXPECT_EQ(built->transaction_rows.front().id, ledger.transactions.front().id.str());
  EXPECT_EQ(built->transaction_rows.back().id, ledger.transactions.back().id.str());
  // The page's MAX asks back to the first trade, however far, and starts on its day.
  core::Date first = ledger.today;
  for (const auto& t : ledger.transactions) first = std::min(first, t.trade_date);
  EXPECT_EQ(built->history_start, first);
  const performance::PerformanceReport report = performance::compute_report(
      *built, {}, {},
      performance::first_activity_dates(built->transaction_rows, state::outside_money_of(*built)),
      core::theme::Theme{}, core::Instant(std::chrono::sys_days(ledger.today)));
  ASSERT_TRUE(report.metrics.start_time);
  // start_time is a number of seconds since 1970, cut down to its UTC day before the comparison:
  // 1,700,000,000 becomes 2023-11-14, whatever the hour. floor rounds towards the past, so a time
  // before 1970 also gives the day it lies in.
  EXPECT_EQ(core::Date{std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(
                std::chrono::seconds(static_cast<int64_t>(*report.metrics.start_time))))},
            first);
}

// What the rebuild keeps between rebuilds (decoded rows, each account's series, each
// position's lots) gives what the computations give on the rows stored now.
TEST_F(WholeLedgerSnapshot, ARebuildAfterAWriteAndADeleteIsWhatTheStoredRowsGive) {
  data::history::SparklineCache cache;
  // The first build fills what the cache and the repository keep. Both builds use the same two
  // objects, since with new ones the second would compute everything anew and show nothing about
  // reuse.
  ASSERT_TRUE(build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, environment()).ok());
  core::Transaction sell = ledger.transactions.front();
  sell.id = core::TransactionId("ll-added");
  sell.kind = core::TransactionKind::Sell;
  sell.quantity = core::Decimal(5);
  ASSERT_TRUE(data::repo::upsert_transaction(*repo, sell).ok());
  // Plain SQL this time, so the rebuild is also tested on a delete and a changed holding that did
  // not pass through an upsert function.
  exec("DELETE FROM transactions WHERE id = ?", {ledger.transactions[30'000].id.str()});
  exec("UPDATE holdings SET quantity = '21000' WHERE account_id = 'acc-b' AND security_id = 'LLY'");

  // UINT64_MAX as the limit asks for every stored row. The read comes after the writes, so it
  // holds the added sale and lacks the deleted row.
  auto stored = data::repo::list_recent_transactions(*repo, UINT64_MAX);
  ASSERT_TRUE(stored.ok());
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, environment());
  ASSERT_TRUE(built.ok()) << built.error().message;
  const core::FxRates fx;
  EXPECT_EQ(built->realized.realized_gain,
            realized_gain(*stored, core::LotMethod::Fifo, {}, fx, core::Currency::USD).gain);
  // Holdings are read back because the UPDATE above changed one. Accounts, securities and bars are
  // not written in this test, so the ledger's copies still match the database.
  auto holdings = data::repo::list_holdings(*repo);
  ASSERT_TRUE(holdings.ok());
  core::valuation::SecurityMap securities;
  for (const auto& s : ledger.securities) securities.emplace(s.id, s);
  core::valuation::BarsMap by_security;
  for (const auto& b : ledger.bars) by_security[b.security_id].push_back(b);
  const auto bars = core::valuation::series_map(by_security);
  auto want = data::history::return_series(
      {ledger.accounts, *holdings, *stored, securities, bars, fx, core::Currency::USD, {}, ledger.today});
  ASSERT_TRUE(want.ok());
  EXPECT_EQ(built->series, want->series);
}

// A rebuild after each kind of write reads again only the rows it changed and walks again
// only what it can reach; the series, the realized gain and the rows are those the stored
// rows and bars give from nothing, after each write.
TEST_F(WholeLedgerSnapshot, EachRebuildAfterAWriteIsWhatTheStoredRowsAndBarsGive) {
  std::vector<core::PriceBar> bars = ledger.bars;
  std::map<core::SecurityId, core::PriceBar> newest;
  // A later bar of the same security overwrites an earlier one, so this ends with the newest as
  // long as the ledger lists each security's bars by rising time.
  for (const auto& b : bars) newest[b.security_id] = b;
  // Moves the kept bars themselves one day on, so a second call stores the day after the first: a
  // last close of 100 becomes 101, then 102. Copies of this lambda share newest and bars, because
  // they are captured by reference.
  auto next_day_of_bars = [&] {
    std::vector<core::PriceBar> day;
    for (auto& [id, b] : newest) {
      b.ts += std::chrono::days(1);
      b.close = b.close + core::Decimal(1);
      day.push_back(b);
    }
    ASSERT_TRUE(data::repo::store_bars(*repo, day).ok());
    bars.insert(bars.end(), day.begin(), day.end());
  };
  // added keeps counting over all cases, so no two of the added rows get the same id; written goes
  // back to 0 before each case.
  int added = 0;
  int written = 0;  // rows the case's writes name
  // A row like the ledger's first, of the kind and day given, with a new id.
  auto write = [&](core::TransactionKind kind, core::Date on, auto&& change) {
    core::Transaction t = ledger.transactions.front();
    t.id = core::TransactionId("ll-added-" + std::to_string(++added));
    t.kind = kind;
    t.quantity = core::Decimal(3);
    t.trade_date = on;
    change(t);
    ASSERT_TRUE(data::repo::upsert_transaction(*repo, t).ok());
    ++written;
  };
  auto as_is = [](core::Transaction&) {};
  const core::Date today = ledger.today;
  // Counts in calendar days through sys_days, so month ends need no care: three days before 1
  // March 2023 is 26 February.
  const auto days_back = [&](int n) {
    return core::Date{std::chrono::sys_days(today) - std::chrono::days(n)};
  };
  core::Date first = today;
  for (const auto& t : ledger.transactions) first = std::min(first, t.trade_date);
  const core::Date before_first = core::Date{std::chrono::sys_days(first) - std::chrono::days(30)};
  // The cases run in this order on one database, and each leaves its changes to the next: the
  // delete of acc-c's row needs the case before it. VACUUM may give the rows of a table without an
  // INTEGER PRIMARY KEY new rowids while their contents stay the same.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"nothing", [] {}},
      {"a buy today", [&] { write(core::TransactionKind::Buy, today, as_is); }},
      {"a sell today", [&] { write(core::TransactionKind::Sell, today, as_is); }},
      {"a dividend",
       [&] {
         write(core::TransactionKind::Dividend, days_back(3), [](core::Transaction& t) {
           t.quantity = core::Decimal();
           t.amount.amount = core::Decimal(-12);
         });
       }},
      {"a transfer of cash",
       [&] {
         write(core::TransactionKind::Transfer, days_back(10), [](core::Transaction& t) {
           t.quantity = core::Decimal();
           t.price.amount = core::Decimal();
           t.amount.amount = core::Decimal(-500);
         });
       }},
      {"a transfer between the two accounts",
       [&] {
         // Two legs of one transfer: the same day, opposite amounts, different accounts. They are
         // two rows, so written reaches 2 and the rebuild may read two.
         auto between = [](const char* account, int amount) {
           return [=](core::Transaction& t) {
             t.account_id = core::AccountId(account);
             t.quantity = core::Decimal();
             t.price.amount = core::Decimal();
             t.amount.amount = core::Decimal(amount);
           };
         };
         write(core::TransactionKind::Transfer, days_back(20), between("acc-a", 700));
         write(core::TransactionKind::Transfer, days_back(20), between("acc-b", -700));
       }},
      {"a buy in another currency",
       [&] {
         write(core::TransactionKind::Buy, days_back(5), [](core::Transaction& t) {
           t.amount.currency = core::Currency::EUR;
           t.price.currency = core::Currency::EUR;
         });
       }},
      {"a day of bars", next_day_of_bars},
      {"a buy a year back", [&] { write(core::TransactionKind::Buy, days_back(400), as_is); }},
      {"a buy before every other row", [&] { write(core::TransactionKind::Buy, before_first, as_is); }},
      {"an old row edited",
       [&] {
         // Keeps the id, so the upsert replaces the stored row. written stays 0 here, and the
         // limit below still allows one row.
         core::Transaction t = ledger.transactions[5'000];
         t.quantity = t.quantity + core::Decimal(1);
         t.amount.amount = t.amount.amount + core::Decimal(7);
         ASSERT_TRUE(data::repo::upsert_transaction(*repo, t).ok());
       }},
      {"a row moved to another day",
       [&] {
         exec("UPDATE transactions SET trade_date = ? WHERE id = ?",
              {"2020-01-02", ledger.transactions[40].id.str()});
       }},
      {"a holding alone", [&] { exec("UPDATE holdings SET quantity = '20999' WHERE account_id = 'acc-b'"); }},
      {"a delete",
       [&] { exec("DELETE FROM transactions WHERE id = ?", {ledger.transactions[20].id.str()}); }},
      {"the rows numbered again", [&] { exec("VACUUM"); }},
      {"a new account's first row",
       [&] {
         core::Account third = ledger.accounts.front();
         third.id = core::AccountId("acc-c");
         third.nickname = "Third";
         auto conn = repo->connection();
         ASSERT_TRUE(conn.ok());
         ASSERT_TRUE(data::repo::upsert_account(*repo, **conn, third).ok());
         write(core::TransactionKind::Buy, days_back(30),
               [](core::Transaction& t) { t.account_id = core::AccountId("acc-c"); });
       }},
      {"that account's only row deleted",
       [&] { exec("DELETE FROM transactions WHERE account_id = 'acc-c'"); }},
      {"a day of bars and a buy",
       [&] {
         next_day_of_bars();
         write(core::TransactionKind::Buy, today, as_is);
       }},
  };
  data::history::SparklineCache cache;
  ASSERT_TRUE(build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, environment()).ok());
  core::valuation::SecurityMap securities;
  window::SecuritiesById securities_by_id;
  for (const auto& s : ledger.securities) {
    securities.emplace(s.id, s);
    // Holds pointers to the ledger's elements; s is a reference, so &s is the element itself and
    // not a loop copy.
    securities_by_id[s.id.str()] = &s;
  }
  const core::FxRates fx;
  for (const auto& [name, write] : writes) {
    // Taken before the write and compared right after the build. The lists read further down may
    // add to the counter, so the comparison has to come before them.
    const uint64_t rows_read = repo->read_cache().reads().ledger_rows;
    written = 0;
    write();
    ASSERT_FALSE(HasFatalFailure()) << name;
    auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, environment());
    ASSERT_TRUE(built.ok()) << name << ": " << built.error().message;
    // A row written is a row read, not the ledger.
    EXPECT_LE(repo->read_cache().reads().ledger_rows - rows_read, static_cast<uint64_t>(std::max(written, 1)))
        << name;
    auto stored = data::repo::list_recent_transactions(*repo, UINT64_MAX);
    auto holdings = data::repo::list_holdings(*repo);
    auto accounts = data::repo::list_accounts(*repo);
    ASSERT_TRUE(stored.ok() && holdings.ok() && accounts.ok()) << name;
    core::valuation::BarsMap by_security;
    for (const auto& b : bars) by_security[b.security_id].push_back(b);
    const auto series = core::valuation::series_map(by_security);
    auto want = data::history::return_series(
        {*accounts, *holdings, *stored, securities, series, fx, core::Currency::USD, {}, ledger.today});
    ASSERT_TRUE(want.ok()) << name;
    EXPECT_EQ(built->series, want->series) << name;
    EXPECT_EQ(built->realized.realized_gain,
              realized_gain(*stored, core::LotMethod::Fifo, {}, fx, core::Currency::USD).gain)
        << name;
    ASSERT_EQ(built->transaction_rows.size(), stored->size()) << name;
    window::AccountsById accounts_by_id;
    for (const auto& a : *accounts) accounts_by_id[a.id.str()] = &a;
    // Each row names its account as the holdings do, alike accounts told apart.
    const std::map<std::string, std::string> names = window::distinct_account_names(*accounts);
    // Differing rows are counted and reported once, so an error in all rows gives one message and
    // not some 60,000.
    size_t differ = 0;
    for (size_t i = 0; i < stored->size(); ++i) {
      state::TransactionRow want_row = window::build_transaction_row(
          (*stored)[i], accounts_by_id, securities_by_id, fx, core::Currency::USD, &series);
      want_row.account_label = names.at(want_row.account_id);
      if (!(built->transaction_rows[i] == want_row)) ++differ;
    }
    EXPECT_EQ(differ, 0u) << name;
  }
}

}  // namespace
}  // namespace vek::app::services::snapshot
