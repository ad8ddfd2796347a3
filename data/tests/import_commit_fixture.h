/*
 * Gives import tests a database to seed, sample statements to import and a symbol search under
 * their control. The seed methods of ImportFixture fill in plain defaults, let the test adjust
 * some of them, and store the result through write, which wraps each one in its own transaction.
 * The free functions build rows, holdings and stored buys in memory, and statement gathers rows
 * and holdings into the parsed form that the import takes. FakeSymbolSearch stands in for the
 * online search and keeps a record of what it was asked.
 */
#pragma once
// A migrated temporary database for the import tests, with writers that seed it through
// the repository, a statement builder, and a symbol search that answers from a table.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/import.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "data/yahoo/search.h"
#include "store_fixture.h"

namespace vek::data::import_testing {

using core::dec;

inline core::Date day(int y, unsigned m, unsigned d) {
  return core::Date(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d));
}

// Answers each query from `answers`; a query in `failing` fails; every query is recorded.
class FakeSymbolSearch final : public yahoo::SymbolSearchSource {
 public:
  // The limit is ignored, so a test gets back all the hits it entered for a query.
  vek::Result<std::vector<yahoo::SymbolHit>, DataError> search(std::string_view query, size_t) override {
    // Guards the record and both tables when searches overlap. The fields are public and a test
    // touches them without this lock, so it should set them before the searches start and read
    // them after they end.
    std::lock_guard lock(mu);
    // Recorded before the failure check, so failing and repeated queries show up in the list too.
    queries.emplace_back(query);
    if (failing.count(std::string(query))) return Err(DataError{DataError::Other{"search is down"}});
    auto it = answers.find(std::string(query));
    // A query without an entry succeeds with no hits, which is a different outcome from a failed
    // search. The lookup is by exact text, case included.
    return it == answers.end() ? std::vector<yahoo::SymbolHit>{} : it->second;
  }

  std::mutex mu;
  std::map<std::string, std::vector<yahoo::SymbolHit>> answers;
  std::set<std::string> failing;
  std::vector<std::string> queries;
};

struct ImportFixture : store_testing::StoreFixture {
  void seed_account(const std::string& id, const std::function<void(core::Account&)>& edit = {}) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = "Broker";
    a.source = "manual";
    a.created_at = std::chrono::sys_days(day(2024, 1, 2));
    // Runs after the defaults are set, so the test's edit can override each of them, even the id.
    if (edit) edit(a);
    write([&](sql::Connection& c) { return repo::insert_account(*repo, c, a); });
  }
  void seed_security(const std::string& id, const std::function<void(core::Security&)>& edit = {}) {
    core::Security s;
    s.id = core::SecurityId(id);
    s.ticker = id;
    s.name = id + " Inc.";
    s.source = "manual";
    if (edit) edit(s);
    write([&](sql::Connection& c) { return repo::upsert_security_on(*repo, c, s); });
  }
  void seed_transaction(const core::Transaction& t, const std::string& signature) {
    write([&](sql::Connection& c) { return repo::upsert_transaction_on(c, t, signature); });
  }
  void seed_holding(const std::string& account, const std::string& security, const std::string& source) {
    core::Holding h;
    h.account_id = core::AccountId(account);
    h.security_id = core::SecurityId(security);
    // Derived from the two ids, which therefore must be set first. Seeding the same account and
    // security again produces the same holding id.
    h.id = core::holding_id(h.account_id, h.security_id);
    h.quantity = dec("1");
    h.cost_basis = {dec("10"), core::Currency::USD};
    h.as_of = std::chrono::sys_days(day(2024, 1, 2));
    h.source = source;
    write([&](sql::Connection& c) { return repo::upsert_holding_on(c, h); });
  }
  void write(const std::function<repo::RepoResult<vek::Unit>(sql::Connection&)>& body) {
    auto r = repo->with_transaction(body);
    // A failed assertion leaves only this function: the test is marked as failed but carries on
    // after the seed call, so later failures may just follow from this one.
    ASSERT_TRUE(r.ok()) << r.error().fmt();
  }
};

inline core::StatementRow row(std::string account, std::string symbol, const char* quantity,
                              const char* amount, core::Date trade = day(2024, 3, 1),
                              core::TransactionKind kind = core::TransactionKind::Buy,
                              core::Currency currency = core::Currency::USD) {
  core::StatementRow r;
  r.account = std::move(account);
  r.symbol = std::move(symbol);
  r.quantity = dec(quantity);
  r.amount = dec(amount);
  // The price does not follow from the arguments, so a test that needs figures that agree has to
  // pass a matching amount, such as 2 shares and 20. The reference stays unset until statement
  // numbers the rows.
  r.price = dec("10");
  r.trade_date = trade;
  r.kind = kind;
  r.currency = currency;
  return r;
}

inline core::StatementHolding holding(std::string account, std::string symbol, const char* quantity,
                                      core::Currency currency = core::Currency::USD) {
  core::StatementHolding h;
  h.account = std::move(account);
  h.symbol = std::move(symbol);
  h.quantity = dec(quantity);
  // The cost is 100 for the whole position whatever the quantity: 10 shares cost 10 each and 20
  // shares cost 5 each.
  h.cost_basis = dec("100");
  h.as_of = *core::start_of_day(day(2024, 3, 31));
  h.currency = currency;
  return h;
}

// A stored buy of AAPL at 10 in the account, as `source` wrote it.
inline core::Transaction stored_buy(std::string id, std::string account, std::string source,
                                    const char* quantity = "2", const char* amount = "20",
                                    core::Date trade = day(2024, 2, 1)) {
  core::Transaction t;
  t.id = core::TransactionId(std::move(id));
  t.account_id = core::AccountId(std::move(account));
  t.security_id = core::SecurityId("AAPL");
  t.kind = core::TransactionKind::Buy;
  t.quantity = dec(quantity);
  t.price = {dec("10"), core::Currency::USD};
  t.amount = {dec(amount), core::Currency::USD};
  t.trade_date = trade;
  t.source = std::move(source);
  return t;
}

// Accounts, securities and tickers filled from the rows and holdings, references in
// sorted order as the readers give them.
inline std::shared_ptr<const core::ParsedStatement> statement(
    std::vector<core::StatementRow> rows, std::vector<core::StatementHolding> holdings = {},
    std::vector<core::StatementSecurity> securities = {}) {
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  // The same hash and name go into each statement built here, so two of them cannot be told apart
  // by their file.
  st->file_sha256 = "abc123";
  st->source_name = "export.csv";
  st->layout = "generic";
  // Sets drop repeats and sort, so the order in which a test lists its rows does not reach the
  // accounts or tickers.
  std::set<std::string> accounts, tickers;
  for (const auto& r : rows) accounts.insert(r.account), tickers.insert(r.symbol);
  for (const auto& h : holdings) accounts.insert(h.account), tickers.insert(h.symbol);
  // Must follow both insert loops. Symbols that the statement describes as securities, and cash,
  // are not left as bare tickers: rows of AAPL, VTI and CASH with a security for VTI leave only
  // AAPL.
  for (const auto& s : securities) tickers.erase(s.symbol);
  tickers.erase("CASH");
  st->accounts.assign(accounts.begin(), accounts.end());
  st->tickers.assign(tickers.begin(), tickers.end());
  // Numbers the rows from 1 in the order given and overwrites a reference the test had set. It has
  // to happen before the rows are moved into the statement.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].reference = std::to_string(i + 1);
  st->rows = std::move(rows);
  st->holdings = std::move(holdings);
  st->securities = std::move(securities);
  return st;
}

}  // namespace vek::data::import_testing
