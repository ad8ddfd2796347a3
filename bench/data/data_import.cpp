// The statement cell readers over one million generated cells each: numbers as brokers
// write them, dates in the mixed formats of exports, and action texts. Cells per second
// is the figure that matters: every cell of an imported file passes through them.
// Then the OFX reader over generated SGML files of growing size: bytes per second, and a
// cost that must grow linearly with the number of transactions; and over one statement of
// 20,000 rows that all share one FITID, which must cost no more than distinct ones.
// Last, a generated 20,000-row statement against the L portfolio (its 100,000 stored
// transactions marked as synced, so every one is counted by signature): the plan
// preparation, the plan rebuild the review runs on every decision, and the commit, in
// rows per second beside the ledger writer's figure in the stores benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_csv/actions.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/dates.h"
#include "data/import_ofx/reader.h"
#include "log/log.h"

namespace {

constexpr size_t kCells = 1'000'000;
// Base seed: the generators add their own offset or use it as is, so changing one generator leaves
// the input of the others alone. The engine's sequence is fixed by the standard, but the
// distributions' mapping is not, so cells may differ between standard libraries.
constexpr unsigned kSeed = 20240115;

// Picks one of ten spellings per cell with equal chance. The buffer is reused and each cell copies
// out of it.
std::vector<std::string> number_cells() {
  std::mt19937 rng(kSeed);
  std::uniform_int_distribution<int> whole(0, 2'000'000), cents(0, 99), style(0, 9);
  std::vector<std::string> cells;
  cells.reserve(kCells);
  char buf[64];
  for (size_t i = 0; i < kCells; ++i) {
    int w = whole(rng), c = cents(rng);
    // The grouped styles print the two halves apart, with the lower one padded to three digits:
    // 12005 becomes 12 and 005, so "$12,005.07" and not "$12,5.07".
    int thousands = w / 1000, units = w % 1000;
    switch (style(rng)) {
      case 0: std::snprintf(buf, sizeof buf, "$%d,%03d.%02d", thousands, units, c); break;
      case 1: std::snprintf(buf, sizeof buf, "(%d,%03d.%02d)", thousands, units, c); break;
      // European form, with the point grouping thousands and the comma before the cents: 12345 and
      // 5 cents give "12.345,05" and a euro sign. The reader has to tell this apart from the first
      // style.
      case 2: std::snprintf(buf, sizeof buf, "%d.%03d,%02d \u20ac", thousands, units, c); break;
      case 3: std::snprintf(buf, sizeof buf, "-$%d.%02d", w, c); break;
      case 4: std::snprintf(buf, sizeof buf, "%d.%02d-", w, c); break;
      case 5: std::snprintf(buf, sizeof buf, "\"%d\"", w % 5000); break;
      // Multiplying by 37 spreads the cents over four decimals, at most 99 * 37 = 3663, so the
      // field never outgrows its four digits: 5 gives ".0185".
      case 6: std::snprintf(buf, sizeof buf, "USD %d.%04d", w, c * 37); break;
      // A lone comma followed by two digits, such as "1234,05", so the comma cannot be taken for a
      // thousands separator by its presence alone.
      case 7: std::snprintf(buf, sizeof buf, "%d,%02d", w % 10000, c); break;
      // About a tenth of the cells hold no number, which puts the reader's path for such cells
      // into the figure too.
      case 8: std::snprintf(buf, sizeof buf, "%s", c % 2 ? "N/A" : "--"); break;
      default: std::snprintf(buf, sizeof buf, "%d.%02d%%", w % 100, c); break;
    }
    cells.emplace_back(buf);
  }
  return cells;
}

// Twelve spellings with equal chance, from ISO to month names, times of day and text around the
// date.
std::vector<std::string> date_cells() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::mt19937 rng(kSeed + 1);
  // Days stop at 28, so every drawn combination is a real date in any month and the reader is not
  // timed on impossible ones.
  std::uniform_int_distribution<int> year(1990, 2030), month(1, 12), day(1, 28), style(0, 11);
  std::vector<std::string> cells;
  cells.reserve(kCells);
  char buf[64];
  for (size_t i = 0; i < kCells; ++i) {
    int y = year(rng), m = month(rng), d = day(rng);
    switch (style(rng)) {
      case 0: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d); break;
      // Two-digit years: 2005 is written "05" and 1990 "90", so the text alone does not tell the
      // century.
      case 1: std::snprintf(buf, sizeof buf, "%d/%d/%02d", m, d, y % 100); break;
      case 2: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y); break;
      case 3: std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d); break;
      case 4: std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d, kMonths[m - 1], y); break;
      case 5: std::snprintf(buf, sizeof buf, "%s %d, %04d", kMonths[m - 1], d, y); break;
      case 6: std::snprintf(buf, sizeof buf, "%d %s %04d", d, kMonths[m - 1], y); break;
      case 7: std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT09:30:00", y, m, d); break;
      case 8: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d 10:30 AM", m, d, y); break;
      case 9: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d as of %02d/%02d/%04d", m, d, y, m, d, y); break;
      // The same date is printed twice, so whichever half is read the result is the same.
      case 10: std::snprintf(buf, sizeof buf, "\"%02d-%02d-%04d\"", m, d, y); break;
      // Cells without a date, about one in twelve.
      default: std::snprintf(buf, sizeof buf, "%s", d % 2 ? "N/A" : "Pending"); break;
    }
    cells.emplace_back(buf);
  }
  return cells;
}

