// The decoded reads the repository keeps while nothing commits: after a write, a delete
// and a statement import, through this repository or another over the same file, what
// the cache hands out is what a fresh read of the database gives; unchanged, it is the
// very list handed out before.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <thread>
#include <vector>

#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/repo/accounts.h"
#include "data/repo/audit.h"
#include "data/repo/fx_rates.h"
#include "data/repo/holdings.h"
#include "data/repo/kept_answers.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/read_cache.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "import_commit_fixture.h"

namespace vek::data::repo {
namespace {

using import_testing::day;
using import_testing::dec;

core::Transaction cache_trade(const char* id, core::Date date, const char* amount) {
  core::Transaction t;
  t.id = core::TransactionId(id);
  t.account_id = core::AccountId("A");
  t.security_id = core::SecurityId("AAPL");
  t.kind = core::TransactionKind::Buy;
  t.quantity = dec("1");
  t.price = core::Money{dec("10"), core::Currency::USD};
  t.amount = core::Money{dec(amount), core::Currency::USD};
  t.trade_date = date;
  t.source = "manual";
  return t;
}

core::PriceBar cache_bar(const char* security, int day_of_month, const char* close) {
  core::PriceBar b;
  b.security_id = core::SecurityId(security);
  b.ts = core::Instant(std::chrono::sys_days(day(2024, 4, static_cast<unsigned>(day_of_month)))) +
         std::chrono::hours(21);
  b.open = b.high = b.low = dec("1");
  b.close = dec(close);
  b.source = "yahoo";
  return b;
}

struct ReadCacheTest : import_testing::ImportFixture {
  void SetUp() override {
    ImportFixture::SetUp();
    seed_account("A");
    seed_security("AAPL");
    seed_security("MSFT");
    for (int i = 1; i <= 40; ++i) {
      const std::string id = "t" + std::to_string(100 + i);
      auto stored = upsert_transaction(*repo, cache_trade(id.c_str(), day(2024, 1, 1 + i % 28), "10"));
      ASSERT_TRUE(stored.ok()) << stored.error().fmt();
    }
    seed_holding("A", "AAPL", "manual");
  }
  // A live quote of AAPL, as a refresh stores it.
  void store_quote() {
    core::Quote q;
    q.security_id = core::SecurityId("AAPL");
    q.ts = core::now_utc();
    q.last = dec("12.5");
    q.previous_close = dec("25");
    q.day_change = dec("-12.5");
    q.source = "yahoo";
    ASSERT_TRUE(upsert_quote(*repo, q).ok());
  }
  // The ledger decoded afresh, past every cache.
  Ledger fresh_ledger() {
    auto all = list_recent_transactions(*repo, std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(all.ok());
    return all.ok() ? *all : Ledger{};
  }
  // What the cache gives, then the same read with the cache emptied: they must agree.
  void expect_fresh(SqliteRepository& through) {
    auto kept = whole_ledger(through);
    ASSERT_TRUE(kept.ok()) << kept.error().fmt();
    EXPECT_EQ(**kept, fresh_ledger());
    auto accounts = list_accounts(through);
    auto holdings = list_holdings(through);
    through.read_cache().clear();
    EXPECT_EQ(*accounts, *list_accounts(through));
    EXPECT_EQ(*holdings, *list_holdings(through));
  }
};

TEST_F(ReadCacheTest, WhatIsKeptIsWhatTheDatabaseHoldsAfterEveryKindOfChange) {
  auto first = whole_ledger(*repo);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->get(), whole_ledger(*repo)->get()) << "nothing committed: the same list";
  expect_fresh(*repo);

  // A new version of a row, a row older than every other, and a holding.
  ASSERT_TRUE(upsert_transaction(*repo, cache_trade("t105", day(2024, 1, 6), "12.50")).ok());
  ASSERT_TRUE(upsert_transaction(*repo, cache_trade("t001", day(2023, 6, 1), "7")).ok());
  seed_holding("A", "MSFT", "manual");
  expect_fresh(*repo);
  // A stored text changed in place, as no store writes it.
  exec("UPDATE transactions SET amount = '{\"amount\":\"3.000\",\"currency\":\"USD\"}' WHERE id = 't120'");
  expect_fresh(*repo);

  exec("DELETE FROM transactions WHERE id IN ('t101', 't133')");
  exec("DELETE FROM holdings WHERE security_id = 'MSFT'");
  expect_fresh(*repo);

