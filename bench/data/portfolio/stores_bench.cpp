// The stores on generated S, M and L portfolios in a temporary database: the ledger
// writer, the daily bar refresh and full bar history, the transactions page with every
// filter and sort and its last page, and loading the whole ledger and every bar (as bars and as series). Each
// sits beside a reference in the same run: raw prepared inserts of the same rows, one batch instead of one
// store per security, the unfiltered page, raw steps over the ledger. "peak_MB" is the heap one call needed
// beyond what was in use.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

#include "bench/support/alloc_meter.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/datetime.h"
#include "data/repo/prices.h"
#include "data/repo/transaction_listing.h"
#include "data/repo/transactions.h"
#include "data/stored/values.h"

namespace {

using namespace vek;
using bench::Size;
using Clock = std::chrono::steady_clock;

// The first benchmark argument is the numeric value of the size, so the ranges registered below
// depend on the order of that enum.
Size size_arg(const benchmark::State& state) { return static_cast<Size>(state.range(0)); }
double megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Generates a size on first use and keeps it until the process ends, so the returned reference
// stays valid. The cache has no lock, which suits benchmarks registered without threads. Call it
// before the timed loop, or generation is measured too.
const bench::Portfolio& portfolio(Size size) {
  static std::map<Size, std::unique_ptr<bench::Portfolio>> cache;
  auto& slot = cache[size];
  if (!slot) slot = std::make_unique<bench::Portfolio>(bench::generate(size));
  return *slot;
}

// Steps a prepared insert; the message is read after the step it explains.
void step_done(sqlite3* db, sqlite3_stmt* st);

// Ends the whole process, so no figures are reported for work that failed. `what` is evaluated on
// success too, which is why callers ask for error() only after checking ok().
void must(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << what << "\n";
    std::abort();
  }
}

void step_done(sqlite3* db, sqlite3_stmt* st) {
  // The step needs a statement of its own: arguments of one call have no fixed evaluation order,
  // so the message could otherwise be read before the step ran.
  const int rc = sqlite3_step(st);
  must(rc == SQLITE_DONE, sqlite3_errmsg(db));
  // A stepped statement must be reset before it can be bound again. The reset keeps the old
  // bindings, so callers rebind each parameter for the next row.
  sqlite3_reset(st);
}

std::unique_ptr<bench::TempDatabase> fresh_database() {
  auto db = bench::TempDatabase::open();
  must(db.ok(), db.ok() ? "" : db.error().fmt());
  return std::move(*db);
}

// A database holding the whole portfolio, written once per size.
bench::TempDatabase& filled(Size size) {
  // Benchmarks of the same size share this database, and the bar refreshes below write to it. A
  // later read in the same process therefore sees the closes they stored. A failed fill aborts, so
  // no half-filled database stays in the cache.
  static std::map<Size, std::unique_ptr<bench::TempDatabase>> cache;
  auto& slot = cache[size];
  if (!slot) {
    slot = fresh_database();
    auto w = bench::write_portfolio(slot->repo(), portfolio(size));
    must(w.ok(), w.ok() ? "" : w.error().fmt());
  }
  return *slot;
}

// Accounts and securities only, so the transactions' references hold.
std::unique_ptr<bench::TempDatabase> with_accounts_and_securities(const bench::Portfolio& p) {
  auto db = fresh_database();
  // The members not copied stay empty, so transactions and bars are left for the benchmark itself
  // to write.
  bench::Portfolio bare;
  bare.accounts = p.accounts;
  bare.securities = p.securities;
  auto w = bench::write_portfolio(db->repo(), bare);
  must(w.ok(), w.ok() ? "" : w.error().fmt());
  return db;
}