std::vector<std::string> action_cells() {
  static const char* const kActions[] = {
      "Buy",
      "Sell",
      "YOU BOUGHT",
      "YOU SOLD",
      "Reinvest Dividend",
      "Qualified Dividend",
      "Cash Dividend",
      "Bank Interest",
      "Margin Interest",
      "NRA Tax Adj",
      "Wire Funds Received",
      "MoneyLink Transfer",
      "Journal",
      "Stock Split",
      "Cash In Lieu",
      "Money Market Purchase",
      "ADR Mgmt Fee",
      "Transactions Total",
      "Promotional Award",
      "DIRECT DEPOSIT",
      "Sell to Close",
      "Buy to Open",
      "Long Term Cap Gain",
      "Service Charge",
      "Account Total",
  };
  std::mt19937 rng(kSeed + 2);
  // The upper bound is taken from the array, so a text added to the list is drawn without another
  // change.
  std::uniform_int_distribution<size_t> pick(0, std::size(kActions) - 1);
  std::vector<std::string> cells;
  cells.reserve(kCells);
  for (size_t i = 0; i < kCells; ++i) cells.emplace_back(kActions[pick(rng)]);
  return cells;
}

void BM_ParseNumber(benchmark::State& state) {
  // The cells are made before the timed loop, so only reading them is measured. The same holds for
  // the two cell benchmarks below.
  const auto cells = number_cells();
  for (auto _ : state)
    for (const auto& c : cells) benchmark::DoNotOptimize(vek::data::import_csv::parse_number(c));
  // One iteration reads all the cells, so items are iterations times cells and the report shows
  // cells per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells.size()));
}

void BM_ParseDateMixed(benchmark::State& state) {
  const auto cells = date_cells();
  for (auto _ : state)
    for (const auto& c : cells) benchmark::DoNotOptimize(vek::data::import_csv::parse_date(c));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells.size()));
}

void BM_ClassifyAction(benchmark::State& state) {
  const auto cells = action_cells();
  for (auto _ : state)
    for (const auto& c : cells) benchmark::DoNotOptimize(vek::data::import_csv::classify_action(c));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells.size()));
}