  auto plan = import_commit::prepare_plan(
      import_testing::statement({import_testing::row("A", "AAPL", "2", "20", day(2024, 2, 9)),
                                 import_testing::row("A", "AAPL", "3", "30", day(2023, 1, 5))},
                                {import_testing::holding("A", "AAPL", "3")}),
      *repo, nullptr, false);
  ASSERT_TRUE(plan.ok()) << plan.error().fmt();
  auto committed = import_commit::commit_import(*repo, *plan, {}, [](const auto&) {});
  ASSERT_TRUE(committed.ok()) << committed.error().fmt();
  ASSERT_EQ(committed->inserted, 2u);
  expect_fresh(*repo);

  // Another repository over the same file (the agent's pool, say) shares what is kept and
  // sees this one's writes.
  auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadWrite);
  ASSERT_TRUE(pool.ok());
  SqliteRepository other(std::move(*pool));
  EXPECT_EQ(whole_ledger(other)->get(), whole_ledger(*repo)->get());
  exec("DELETE FROM transactions WHERE id = 't140'");
  expect_fresh(other);
  ASSERT_TRUE(upsert_transaction(other, cache_trade("t200", day(2024, 5, 1), "5")).ok());
  expect_fresh(*repo);
}

// The agent's read (a read-only repository over the file) after each kind of write to the
// transactions, from the window's repository or by plain SQL as another process would
// write: never the list kept before it. A commit that writes no transaction reads no row.
TEST_F(ReadCacheTest, EveryWriteOfATransactionIsSeenAndOtherCommitsReadNoRow) {
  seed_account("B");
  auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadOnly);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  SqliteRepository agent(std::move(*pool));
  const ReadCache& cache = agent.read_cache();
  auto ledger = [&]() -> std::shared_ptr<const Ledger> {
    auto l = whole_ledger(agent);
    EXPECT_TRUE(l.ok()) << l.error().fmt();
    return l.ok() ? *l : std::make_shared<const Ledger>();
  };
  ASSERT_FALSE(ledger()->empty());

  struct Write {
    const char* what;
    std::function<void()> write;
  };
  const Write elsewhere[] = {
      {"a holding", [&] { seed_holding("A", "MSFT", "manual"); }},
      {"a bar", [&] { ASSERT_TRUE(store_bars(*repo, std::vector{cache_bar("AAPL", 3, "12")}).ok()); }},
      {"a quote", [&] { store_quote(); }},
      {"an account renamed by hand", [&] { exec("UPDATE accounts SET nickname = 'Kept' WHERE id = 'A'"); }},
  };
  for (const auto& w : elsewhere) {
    const auto before = ledger();
    const uint64_t reads = cache.reads().ledger;
    w.write();
    EXPECT_EQ(agent.read_cache().current_ledger(), before) << w.what;
    EXPECT_EQ(ledger().get(), before.get()) << w.what;
    EXPECT_EQ(cache.reads().ledger, reads) << w.what;
  }

  const Write writers[] = {
      {"a new row",
       [&] { ASSERT_TRUE(upsert_transaction(*repo, cache_trade("t300", day(2024, 3, 1), "4")).ok()); }},
      {"a new version of a row",
       [&] { ASSERT_TRUE(upsert_transaction(*repo, cache_trade("t105", day(2024, 1, 6), "99")).ok()); }},
      {"a batch, as the split check and a sync store rows",
       [&] {
         const std::vector batch{cache_trade("t301", day(2022, 2, 1), "1"),
                                 cache_trade("t302", day(2025, 2, 1), "2")};
         ASSERT_TRUE(upsert_transactions(*repo, batch).ok());
       }},
      {"a statement import",
       [&] {
         auto plan = import_commit::prepare_plan(
             import_testing::statement({import_testing::row("A", "AAPL", "5", "50", day(2024, 2, 19))},
                                       {import_testing::holding("A", "AAPL", "5")}),
             *repo, nullptr, false);
         ASSERT_TRUE(plan.ok()) << plan.error().fmt();
         ASSERT_TRUE(import_commit::commit_import(*repo, *plan, {}, [](const auto&) {}).ok());
       }},
      {"a memo written in place",
       [&] { exec("UPDATE transactions SET memo = 'rebalance' WHERE id = 't110'"); }},
      {"an account's rows moved, as an adoption moves them",
       [&] { exec("UPDATE transactions SET account_id = 'B' WHERE id IN ('t111', 't112')"); }},
      {"a delete, as a sync makes it", [&] { exec("DELETE FROM transactions WHERE id = 't120'"); }},
      {"every row deleted", [&] { exec("DELETE FROM transactions"); }},
  };
  for (const auto& w : writers) {
    const uint64_t reads = cache.reads().ledger;
    w.write();
    // Whether the whole ledger is at hand is told without reading it.
    EXPECT_EQ(agent.read_cache().current_ledger(), nullptr) << w.what;
    EXPECT_EQ(cache.reads().ledger, reads) << w.what;
    EXPECT_EQ(*ledger(), fresh_ledger()) << w.what;
    EXPECT_EQ(cache.reads().ledger, reads + 1) << w.what;
    // Kept as long as the file stays, so with no spare room.
    EXPECT_EQ(ledger()->capacity(), ledger()->size()) << w.what;
  }
  EXPECT_TRUE(ledger()->empty());
}

