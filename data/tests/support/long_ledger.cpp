/*
 * Generates one large portfolio by formula, with no randomness, and writes it into databases for
 * tests. make computes the accounts, securities, daily bars, transactions, holdings and quotes;
 * long_ledger runs it once per process and shares the result. write_long_ledger stores that data
 * through a repository. copy_long_ledger_db keeps one filled database for each name and copies its
 * files to the caller's folder, so the slow writing is done once per name.
 */
#include "data/tests/long_ledger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "data/db/db.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "data/stored/money_text.h"
#include "data/tests/temp_dir.h"

namespace vek::data::testing {

namespace {
namespace long_ledger_detail {

using namespace std::chrono;
using core::Decimal;
using core::Money;

// Splits the sign from the magnitude: -50 becomes 50 at scale 2, negative, which is -0.50.
Decimal cents(int64_t c) {
  return *Decimal::from_parts(static_cast<Decimal::u128>(c < 0 ? -c : c), 2, c < 0);
}

// The close of a day, in cents: rising slowly, the second security at twice the first.
int64_t close_cents(size_t security, size_t day) {
  // On day 0 the closes are 2,000 and 4,000 cents; on day 125 they are 2,375 and 4,750.
  return static_cast<int64_t>((2'000 + day * 3) * (security + 1));
}

LongLedger make() {
  LongLedger l;
  std::vector<sys_days> open_days;
  // Both ends are Mondays, so the last weekday kept is 2025-06-30 itself. Weekends are skipped but
  // public holidays are not, which gives 1,956 days.
  for (sys_days d = sys_days(year{2018} / January / 1); d <= sys_days(year{2025} / June / 30);
       d += std::chrono::days(1))
    if (weekday(d) != Saturday && weekday(d) != Sunday) open_days.push_back(d);
  l.today = year_month_day(open_days.back());
  for (const char* id : {"acc-a", "acc-b"}) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = "Broker";
    a.created_at = core::Instant(open_days.front());
    a.source = "manual";
    l.accounts.push_back(a);
  }
  for (const char* id : {"LLX", "LLY"}) {
    core::Security s;
    s.id = core::SecurityId(id);
    s.ticker = id;
    s.name = std::string("Long ") + id;
    s.currency = core::Currency::USD;
    s.source = "manual";
    l.securities.push_back(s);
  }
  for (size_t s = 0; s < 2; ++s)
    for (size_t d = 0; d < open_days.size(); ++d) {
      core::PriceBar b;
      b.security_id = l.securities[s].id;
      // Bars, holdings and quotes all use 21:00 on their day, so the last bar, the quote and the
      // holding of a security carry the same instant.
      b.ts = core::Instant(open_days[d]) + hours(21);
      b.open = b.high = b.low = b.close = cents(close_cents(s, d));
      b.volume = 1000;
      b.source = "yahoo";
      l.bars.push_back(b);
    }

  // Position p is account p / 2, security p % 2.
  int64_t held[4] = {0, 0, 0, 0};
  std::vector<core::Transaction> by_date;
  // Quantities are positive for sells too; the sign sits in the amount, positive for a buy and
  // negative for a sell or a dividend. The share count in held is not touched here, so each caller
  // must adjust it alongside.
  auto add = [&](size_t p, size_t day, core::TransactionKind kind, int64_t quantity, int64_t amount_cents) {
    core::Transaction t;
    char id[16];
    // Zero padding to six digits makes the text order of ids equal to their numeric order. The
    // number comes from the rows added so far, so the first is ll-000001.
    std::snprintf(id, sizeof id, "ll-%06zu", by_date.size() + 1);
    t.id = core::TransactionId(id);
    t.account_id = l.accounts[p / 2].id;
    t.security_id = l.securities[p % 2].id;
    t.kind = kind;
    t.quantity = Decimal(quantity);
    t.price = Money{cents(close_cents(p % 2, day)), core::Currency::USD};
    t.amount = Money{cents(amount_cents), core::Currency::USD};
    t.trade_date = year_month_day(open_days[day]);
    t.source = "manual";
    by_date.push_back(std::move(t));
  };
  // The opening buys: 80 a day over the first 125 weekdays, 10 shares each.
  for (size_t i = 0; i < kLongLedgerOpeningBuys; ++i) {
    // Rows go round the four positions, so each gets 20 buys a day and holds 25,000 shares after
    // the 125 days.
    const size_t p = i % 4, day = i / 80;
    add(p, day, core::TransactionKind::Buy, 10, close_cents(p % 2, day) * 10);
    held[p] += 10;
  }
  // Then 50,000 over the later days: two sells of one share, a buy of one and a
  // dividend, in turn for each position.
  const size_t later = kLongLedgerRows - kLongLedgerOpeningBuys, first_later = 125;
  for (size_t k = 0; k < later; ++k) {
    // Multiplying before dividing spreads the rows evenly in integer arithmetic. With 50,000 rows
    // over 1,831 later days, k = 0 falls on day 125 and k = 49,999 on day 1,955, the last index.
    const size_t p = k % 4, day = first_later + k * (open_days.size() - first_later) / later;
    const int64_t px = close_cents(p % 2, day);
    // Four rows in a row share a kind, one for each position, so a full turn takes 16 rows and
    // costs a position one share net. After 3,125 turns each holds 25,000 - 3,125 = 21,875.
    switch ((k / 4) % 4) {
      case 0:
      case 1:
        add(p, day, core::TransactionKind::Sell, 1, -px);
        held[p] -= 1;
        break;
      case 2:
        add(p, day, core::TransactionKind::Buy, 1, px);
        held[p] += 1;
        break;
      default: add(p, day, core::TransactionKind::Dividend, 0, -50); break;
    }
  }
  // Reversed, so the newest transaction comes first, while its id is the highest.
  l.transactions.assign(by_date.rbegin(), by_date.rend());  // ids grow with the date

  for (size_t p = 0; p < 4; ++p) {
    core::Holding h;
    h.account_id = l.accounts[p / 2].id;
    h.security_id = l.securities[p % 2].id;
    h.id = core::holding_id(h.account_id, h.security_id);
    h.quantity = Decimal(held[p]);
    // The cost is a flat 20.00 a share for both securities, not derived from the buys: 21,875
    // shares cost 437,500.00.
    h.cost_basis = Money{cents(held[p] * 2'000), core::Currency::USD};
    h.as_of = core::Instant(open_days.back()) + hours(21);
    h.source = "manual";
    l.holdings.push_back(h);
  }
  for (size_t s = 0; s < 2; ++s) {
    core::Quote q;
    q.security_id = l.securities[s].id;
    q.ts = core::Instant(open_days.back()) + hours(21);
    q.last = cents(close_cents(s, open_days.size() - 1));
    q.previous_close = cents(close_cents(s, open_days.size() - 2));
    // Closes rise by a fixed step, so the change is 0.03 for the first security and 0.06 for the
    // second.
    q.day_change = q.last - *q.previous_close;
    q.source = "yahoo";
    l.quotes.push_back(q);
  }
  return l;
}

}  // namespace long_ledger_detail
}  // namespace

const LongLedger& long_ledger() {
  // A function-local static is built once even if threads race for it, and the reference stays
  // valid until the program exits.
  static const LongLedger l = long_ledger_detail::make();
  return l;
}

void write_long_ledger(SqliteRepository& repo, const LongLedger& l) {
  auto written = repo.with_transaction([&](sql::Connection& conn) -> repo::RepoResult<vek::Unit> {
    // Accounts and securities go in first because the transactions and holdings that follow carry
    // their ids.
    for (const auto& a : l.accounts) VEK_TRY(repo::insert_account(repo, conn, a));
    for (const auto& s : l.securities) VEK_TRY(repo::upsert_security_on(repo, conn, s));
    // Plain inserts: the writer's signatures and audit rows are not what is tested here.
    VEK_TRY(
        auto* insert,
        conn.cached("INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
                    "trade_date, source, signature) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& t : l.transactions) {
      // The values follow the column list above. The last one reuses the id as the signature,
      // which keeps signatures distinct.
      auto r = insert->execute({t.id.str(), t.account_id.str(), t.security_id.str(),
                                std::string(core::key(t.kind)), t.quantity.to_string(),
                                stored::money_to_json(t.price), stored::money_to_json(t.amount),
                                core::format_date(t.trade_date), t.source, t.id.str()});
      if (!r) return Err(stored::Error(r.error()));
    }
    for (const auto& h : l.holdings) VEK_TRY(repo::upsert_holding_on(conn, h));
    for (const auto& q : l.quotes) VEK_TRY(repo::upsert_quote_on(conn, q));
    return vek::Unit{};
  });
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  auto bars = repo::store_bars(repo, l.bars);
  ASSERT_TRUE(bars.ok()) << bars.error().fmt();
}

// ready must leave an existing database at the path it is given, since the file is then opened
// without permission to create it. The name alone is the cache key: a second call with the same
// name and another ready gets the first one's database.
void copy_long_ledger_db(std::string_view name,
                         const std::function<void(const std::filesystem::path&)>& ready,
                         const std::filesystem::path& to) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<TempDir>, std::less<>> written;
  // Held through writing and copying, so two callers never fill the same entry and none copies a
  // half-written file.
  std::lock_guard lock(mu);
  auto found = written.find(name);
  if (found == written.end()) {
    auto folder = std::make_unique<TempDir>();
    const auto file = folder->path() / "vek.db";
    ready(file);
    // An assertion that fails inside ready returns only from there, so the failure has to be
    // checked here before going on.
    if (::testing::Test::HasFatalFailure()) return;
    auto pool = db::open(file, sql::OpenMode::ReadWrite);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    {
      SqliteRepository repo(std::move(*pool));
      write_long_ledger(repo, long_ledger());
      if (::testing::Test::HasFatalFailure()) return;
    }  // the last connection closed, so vek.db holds every row
    // The folder enters the map only after every row is written, so a failed attempt is not kept
    // and the next caller starts afresh.
    found = written.emplace(std::string(name), std::move(folder)).first;
  }
  std::error_code ec;
  for (const char* file : {"vek.db", "vek.db-wal"})
    if (std::filesystem::exists(found->second->path() / file, ec))
      std::filesystem::copy_file(found->second->path() / file, to / file, ec);
  ASSERT_FALSE(ec) << "cannot copy the ledger's database: " << ec.message();
}

}  // namespace vek::data::testing