// An SGML investment file of `transactions` trades, dividends and bank lines spread over
// 20 statements, with a security list of 200 funds.
std::string ofx_document(size_t transactions) {
  constexpr size_t kStatements = 20;
  constexpr size_t kSecurities = 200;
  std::mt19937 rng(kSeed + 3);
  std::uniform_int_distribution<int> kind(0, 3), security(0, kSecurities - 1), units(1, 500), cents(1, 99999);
  std::string doc = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><INVSTMTMSGSRSV1>";
  char buf[512];
  // Counts across statements and doubles as the FITID, so ids stay distinct over the whole file: a
  // second statement goes on where the first stopped.
  size_t written = 0;
  for (size_t st = 0; st < kStatements; ++st) {
    // Leaf elements such as CURDEF have no closing tag, as SGML allows; only the aggregates are
    // closed. The account number is the statement's index, which gives 20 different accounts.
    std::snprintf(buf, sizeof buf,
                  "<INVSTMTTRNRS><INVSTMTRS><DTASOF>20240131<CURDEF>USD<INVACCTFROM><BROKERID>b<ACCTID>%06zu"
                  "</INVACCTFROM><INVTRANLIST>\n",
                  st);
    doc += buf;
    // Splits what is left over the statements still to come, so the last takes the remainder and
    // the total is exact. With 30 transactions the first ten statements get 1 each and the last
    // ten 2 each.
    const size_t here = (transactions - written) / (kStatements - st);
    for (size_t i = 0; i < here; ++i, ++written) {
      const int sec = security(rng);
      // Security, units and cents are drawn for every row, even where its kind leaves some unused,
      // so the number of draws does not depend on the kind.
      const int u = units(rng), c = cents(rng);
      switch (kind(rng)) {
        case 0:
          std::snprintf(buf, sizeof buf,
                        "<BUYSTOCK><INVBUY><INVTRAN><FITID>T%zu<DTTRADE>20240105120000.000[-5:EST]</INVTRAN>"
                        "<SECID><UNIQUEID>%09d<UNIQUEIDTYPE>CUSIP</SECID><UNITS>%d<UNITPRICE>%d.%02d"
                        "<TOTAL>-%d.%02d</INVBUY><BUYTYPE>BUY</BUYSTOCK>\n",
                        written, sec, u, c / 100, c % 100, u * (c / 100), c % 100);
          break;
        case 1:
          std::snprintf(buf, sizeof buf,
                        "<SELLSTOCK><INVSELL><INVTRAN><FITID>T%zu<DTTRADE>20240106</INVTRAN>"
                        "<SECID><UNIQUEID>%09d<UNIQUEIDTYPE>CUSIP</SECID><UNITS>-%d<UNITPRICE>%d.%02d"
                        "<TOTAL>%d.%02d</INVSELL><SELLTYPE>SELL</SELLSTOCK>\n",
                        written, sec, u, c / 100, c % 100, u * (c / 100), c % 100);
          break;
        case 2:
          std::snprintf(buf, sizeof buf,
                        "<INCOME><INVTRAN><FITID>T%zu<DTTRADE>20240107</INVTRAN><SECID><UNIQUEID>%09d"
                        "<UNIQUEIDTYPE>CUSIP</SECID><INCOMETYPE>DIV<TOTAL>%d.%02d</INCOME>\n",
                        written, sec, c / 100, c % 100);
          break;
        // A bank line names no security and uses only the drawn cents, for its amount.
        default:
          std::snprintf(
              buf, sizeof buf,
              "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240108<TRNAMT>%d.%02d<FITID>T%zu"
              "<CURRENCY><CURRATE>1.00<CURSYM>USD</CURRENCY></STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN>\n",
              c / 100, c % 100, written);
          break;
      }
      doc += buf;
    }
    doc += "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS>\n";
  }
  doc += "</INVSTMTMSGSRSV1><SECLISTMSGSRSV1><SECLIST>";
  // The list covers each id a trade can name, padded to the same nine digits: security 7 is
  // "000000007" in both places. If the two formats drifted apart, the trades would no longer match
  // the list.
  for (size_t sec = 0; sec < kSecurities; ++sec) {
    std::snprintf(buf, sizeof buf,
                  "<STOCKINFO><SECINFO><SECID><UNIQUEID>%09zu<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Fund %zu"
                  "<TICKER>F%zu</SECINFO></STOCKINFO>\n",
                  sec, sec, sec);
    doc += buf;
  }
  doc += "</SECLIST></SECLISTMSGSRSV1></OFX>\n";
  return doc;
}

void BM_ReadOfx(benchmark::State& state) {
  const std::string doc = ofx_document(static_cast<size_t>(state.range(0)));
  // A fixed value instead of the clock, so the input is the same on each run.
  const vek::core::LocalDateTime now{};
  // The cost-basis rebuild warns about sells of random funds; the figure is the reader's.
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
  for (auto _ : state) benchmark::DoNotOptimize(vek::data::import_ofx::parse_document(doc, "bench.ofx", now));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  // Hands the transaction count to the complexity fit, which needs it from each size to estimate
  // the growth.
  state.SetComplexityN(state.range(0));
}

// One statement of `rows` trades that all carry the same FITID, as some brokers write
// for every line of a file: each repeat is given the next free "#n" reference.
std::string ofx_one_fitid_document(size_t rows) {
  std::string doc =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS>"
      "<DTASOF>20240131<CURDEF>USD<INVACCTFROM><BROKERID>b<ACCTID>000001</INVACCTFROM><INVTRANLIST>\n";
  char buf[512];
  for (size_t i = 0; i < rows; ++i) {
    // The price is fixed at 10.00, so the total is the units with "0.00" appended: 7 units give
    // "-70.00" and 50 give "-500.00". Securities repeat every 200 rows and units every 50.
    std::snprintf(buf, sizeof buf,
                  "<BUYSTOCK><INVBUY><INVTRAN><FITID>SAME<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>%09zu"
                  "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>%zu<UNITPRICE>10.00<TOTAL>-%zu0.00</INVBUY>"
                  "<BUYTYPE>BUY</BUYSTOCK>\n",
                  i % 200, i % 50 + 1, i % 50 + 1);
    doc += buf;
  }
  doc += "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\n";
  return doc;
}