// The holdings, the securities and the exchange rates outlast the commits that leave their
// table alone (an agent's connect writes an audit row, a refresh a quote) and are read
// again, once, after any write to it, by the window's stores or by plain SQL.
TEST_F(ReadCacheTest, TheHoldingsSecuritiesRatesAndQuotesOutlastCommitsToOtherTables) {
  store_quote();
  exec(
      "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) "
      "VALUES ('EUR', '2024-01-02', '1.10', '2024-01-02T00:00:00Z')");
  auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadOnly);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  SqliteRepository agent(std::move(*pool));
  // Each table's list as the cache hands it out, written out.
  struct Table {
    const char* key;
    std::function<std::string()> read;
  };
  auto written = [](const auto& list, auto row) {
    EXPECT_TRUE(list.ok());
    std::string out;
    if (list.ok())
      for (const auto& r : *list) out += row(r) + ";";
    return out;
  };
  const Table tables[] = {
      {"holdings",
       [&] {
         return written(list_holdings(agent), [](const core::Holding& h) {
           return h.id.str() + " " + h.quantity.to_string() + " " + h.cost_basis.amount.to_string();
         });
       }},
      {"securities",
       [&] {
         return written(list_securities(agent),
                        [](const core::Security& x) { return x.id.str() + " " + x.name; });
       }},
      {"fx_rates",
       [&] {
         return written(load_fx_rates_since(agent, std::nullopt), [](const core::FxRateRow& r) {
           return std::string(core::code(r.currency)) + " " + core::format_date(r.date) + " " +
                  r.usd_per_unit.to_string();
         });
       }},
      // Measured across a split on its day, which the ledger records.
      {"live_quotes",
       [&] {
         return written(list_live_quotes(agent), [](const core::Quote& q) {
           return q.security_id.str() + " " + q.last.to_string() + " " +
                  (q.previous_close ? q.previous_close->to_string() : "-") + " " + q.day_change.to_string();
         });
       }},
  };
  auto reads_of = [&](const char* key) {
    const auto reads = agent.read_cache().reads().values_by_key;
    const auto it = reads.find(key);
    return it == reads.end() ? uint64_t{0} : it->second;
  };

  struct Write {
    const char* what;
    std::function<void()> write;
    const char* table;  // the one it changes; none for the others
  };
  const Write writes[] = {
      {"an audit row",
       [&] {
         ASSERT_TRUE(record_audit(*repo, stored::AuditAction::custom("agent.connected"), "probe",
                                  stored::AuditActor::Agent)
                         .ok());
       },
       nullptr},
      // A ledger account's position follows its rows.
      {"a transaction",
       [&] { ASSERT_TRUE(upsert_transaction(*repo, cache_trade("t300", day(2024, 3, 1), "4")).ok()); },
       "holdings"},
      {"a kept answer",
       [&] {
         ASSERT_TRUE(store_kept_answer(*repo, "probe", "1", {1, 2}).ok());
       },
       nullptr},
      {"a quote", [&] { store_quote(); }, "live_quotes"},
      {"a quote deleted by hand", [&] { exec("DELETE FROM quotes_live WHERE security_id = 'AAPL'"); },
       "live_quotes"},
      {"a quote written by hand",
       [&] {
         exec(
             "INSERT INTO quotes_live (security_id, ts, last, day_change, source, previous_close) "
             "VALUES ('AAPL', '" +
             core::format_rfc3339_z(core::now_utc()) + "', '12.5', '-12.5', 'yahoo', '25')");
       },
       "live_quotes"},
      // The quote is read no more, and its day's move is measured across the split.
      {"a split on the quote's day",
       [&] {
         core::Transaction split = cache_trade("t301", core::utc_date(core::now_utc()), "0");
         split.kind = core::TransactionKind::Split;
         split.quantity = dec("2");
         auto stored = upsert_transaction(*repo, split);
         ASSERT_TRUE(stored.ok()) << stored.error().fmt();
       },
       "holdings"},
      {"an account renamed by hand", [&] { exec("UPDATE accounts SET nickname = 'Kept' WHERE id = 'A'"); },
       nullptr},
      {"a holding stored", [&] { seed_holding("A", "MSFT", "manual"); }, "holdings"},
      {"a quantity written in place",
       [&] { exec("UPDATE holdings SET quantity = '7' WHERE security_id = 'MSFT'"); }, "holdings"},
      {"a holding deleted", [&] { exec("DELETE FROM holdings WHERE security_id = 'AAPL'"); }, "holdings"},
      {"a security stored", [&] { seed_security("NVDA"); }, "securities"},
      {"a security renamed by hand",
       [&] { exec("UPDATE securities SET name = 'Renamed' WHERE id = 'MSFT'"); }, "securities"},
      {"a rate stored",
       [&] {
         exec(
             "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) "
             "VALUES ('EUR', '2024-01-03', '1.11', '2024-01-03T00:00:00Z')");
       },
       "fx_rates"},
      {"every rate deleted", [&] { exec("DELETE FROM fx_rates"); }, "fx_rates"},
  };
  for (const auto& w : writes) {
    std::map<std::string, uint64_t> before;
    for (const auto& t : tables) {
      t.read();
      before[t.key] = reads_of(t.key);
    }
    w.write();
    std::map<std::string, std::string> kept;
    for (const auto& t : tables) {
      kept[t.key] = t.read();
      const bool changed = w.table && std::string_view(w.table) == t.key;
      EXPECT_EQ(reads_of(t.key), before[t.key] + (changed ? 1 : 0)) << w.what << ": " << t.key;
    }
    agent.read_cache().clear();
    for (const auto& t : tables) EXPECT_EQ(kept[t.key], t.read()) << w.what << ": " << t.key;
  }
}