void BM_LedgerWriter(benchmark::State& state) {
  const auto& p = portfolio(size_arg(state));
  for (auto _ : state) {
    state.PauseTiming();
    auto db = with_accounts_and_securities(p);
    state.ResumeTiming();
    // The ledger goes in as one transaction, so the time covers a single commit, as in the raw
    // reference below.
    auto w = db->repo().with_transaction([&](data::sql::Connection& conn) {
      return data::repo::upsert_transactions_on(conn, p.transactions);
    });
    must(w.ok(), "ledger write failed");
    state.PauseTiming();
    // Destroyed while the clock is stopped, so tearing the database down is not part of the write
    // time.
    db.reset();
    state.ResumeTiming();
  }
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(p.transactions.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(bench::size_name(size_arg(state)));
}
// XL (3) beside L: ten times the rows, which a linear writer takes ten times as long over.
BENCHMARK(BM_LedgerWriter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Raw SQLite: one prepared insert of the same rows and one of their audit rows, reused,
// in one transaction.
void BM_ReferenceRawLedgerInsert(benchmark::State& state) {
  const auto& p = portfolio(size_arg(state));
  for (auto _ : state) {
    state.PauseTiming();
    auto db = with_accounts_and_securities(p);
    // A second connection to the file the store has just created. The tables come from the store's
    // own schema, and only the way of inserting differs.
    const std::string path = (db->folder() / "vek.db").string();
    sqlite3* raw = nullptr;
    must(sqlite3_open(path.c_str(), &raw) == SQLITE_OK, "open");
    // SQLite keeps synchronous and foreign_keys per connection, so this handle has to set them
    // itself. With foreign_keys on, each insert also looks up the account and security it refers
    // to.
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr,
                 nullptr, nullptr);
    state.ResumeTiming();
    // Preparing the statements falls inside the timed part, once per iteration and not once per
    // row.
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* audit = nullptr;
    // Fourteen columns but eleven parameters: settle_date, fees and subtype are literal NULLs.
    // Parameter 9 therefore fills source, the tenth column, and the array bound below must follow
    // the order of the question marks and not that of the columns.
    sqlite3_prepare_v2(
        raw,
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "settle_date, source, fees, subtype, iso_currency_code, signature) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, NULL, NULL, ?, ?)",
        -1, &ins, nullptr);
    sqlite3_prepare_v2(
        raw, "INSERT INTO audit_log (action, detail, created_at, actor) VALUES ('import', ?, ?, 'user')", -1,
        &audit, nullptr);
    // A failed prepare leaves its pointer null, so this one check covers both statements.
    must(ins && audit, sqlite3_errmsg(raw));
    // Takes the write lock at once instead of at the first insert. The single transaction spares a
    // commit per row.
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::string now = "2026-06-30T21:00:00Z";
    // Declared inside the loop because each iteration starts with an empty table, so the
    // occurrence counts must start from zero as well.
    std::unordered_map<std::string, uint64_t> seen;
    for (const auto& t : p.transactions) {
      // Named strings, because they are bound with SQLITE_STATIC: SQLite keeps only the pointer,
      // and the text must outlive the step. A temporary would be gone by then.
      const std::string q = t.quantity.to_string(), price = t.price.amount.to_string(),
                        amount = t.amount.amount.to_string();
      const std::string day = core::format_date(t.trade_date), kind(core::key(t.kind)),
                        cur(core::code(t.amount.currency));
      std::string sig = data::repo::transaction_signature(t);
      // The map counts how often a signature has occurred: the first transaction with it passes 1,
      // an identical second one passes 2. The count is taken on the plain signature, before `sig`
      // is overwritten.
      sig = core::transaction::signature_key(sig, ++seen[sig]);
      // Pointers avoid copying the ids. Taking the address of str() compiles only because it
      // returns a reference into the transaction, which outlives the step.
      const std::string* texts[] = {&t.id.str(),
                                    &t.account_id.str(),
                                    &t.security_id.str(),
                                    &kind,
                                    &q,
                                    &price,
                                    &amount,
                                    &day,
                                    &t.source,
                                    &cur,
                                    &sig};
      // SQLite numbers parameters from 1 and the array starts at 0, so texts[0] goes to parameter
      // 1 and texts[10] to parameter 11. The length -1 means up to the terminating zero.
      for (int i = 0; i < 11; ++i) sqlite3_bind_text(ins, i + 1, texts[i]->c_str(), -1, SQLITE_STATIC);
      step_done(raw, ins);
      const std::string detail = "inserted transaction " + t.id.str();
      sqlite3_bind_text(audit, 1, detail.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(audit, 2, now.c_str(), -1, SQLITE_STATIC);
      step_done(raw, audit);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    // Both statements must be finalized before the close below, since sqlite3_close refuses with
    // SQLITE_BUSY while a statement is open.
    sqlite3_finalize(ins);
    sqlite3_finalize(audit);
    state.PauseTiming();
    sqlite3_close(raw);
    db.reset();
    state.ResumeTiming();
  }
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(p.transactions.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(bench::size_name(size_arg(state)));
}
// The same sizes and iteration count as the writer above, so the two rates can be set side by
// side. The fixed count also limits the untimed setup, which builds one database per iteration.
BENCHMARK(BM_ReferenceRawLedgerInsert)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Each security's newest bar again with a new close, as the daily refresh stores it.
std::vector<core::PriceBar> last_bars(const bench::Portfolio& p) {
  std::vector<core::PriceBar> out;
  for (const auto& [id, list] : p.bars) {
    // Takes a copy, so the cached portfolio stays as generated. Each list must hold at least one
    // bar, since back() on an empty vector is undefined, and its newest bar must come last.
    core::PriceBar b = list.back();
    // Only the close moves: 101.25 becomes 102.25, while time, open, high and low stay the same.
    b.close = b.close + core::Decimal(1);
    out.push_back(std::move(b));
  }
  return out;
}

void BM_StoreBarsLastDayEach(benchmark::State& state) {
  auto& db = filled(size_arg(state));
  const auto bars = last_bars(portfolio(size_arg(state)));
  // A span of one bar makes one store_bars call per security: 500 securities would mean 500 calls,
  // against the single call of the next benchmark. The bars are computed once before the loop, so
  // later iterations store the same values again.
  for (auto _ : state)
    for (const auto& b : bars) must(data::repo::store_bars(db.repo(), std::span(&b, 1)).ok(), "store_bars");
  state.counters["securities"] = static_cast<double>(bars.size());
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_StoreBarsLastDayEach)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_StoreBarsLastDayOneBatch(benchmark::State& state) {
  auto& db = filled(size_arg(state));
  const auto bars = last_bars(portfolio(size_arg(state)));
  // The whole vector goes in one call with the same bars as above, so the difference between the
  // two is the cost of storing them one by one.
  for (auto _ : state) must(data::repo::store_bars(db.repo(), bars).ok(), "store_bars");
  state.counters["securities"] = static_cast<double>(bars.size());
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_StoreBarsLastDayOneBatch)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Every security's whole history into an empty table, one store per security.
void BM_StoreBarsFullHistory(benchmark::State& state) {
  const auto& p = portfolio(size_arg(state));
  for (auto _ : state) {
    state.PauseTiming();
    // A new database per iteration keeps the price table empty at the start; in a reused one the
    // second iteration would meet the bars of the first.
    auto db = with_accounts_and_securities(p);
    state.ResumeTiming();
    for (const auto& [id, list] : p.bars) must(data::repo::store_bars(db->repo(), list).ok(), "store_bars");
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(p.bar_count()), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(bench::size_name(size_arg(state)));
}
// One iteration per size, so the figure is a single measurement and not an average.
BENCHMARK(BM_StoreBarsFullHistory)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Raw SQLite: one prepared insert of the same bars, reused, in one transaction.
void BM_ReferenceRawBarInsert(benchmark::State& state) {
  const auto& p = portfolio(size_arg(state));
  for (auto _ : state) {
    state.PauseTiming();
    auto db = with_accounts_and_securities(p);
    const std::string path = (db->folder() / "vek.db").string();
    sqlite3* raw = nullptr;
    must(sqlite3_open(path.c_str(), &raw) == SQLITE_OK, "open");
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_stmt* ins = nullptr;
    // Nine columns but eight parameters: adjclose is a literal NULL, so volume is parameter 7 and
    // source parameter 8.
    sqlite3_prepare_v2(
        raw,
        "INSERT OR REPLACE INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
        "VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?)",
        -1, &ins, nullptr);
    must(ins != nullptr, sqlite3_errmsg(raw));
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& [id, list] : p.bars)
      for (const auto& b : list) {
        // These strings live until the end of the loop body, past the step that reads them through
        // SQLITE_STATIC. The security id and source are bound straight from the bar, which the
        // portfolio keeps alive.
        const std::string ts = data::stored::timestamp_text(b.ts), o = b.open.to_string(),
                          h = b.high.to_string(), l = b.low.to_string(), c = b.close.to_string();
        sqlite3_bind_text(ins, 1, b.security_id.str().c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 2, ts.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, o.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 4, h.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 5, l.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 6, c.c_str(), -1, SQLITE_STATIC);
        // Bound as an integer by value, so it has no lifetime to look after, unlike the texts
        // around it.
        sqlite3_bind_int64(ins, 7, b.volume);
        sqlite3_bind_text(ins, 8, b.source.c_str(), -1, SQLITE_STATIC);
        step_done(raw, ins);
      }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(ins);
    state.PauseTiming();
    sqlite3_close(raw);
    db.reset();
    state.ResumeTiming();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(p.bar_count()), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_ReferenceRawBarInsert)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The first page, newest first; range(1) 1 filters by one ticker typed in the search.
void BM_TransactionsFirstPage(benchmark::State& state) {
  auto& db = filled(size_arg(state));
  data::repo::TransactionQuery q;
  q.limit = 100;
  const bool filtered = state.range(1) == 1;
  // Takes the ticker of the fourth generated security, so a portfolio of any size used here needs
  // at least four.
  if (filtered) q.filter.search = portfolio(size_arg(state)).securities[3].ticker;
  uint64_t total = 0;
  for (auto _ : state) {
    auto page = data::repo::list_transactions_page(db.repo(), q);
    must(page.ok(), "listing");
    // The count of all matching rows and not of the page, which holds at most 100. It shows how
    // much the query had to go through.
    total = page->total_count;
  }
  state.counters["matching"] = static_cast<double>(total);
  state.SetLabel(std::string(bench::size_name(size_arg(state))) + (filtered ? " ticker" : " all"));
}
BENCHMARK(BM_TransactionsFirstPage)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Every filter the page offers on its own, newest first, then every sort column in both
// directions without a filter: each a first page of 100 with its count.
struct ListingCase {
  std::string label;
  data::repo::TransactionQuery query;
};

std::vector<ListingCase> listing_cases(const bench::Portfolio& p) {
  using data::repo::TransactionSort;
  std::vector<ListingCase> out;
  // Starts from a default query, lets `set` change just the filter, and appends the result. Cases
  // therefore cannot leak settings into one another.
  auto filter = [&](std::string label, auto set) {
    data::repo::TransactionQuery q;
    q.limit = 100;
    set(q.filter);
    out.push_back({std::move(label), std::move(q)});
  };
  filter("no filter", [](core::TransactionFilter&) {});
  // The third account, so the portfolio needs at least three.
  filter("one account", [&](core::TransactionFilter& f) { f.account_ids = {p.accounts[2].id}; });
  filter("dividends", [](core::TransactionFilter& f) { f.kinds = {core::TransactionKind::Dividend}; });
  filter("buys and sells", [](core::TransactionFilter& f) {
    f.kinds = {core::TransactionKind::Buy, core::TransactionKind::Sell};
  });
  filter("one year", [&](core::TransactionFilter& f) {
    // A year that ends a year before the last day: for a last day of 2026-06-30, it runs from
    // 2024-06-30 to 2025-06-30. The range lies inside the ledger and not at its newest end,
    // provided the history goes back that far.
    const auto last = std::chrono::sys_days{p.last_day};
    f.date_from = core::Date{last - std::chrono::days{730}};
    f.date_to = core::Date{last - std::chrono::days{365}};
  });
  filter("ticker search", [&](core::TransactionFilter& f) { f.search = p.securities[3].ticker; });
  filter("one security",
         [&](core::TransactionFilter& f) { f.security_ids = std::vector{p.securities[3].id}; });
  filter("amount in 1000 or more", [](core::TransactionFilter& f) { f.amount_min = core::Decimal(1000); });
  filter("amount within 100", [](core::TransactionFilter& f) {
    f.amount_min = core::Decimal(-100);
    f.amount_max = core::Decimal(100);
  });
  filter("quantity 100 or more", [](core::TransactionFilter& f) { f.quantity_min = core::Decimal(100); });
  filter("hide sweeps", [](core::TransactionFilter& f) { f.hide_sweeps = true; });
  // The last page of 250, the page's default size, newest first and oldest first.
  for (bool desc : {true, false}) {
    data::repo::TransactionQuery q;
    q.limit = 250;
    q.sort_desc = desc;
    // Integer division rounds down to a page start. With 1,000 transactions, 999 / 250 * 250 gives
    // 750 and a full last page; without the -1 it would give 1,000 and an empty one. With 1,001 it
    // gives 1,000 and a page of one row. The size is unsigned, so the ledger must not be empty.
    q.offset = (p.transactions.size() - 1) / 250 * 250;
    out.push_back({std::string("last page ") + (desc ? "desc" : "asc"), std::move(q)});
  }
  const std::pair<TransactionSort, const char*> sorts[] = {
      {TransactionSort::Date, "date"},   {TransactionSort::Account, "account"},
      {TransactionSort::Kind, "kind"},   {TransactionSort::Symbol, "symbol"},
      {TransactionSort::Name, "name"},   {TransactionSort::Quantity, "quantity"},
      {TransactionSort::Price, "price"}, {TransactionSort::Amount, "amount"},
  };
  for (const auto& [sort, name] : sorts)
    for (bool desc : {true, false}) {
      data::repo::TransactionQuery q;
      q.limit = 100;
      q.sort = sort;
      q.sort_desc = desc;
      out.push_back({std::string("by ") + name + (desc ? " desc" : " asc"), std::move(q)});
    }
  return out;
}

// 11 filters + 2 last pages + 8 sort columns × 2 directions = 29. Registration needs the number
// before a portfolio exists, so it is written out here; adding or removing a case means changing
// it too.
constexpr int kListingCases = 29;

void BM_TransactionListing(benchmark::State& state) {
  auto& db = filled(size_arg(state));
  const auto cases = listing_cases(portfolio(size_arg(state)));
  // Stops the run if the list and the constant disagree; otherwise the index below could pass the
  // end or leave cases unmeasured.
  must(cases.size() == kListingCases, "listing cases");
  // The second argument is the position in the list: 0 to 10 are the filters, 11 and 12 the last
  // pages, and 13 to 28 the sorts, from date descending to amount ascending. Inserting a case
  // shifts the numbers after it, so compare runs by label.
  const ListingCase& c = cases[static_cast<size_t>(state.range(1))];
  uint64_t total = 0;
  for (auto _ : state) {
    auto page = data::repo::list_transactions_page(db.repo(), c.query);
    must(page.ok(), "listing");
    total = page->total_count;
  }
  state.counters["matching"] = static_cast<double>(total);
  state.SetLabel(std::string(bench::size_name(size_arg(state))) + " " + c.label);
}
BENCHMARK(BM_TransactionListing)
    ->ArgsProduct({{2}, benchmark::CreateDenseRange(0, kListingCases - 1, 1)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Every transaction read and decoded, newest first, as the computations over the whole
// ledger read it.
void BM_LoadWholeLedger(benchmark::State& state) {
  auto& db = filled(size_arg(state));
  size_t rows = 0;
  for (auto _ : state) {
    // The largest possible limit stands for no limit, so the listing returns the entire ledger.
    auto ledger = data::repo::list_recent_transactions(db.repo(), std::numeric_limits<uint64_t>::max());
    must(ledger.ok(), "ledger");
    rows = ledger->size();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_LoadWholeLedger)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reference: the same rows stepped through with raw SQLite, each text column touched,
// nothing decoded.
void BM_ReferenceRawLedgerScan(benchmark::State& state) {
  auto& db = filled(size_arg(state));
  const std::string path = (db.folder() / "vek.db").string();
  sqlite3* raw = nullptr;
  must(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "open");
  sqlite3_stmt* st = nullptr;
  // Prepared once before the loop, so the iterations time stepping alone. The id breaks ties
  // between transactions of the same day.
  sqlite3_prepare_v2(
      raw,
      "SELECT id, account_id, security_id, kind, quantity, price, amount, trade_date, settle_date, "
      "source, fees, subtype, iso_currency_code FROM transactions ORDER BY trade_date DESC, id DESC",
      -1, &st, nullptr);
  must(st != nullptr, sqlite3_errmsg(raw));
  size_t rows = 0, bytes = 0;
  for (auto _ : state) {
    // Starts again in each iteration, because the rate flag already multiplies by the iterations.
    // `bytes` may keep growing, as it is not reported.
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Asking for the length makes SQLite fetch the column from the row, and a NULL counts as 0.
      // Without it, the loop could step over rows without reading their values.
      for (int c = 0; c < 13; ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
      ++rows;
    }
    // Rewinds the statement, so the next iteration runs the query from its first row.
    sqlite3_reset(st);
  }
  // Makes the sum count as used, so the compiler cannot drop the additions.
  benchmark::DoNotOptimize(bytes);
  sqlite3_finalize(st);
  sqlite3_close(raw);
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_ReferenceRawLedgerScan)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Every stored bar as the valuation reads them: each bar's time, price and close straight
// into the flat series.
void BM_LoadPriceSeriesAllBars(benchmark::State& state) {
  auto& db = filled(size_arg(state));
  const auto& p = portfolio(size_arg(state));
  std::vector<core::SecurityId> ids;
  // Asks for every security in the portfolio, so the read covers the whole price table that was
  // filled from it.
  for (const auto& s : p.securities) ids.push_back(s.id);
  size_t peak = 0, rows = 0;
  for (auto _ : state) {
    const size_t base = bench::alloc_meter::reset_peak();
    auto series = data::repo::load_price_series(db.repo(), ids, 1'000'000);
    must(series.ok(), "load_price_series");
    // Measured while the series is still alive, so it includes the loaded result. The largest
    // value over the iterations is reported.
    peak = std::max(peak, bench::alloc_meter::peak() - base);
    rows = 0;
    for (const auto& [id, s] : *series) rows += s.size();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = megabytes(peak);
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_LoadPriceSeriesAllBars)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same read told to stop 50 ms in, as a cancelled warm-up tells it: `stop_wait_ms` is
// how long it went on after the stop was due, against the whole read above.
void BM_LoadPriceSeriesStoppedMidway(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kStopAfter = std::chrono::milliseconds(50);
  auto& db = filled(size_arg(state));
  const auto& p = portfolio(size_arg(state));
  std::vector<core::SecurityId> ids;
  for (const auto& s : p.securities) ids.push_back(s.id);
  double most_wait = 0;
  for (auto _ : state) {
    // Set anew in each iteration, since the deadline counts from the start of its own read.
    const auto due = Clock::now() + kStopAfter;
    // The callback answers true from the deadline on, so the wait measured below depends on how
    // often the read calls it. `due` is captured by value.
    auto series =
        data::repo::load_price_series(db.repo(), ids, 1'000'000, [due] { return Clock::now() >= due; });
    const auto ended = Clock::now();
    const double wait = std::chrono::duration<double, std::milli>(ended - due).count();
    // A read that failed 53 ms in gives 3 ms. One that succeeded counts as 0, so a size that loads
    // in under 50 ms reports 0 because the stop never came into play.
    most_wait = std::max(most_wait, series.ok() ? 0.0 : wait);
    benchmark::DoNotOptimize(series);
  }
  // The longest wait of the run and not the mean, so one slow reaction is enough to show.
  state.counters["stop_wait_ms"] = most_wait;
  state.SetLabel(bench::size_name(size_arg(state)));
}
BENCHMARK(BM_LoadPriceSeriesStoppedMidway)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

// Defines main, so an executable can hold it only once; the other benchmark files only register
// their cases.
BENCHMARK_MAIN();