void BM_ReadOfxOneFitid(benchmark::State& state) {
  const std::string doc = ofx_one_fitid_document(static_cast<size_t>(state.range(0)));
  const vek::core::LocalDateTime now{};
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
  size_t rows = 0;
  for (auto _ : state) {
    const auto statement = vek::data::import_ofx::parse_document(doc, "bench.ofx", now);
    // A failed parse counts as zero rows, so it is caught by the check after the loop.
    rows = statement.ok() ? statement->rows.size() : 0;
  }
  // A reader that dropped or merged the repeated ids would have less to do and look fast. Aborting
  // keeps such a run from reporting a figure. The count is that of the last iteration.
  if (rows != static_cast<size_t>(state.range(0))) {
    std::cerr << "the reader kept " << rows << " of " << state.range(0) << " rows\n";
    std::abort();
  }
  // The library multiplies the value by the iterations and divides by the elapsed time, so the
  // rows of a single iteration are given here.
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------- plan and commit

constexpr size_t kStatementRows = 20'000;

// Stops the whole process, not just one benchmark. The message is an argument and so is built even
// on success, which is why callers check ok() before they ask for the error text.
void must(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << what << "\n";
    std::abort();
  }
}

// What the preparation reads of the L portfolio: accounts, securities, transactions and
// holdings (bars, rates and notes would only slow the set-up).
const vek::bench::Portfolio& synced_l_portfolio() {
  // Generated once and kept until the process ends, so references and pointers into it stay valid
  // for the callers.
  static const vek::bench::Portfolio p = [] {
    auto full = vek::bench::generate(vek::bench::Size::L);
    vek::bench::Portfolio out;
    out.accounts = std::move(full.accounts);
    out.securities = std::move(full.securities);
    out.transactions = std::move(full.transactions);
    out.holdings = std::move(full.holdings);
    out.first_day = full.first_day;
    out.last_day = full.last_day;
    // Done before the portfolio is handed out, so the database filled from it holds the changed
    // source as well.
    for (auto& t : out.transactions) t.source = "snaptrade";
    return out;
  }();
  return p;
}

// A copy of the one written at the first call.
std::unique_ptr<vek::bench::TempDatabase> filled_l_database() {
  // Generating and writing the portfolio happens once; later calls only pay for the copy. The
  // written database is never handed out, so what one benchmark commits cannot reach the next one.
  static const std::unique_ptr<vek::bench::TempDatabase> written = [] {
    auto db = vek::bench::TempDatabase::open();
    must(db.ok(), db.ok() ? "" : db.error().fmt());
    auto w = vek::bench::write_portfolio((*db)->repo(), synced_l_portfolio());
    must(w.ok(), w.ok() ? "" : w.error().fmt());
    return std::move(*db);
  }();
  auto copy = written->copy();
  must(copy.ok(), copy.ok() ? "" : copy.error().fmt());
  return std::move(*copy);
}