// After a write only the rows it named are read; the others are the list before, in their
// places, whatever the write did to the order or the rows' numbers.
TEST_F(ReadCacheTest, AWriteReadsOnlyTheRowsItChanged) {
  const ReadCache& cache = repo->read_cache();
  struct Write {
    const char* what;
    std::function<void()> write;
    uint64_t rows;  // read from the database
  };
  const Write writes[] = {
      {"a row dated among the others",
       [&] { ASSERT_TRUE(upsert_transaction(*repo, cache_trade("t400", day(2024, 1, 9), "3")).ok()); }, 1},
      {"a row moved to the front",
       [&] { exec("UPDATE transactions SET trade_date = '2026-05-01' WHERE id = 't110'"); }, 1},
      {"two rows in one statement",
       [&] { exec("UPDATE transactions SET memo = 'paired' WHERE id IN ('t111', 't112')"); }, 2},
      {"a delete", [&] { exec("DELETE FROM transactions WHERE id = 't120'"); }, 0},
      {"the rows numbered again", [&] { exec("VACUUM"); }, 0},
      {"a row after the numbering",
       [&] { ASSERT_TRUE(upsert_transaction(*repo, cache_trade("t401", day(2024, 1, 2), "4")).ok()); }, 1},
  };
  for (const auto& w : writes) {
    const auto before = whole_ledger(*repo);
    ASSERT_TRUE(before.ok());
    const uint64_t rows = cache.reads().ledger_rows;
    w.write();
    ASSERT_FALSE(HasFatalFailure()) << w.what;
    const auto after = whole_ledger(*repo);
    ASSERT_TRUE(after.ok()) << w.what << ": " << after.error().fmt();
    EXPECT_EQ(**after, fresh_ledger()) << w.what;
    EXPECT_EQ(cache.reads().ledger_rows - rows, w.rows) << w.what;
    const auto origin = repo->read_cache().origin_of(*after);
    if (after->get() == before->get()) continue;
    ASSERT_TRUE(origin && origin->links(after->get(), before->get())) << w.what;
    size_t fresh = 0;
    for (size_t i = 0; i < (*after)->size(); ++i) {
      const uint32_t j = origin->from[i];
      if (j == LedgerOrigin::kNew)
        ++fresh;
      else
        EXPECT_EQ((**after)[i], (**before)[j]) << w.what << " row " << i;
    }
    EXPECT_EQ(fresh, w.rows) << w.what;
  }
}

