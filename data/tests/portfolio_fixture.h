/*
 * Opens a real repository on a new database file for each test and hands it a search index that
 * keeps what it was sent. Tests write through `repo`, then check the stored rows with the SQL
 * helpers and the index traffic with `index`. Foreign keys come first: a test adds its accounts
 * and securities before rows that refer to them. The free builders below make in-memory records
 * and store nothing.
 */
#pragma once
// A repository over a freshly opened temporary database with a search index that records
// what it was asked, and small record builders, for the portfolio and market-data store
// tests.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/records.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "data/search_index.h"
#include "db_fixture.h"

namespace vek::data::portfolio_testing {

using namespace std::chrono_literals;

// Records every refresh; fails security refreshes while `fail_securities` is set.
class RecordingSearchIndex final : public SearchIndex {
 public:
  struct SecurityDoc {
    std::string id, label, name, kind;
    // Lets a test compare a whole list of documents with an expected vector.
    friend bool operator==(const SecurityDoc&, const SecurityDoc&) = default;
  };
  vek::Result<vek::Unit, DataError> upsert_account(const core::Account& account) override {
    std::lock_guard lock(mu);
    accounts.push_back(account.id.str());
    return vek::Unit{};
  }
  vek::Result<vek::Unit, DataError> upsert_security(std::string_view id, std::string_view label,
                                                    std::string_view name, std::string_view kind) override {
    std::lock_guard lock(mu);
    // Returns before the push, so a refused refresh leaves no entry in `securities`.
    if (fail_securities) return Err(DataError{DataError::Search{"index is read-only"}});
    securities.push_back({std::string(id), std::string(label), std::string(name), std::string(kind)});
    return vek::Unit{};
  }
  vek::Result<vek::Unit, DataError> upsert_tag(const core::TagId&, std::string_view,
                                               const std::vector<std::string>&) override {
    // Tag refreshes succeed without being recorded, so a test cannot check them here.
    return vek::Unit{};
  }
  void delete_tag(const core::TagId&) override {}

  // Guards the lists while refreshes append to them. The lists are public, so a test that reads
  // them while a refresh may still run has to take this lock itself.
  std::mutex mu;
  bool fail_securities = false;
  std::vector<std::string> accounts;
  std::vector<SecurityDoc> securities;
};

struct PortfolioFixture : ::testing::Test {
  // Declared first and so destroyed last, after the fixture has let go of the repository whose
  // database file lives in it.
  db_testing::DbDir dir;
  std::shared_ptr<SqliteRepository> repo;
  // Shared with the repository, so a test can inspect it or set `fail_securities` after SetUp.
  std::shared_ptr<RecordingSearchIndex> index = std::make_shared<RecordingSearchIndex>();

  void SetUp() override {
    auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use `repo`
    // without a check.
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<SqliteRepository>(std::move(*pool), index);
  }

  sql::PooledConnection conn() {
    auto c = repo->connection();
    // ASSERT_TRUE returns void and would not compile in a function that returns a connection.
    EXPECT_TRUE(c.ok());
    return std::move(*c);
  }
  // Each helper call takes its own connection, so do not count on two calls sharing connection
  // state such as an open transaction.
  void exec(const std::string& sql, const sql::Params& params = {}) {
    auto c = conn();
    db_testing::exec(*c, sql, params);
  }
  std::vector<sql::Row> rows(const std::string& sql, const sql::Params& params = {}) {
    auto c = conn();
    return db_testing::rows(*c, sql, params);
  }
  int64_t scalar(const std::string& sql, const sql::Params& params = {}) {
    auto c = conn();
    return db_testing::scalar(*c, sql, params);
  }
  // The first column of the first row as text.
  std::string text(const std::string& sql, const sql::Params& params = {}) {
    auto r = rows(sql, params);
    // The column is looked up by the name the row itself reports, so the query needs no alias. An
    // empty result gives a marker text, which shows up plainly in a failed comparison.
    return r.empty() ? std::string("<no row>") : db_testing::text(r.front(), std::string(r.front().name(0)));
  }
  int64_t audit_count() { return scalar("SELECT COUNT(*) FROM audit_log"); }

  // Plain rows for the foreign keys of the table under test.
  void add_account(const std::string& id) {
    exec(
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
        "VALUES (?, 'Broker', 'brokerage', 'manual', '2024-01-02T00:00:00+00:00')",
        {id});
  }
  // The id doubles as the ticker: "ABC" gives ticker "ABC" and name "ABC Inc.".
  void add_security(const std::string& id, const std::string& kind = "held") {
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency, kind) VALUES (?, ?, ?, 'stock', "
        "'USD', ?)",
        {id, id, id + " Inc.", kind});
  }
};

// Counts from midnight UTC: 2024-01-02 with 3600s is 01:00:00 on that day.
inline core::Instant at(core::Date day, std::chrono::seconds time_of_day = 0s) {
  return std::chrono::sys_days(day) + time_of_day;
}

// Goes through a day count, so month ends carry over: 2024-02-28 plus 2 days is 2024-03-01. A
// negative count goes back.
inline core::Date plus_days(core::Date day, int days) {
  return core::Date(std::chrono::sys_days(day) + std::chrono::days(days));
}

// `source` changes only the source field; `linked_via` stays Manual whatever is passed.
inline core::Account make_account(const std::string& id, const std::string& source = "manual") {
  core::Account a;
  a.id = core::AccountId(id);
  a.institution = "Broker " + id;
  a.account_type = core::AccountType::Brokerage;
  a.linked_via = core::LinkSource::Manual;
  a.created_at = at(std::chrono::year{2024} / 1 / 2, 3600s);
  a.cash_balance = core::dec("100.50");
  a.cash_currency = core::Currency::USD;
  a.source = source;
  return a;
}

// Id and ticker are the same text, as in `add_security`, but this record reaches the database only
// if the test saves it.
inline core::Security make_security(const std::string& id,
                                    core::SecurityType type = core::SecurityType::Stock) {
  core::Security s;
  s.id = core::SecurityId(id);
  s.ticker = id;
  s.name = id + " Inc.";
  s.security_type = type;
  s.currency = core::Currency::USD;
  s.source = "manual";
  return s;
}

inline core::Money usd(const char* amount) { return core::Money{core::dec(amount), core::Currency::USD}; }

}  // namespace vek::data::portfolio_testing