// New trades for the portfolio's accounts in its held securities, and one row in fifty
// in a symbol the database lacks.
std::shared_ptr<const vek::core::ParsedStatement> generated_statement() {
  using namespace vek;
  const auto& p = synced_l_portfolio();
  // Pointers into the static portfolio, whose securities do not change after it is built.
  std::vector<const core::Security*> held;
  for (const auto& s : p.securities)
    if (s.kind == core::SecurityKind::Held && s.ticker) held.push_back(&s);
  std::mt19937 rng(kSeed + 3);
  // Both ranges end at size - 1, so neither the accounts nor the held list may be empty.
  std::uniform_int_distribution<size_t> account(0, p.accounts.size() - 1), security(0, held.size() - 1);
  // Prices run from 1.00 to 999.99, and trade days from the portfolio's first day to 3,650 days
  // after it.
  std::uniform_int_distribution<int> qty(1, 500), cents(100, 99'999), day(0, 3650), pick(0, 49);
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  st->file_sha256 = "bench";
  st->source_name = "bench.csv";
  std::set<std::string> accounts, tickers;
  for (size_t i = 0; i < kStatementRows; ++i) {
    core::StatementRow r;
    r.reference = std::to_string(i + 1);
    r.account = p.accounts[account(rng)].id.str();
    // pick is 0 in one draw of fifty, so about 400 of the 20,000 rows get a new symbol. Taking i
    // modulo 40 limits those to 40 names, so unknown symbols repeat, as they would in a real
    // statement.
    r.symbol = pick(rng) == 0 ? "NEW" + std::to_string(i % 40) : *held[security(rng)]->ticker;
    r.quantity = core::Decimal(qty(rng));
    // Divides in Decimal, so 12345 cents become exactly 123.45 with no binary rounding.
    r.price = core::Decimal(cents(rng)) / core::Decimal(100);
    r.amount = r.quantity * r.price;
    // Adds on the day count instead of the calendar fields, so month ends and leap years need no
    // care.
    r.trade_date = core::Date(std::chrono::sys_days(p.first_day) + std::chrono::days(day(rng)));
    r.kind = core::TransactionKind::Buy;
    accounts.insert(r.account);
    tickers.insert(r.symbol);
    // The row is moved last: its account and symbol must already be in the sets, as the moved-from
    // strings can no longer be relied on.
    st->rows.push_back(std::move(r));
  }
  // The sets leave each account and ticker once, in sorted order, however many rows use it.
  st->accounts.assign(accounts.begin(), accounts.end());
  st->tickers.assign(tickers.begin(), tickers.end());
  return st;
}

void BM_PreparePlan(benchmark::State& state) {
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
  // The database copy and the statement are made outside the loop, and all iterations prepare
  // against the same ones.
  const auto db = filled_l_database();
  const auto st = generated_statement();
  for (auto _ : state) {
    auto plan = vek::data::import_commit::prepare_plan(st, db->repo(), nullptr, false);
    // Checked in the loop, so a failed preparation cannot pass for a fast one.
    must(plan.ok(), "preparation failed");
    benchmark::DoNotOptimize(plan);
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(kStatementRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlanBuild(benchmark::State& state) {
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
  const auto db = filled_l_database();
  // Prepared once, untimed: the loop measures only the rebuild from this base.
  auto base = vek::data::import_commit::prepare_plan(generated_statement(), db->repo(), nullptr, false);
  must(base.ok(), "preparation failed");
  vek::core::import::ImportDecisions decisions;
  // One excluded row makes the decisions non-empty, so the rebuild has a choice to apply.
  decisions.excluded_rows.insert({vek::core::import::RowKind::Transaction, 7});
  for (auto _ : state) benchmark::DoNotOptimize(vek::core::import::ImportPlan::build(*base, decisions));
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(kStatementRows), benchmark::Counter::kIsIterationInvariantRate);
}

// Each run commits into a database of its own: a second commit of the file would only
// merge.
void BM_CommitImport(benchmark::State& state) {
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
  const auto st = generated_statement();
  uint64_t inserted = 0;
  for (auto _ : state) {
    // Copying the database and preparing the plan are kept off the clock; only the commit is
    // timed.
    state.PauseTiming();
    auto db = filled_l_database();
    // Prepared against the very copy it is committed to, so plan and database agree.
    auto base = vek::data::import_commit::prepare_plan(st, db->repo(), nullptr, false);
    must(base.ok(), "preparation failed");
    state.ResumeTiming();
    auto done = vek::data::import_commit::commit_import(db->repo(), *base, {}, {});
    must(done.ok(), done.ok() ? "" : done.error().fmt());
    inserted = done->inserted;
    // Closing the database copy is not part of a commit, so the clock stops for it. It has to run
    // again before the iteration ends, to match the pause at the top of the next one.
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  // Every generated row is expected to be new, so a lower count means the commit did less work
  // than the rate claims. The count is that of the last run.
  must(inserted == kStatementRows, "the commit merged rows of a new statement");
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(kStatementRows), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// A fixed iteration count spares the library its search for one, which would call the function
// again and repeat the set-up each time.
BENCHMARK(BM_PreparePlan)
    ->Name("data_import/prepare_plan_20k_vs_L")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlanBuild)->Name("data_import/plan_build_20k")->Unit(benchmark::kMillisecond);
// Wall time, because a commit can wait on the disk and CPU time would leave that wait out of the
// rate.
BENCHMARK(BM_CommitImport)
    ->Name("data_import/commit_20k_into_L")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
// Each size doubles the last, so a linear reader takes about four times as long at 50,000 as at
// 12,500. The fit against oN reports how far the times stray from that line.
BENCHMARK(BM_ReadOfx)
    ->Name("data_import/read_ofx")
    ->Arg(12'500)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
// The argument is both the number of rows generated and the number the benchmark insists the
// reader keeps.
BENCHMARK(BM_ReadOfxOneFitid)
    ->Name("data_import/read_ofx_one_fitid")
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNumber)->Name("data_import/parse_number")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDateMixed)->Name("data_import/parse_date_mixed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyAction)->Name("data_import/classify_action")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