TEST_F(ReadCacheTest, ARowThatNoLongerDecodesFailsTheLedgerAndIsNotKept) {
  ASSERT_TRUE(whole_ledger(*repo).ok());
  exec("UPDATE transactions SET trade_date = 'soon' WHERE id = 't110'");
  auto broken = whole_ledger(*repo);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().fmt(), list_recent_transactions(*repo, 100).error().fmt());
  exec("UPDATE transactions SET trade_date = '2024-01-11' WHERE id = 't110'");
  expect_fresh(*repo);
}

TEST_F(ReadCacheTest, CallersOfAKeyWhoseReadIsUnderWayShareThatOneRead) {
  ReadCache& cache = repo->read_cache();
  const uint64_t reads_before = cache.reads().values;
  std::atomic<int> loads{0}, asking{0};
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  auto load = [&]() -> RepoResult<int> {
    ++loads;
    released.wait();
    return 7;
  };
  std::vector<const int*> got(4, nullptr);
  std::vector<std::thread> callers;
  for (size_t i = 0; i < got.size(); ++i)
    callers.emplace_back([&, i] {
      ++asking;
      auto value = cache.get<int>("shared", load);
      if (value.ok()) got[i] = value->get();
    });
  while (asking < 4) std::this_thread::yield();
  // Gives the others the moment to find the first read under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release.set_value();
  for (auto& c : callers) c.join();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(cache.reads().values, reads_before + 1);
  for (const int* v : got) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v, got.front()) << "one value for every caller";
  }
  // A commit since: the next caller reads again.
  exec("DELETE FROM transactions WHERE id = 't101'");
  EXPECT_EQ(**cache.get<int>("shared", load), 7);
  EXPECT_EQ(loads, 2);
}

TEST_F(ReadCacheTest, BarsAfterAStoreAreWhatAFreshReadGives) {
  ASSERT_TRUE(store_bars(*repo, std::vector{cache_bar("AAPL", 1, "10"), cache_bar("AAPL", 2, "11"),
                                            cache_bar("MSFT", 1, "20"), cache_bar("MSFT", 2, "21")})
                  .ok());
  const std::vector<core::SecurityId> ids = {core::SecurityId("AAPL"), core::SecurityId("MSFT")};
  auto fresh = [&] { return *load_price_series(*repo, ids, 2); };
  auto kept = repo->read_cache().price_series(*repo, ids, 2);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(**kept, fresh());
  EXPECT_EQ(repo->read_cache().price_series(*repo, ids, 2)->get(), kept->get()) << "nothing stored since";
  // One security's new bar and a changed one: only it is read again.
  ASSERT_TRUE(store_bars(*repo, std::vector{cache_bar("MSFT", 2, "22"), cache_bar("MSFT", 3, "23")}).ok());
  auto after = repo->read_cache().price_series(*repo, ids, 2);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(**after, fresh());
  EXPECT_EQ((*after)->at(core::SecurityId("MSFT")).price.back(), dec("23"));
  EXPECT_EQ((*after)->at(core::SecurityId("AAPL")).size(), 2u);
}

// The window's and the agent's lists of bars, asked for in turn, are both kept: neither
// reads every bar again after the other's read. A third list drops the one asked for
// least recently.
TEST_F(ReadCacheTest, TwoListsOfBarsAreKeptSideBySide) {
  std::vector<core::PriceBar> bars;
  for (int d = 1; d <= 8; ++d) {
    bars.push_back(cache_bar("AAPL", d, std::to_string(100 + d).c_str()));
    bars.push_back(cache_bar("MSFT", d, std::to_string(200 + d).c_str()));
  }
  ASSERT_TRUE(store_bars(*repo, bars).ok());
  ReadCache& cache = repo->read_cache();
  const std::vector<core::SecurityId> both = {core::SecurityId("AAPL"), core::SecurityId("MSFT")};
  const std::vector<core::SecurityId> one = {core::SecurityId("AAPL")};
  auto series = [&](const std::vector<core::SecurityId>& ids, uint32_t limit) {
    auto got = cache.price_series(*repo, ids, limit);
    EXPECT_TRUE(got.ok());
    return got.ok() ? *got : nullptr;
  };
  auto fresh = [&](const std::vector<core::SecurityId>& ids, uint32_t limit) {
    return *load_price_series(*repo, ids, limit);
  };
  const auto window = series(both, 6);
  const auto agent = series(both, 3);
  const uint64_t reads = cache.reads().series;
  for (int turn = 0; turn < 3; ++turn) {
    EXPECT_EQ(series(both, 6).get(), window.get());
    EXPECT_EQ(series(both, 3).get(), agent.get());
  }
  EXPECT_EQ(cache.reads().series, reads);

  // A store: each list is read again once, and is what a fresh read gives.
  ASSERT_TRUE(store_bars(*repo, std::vector{cache_bar("MSFT", 9, "300")}).ok());
  EXPECT_EQ(*series(both, 6), fresh(both, 6));
  EXPECT_EQ(*series(both, 3), fresh(both, 3));
  EXPECT_EQ(*series(both, 6), fresh(both, 6));
  EXPECT_EQ(cache.reads().series, reads + 2);

  // Another list: the one asked for least recently (the agent's) goes, the window's stays.
  const auto kept = series(both, 6);
  EXPECT_EQ(*series(one, 6), fresh(one, 6));
  EXPECT_EQ(series(both, 6).get(), kept.get());
  EXPECT_EQ(*series(both, 3), fresh(both, 3));
  EXPECT_EQ(cache.reads().series, reads + 4);
}

TEST_F(ReadCacheTest, PriceGenerationsTellWhichSecuritiesChangedAndFromWhen) {
  ReadCache& cache = repo->read_cache();
  const uint64_t start = cache.price_generation();
  const core::SecurityId ids[] = {core::SecurityId("AAPL"), core::SecurityId("MSFT")};
  const core::Instant april(std::chrono::sys_days(day(2024, 4, 1)));
  repo->bump_price_generation(std::span(ids, 1));
  cache.prices_changed(std::map<std::string, core::Instant>{{"MSFT", april}});
  EXPECT_EQ(cache.price_generation(), start + 2);
  using Since = std::map<std::string, core::Instant>;
  EXPECT_EQ(cache.prices_changed_since(start), (Since{{"AAPL", core::Instant::min()}, {"MSFT", april}}));
  EXPECT_EQ(cache.prices_changed_since(start + 1), (Since{{"MSFT", april}}));
  EXPECT_EQ(cache.prices_changed_since(start + 2), Since{});
  repo->bump_price_generation();
  EXPECT_EQ(cache.prices_changed_since(start + 2), std::nullopt) << "a sweep may have changed any";
}

// A full list of the newest bars: a new day read alone drops the oldest; a store that
// leaves fewer bars than the list held reads the whole security again.
TEST_F(ReadCacheTest, ANewDayOfBarsIsReadAloneAndStillGivesTheNewestOnes) {
  std::vector<core::PriceBar> bars;
  for (int d = 1; d <= 20; ++d) bars.push_back(cache_bar("AAPL", d, std::to_string(100 + d).c_str()));
  ASSERT_TRUE(store_bars(*repo, bars).ok());
  const std::vector<core::SecurityId> ids = {core::SecurityId("AAPL")};
  auto fresh = [&] { return *load_price_series(*repo, ids, 5); };
  ASSERT_TRUE(repo->read_cache().price_series(*repo, ids, 5).ok());
  ASSERT_TRUE(store_bars(*repo, std::vector{cache_bar("AAPL", 21, "200")}).ok());
  auto after = repo->read_cache().price_series(*repo, ids, 5);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(**after, fresh());
  EXPECT_EQ((*after)->at(ids[0]).price.front(), dec("117"));
  // The newest day again at another time, and a corrupt row among the newest.
  core::PriceBar later = cache_bar("AAPL", 21, "201");
  later.ts += std::chrono::hours(1);
  ASSERT_TRUE(store_bars(*repo, std::vector{later}).ok());
  exec("UPDATE prices SET close = 'x' WHERE security_id = 'AAPL' AND close = '119'");
  repo->read_cache().prices_changed(
      std::map<std::string, core::Instant>{{"AAPL", core::Instant(std::chrono::sys_days(day(2024, 4, 19)))}});
  after = repo->read_cache().price_series(*repo, ids, 5);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(**after, fresh());
  EXPECT_EQ((*after)->at(ids[0]).price.front(), dec("116"));
}

}  // namespace
}  // namespace vek::data::repo
