// The statement cell readers over one million generated cells each: numbers as brokers
// write them, dates in the mixed formats of exports, and action texts. Cells per second
// is the figure that matters: every cell of an imported file passes through them.
// Then the OFX reader over generated SGML files of growing size: bytes per second, and a
// cost that must grow linearly with the number of transactions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/import_csv/actions.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/dates.h"
#include "data/import_ofx/reader.h"
#include "log/log.h"

namespace {

constexpr size_t kCells = 1'000'000;
// The generators seed their own engines with this value plus 0, 1, 2 or 3, so repeated runs of one
// build measure the same input. The standard fixes the engine's numbers but not how distributions
// map them, so another standard library may produce different cells.
constexpr unsigned kSeed = 20240115;

// Draws a whole part, cents and a style for each cell. The whole part is also split once at the
// thousands: 1234567 with 89 cents is written as "$1234,567.89" in style 0, with a single
// separator however large the number is.
std::vector<std::string> number_cells() {
  std::mt19937 rng(kSeed);
  std::uniform_int_distribution<int> whole(0, 2'000'000), cents(0, 99), style(0, 9);
  std::vector<std::string> cells;
  cells.reserve(kCells);
  char buf[64];
  for (size_t i = 0; i < kCells; ++i) {
    // The draws sit in separate declarators, which run left to right. Moved into the snprintf
    // arguments their order would be unspecified, and the cells could change with the compiler.
    int w = whole(rng), c = cents(rng);
    int thousands = w / 1000, units = w % 1000;
    switch (style(rng)) {
      case 0: std::snprintf(buf, sizeof buf, "$%d,%03d.%02d", thousands, units, c); break;
      case 1: std::snprintf(buf, sizeof buf, "(%d,%03d.%02d)", thousands, units, c); break;
      // Here the dot groups and the comma marks the decimals, the reverse of the styles above,
      // with the currency sign behind the number.
      case 2: std::snprintf(buf, sizeof buf, "%d.%03d,%02d \u20ac", thousands, units, c); break;
      case 3: std::snprintf(buf, sizeof buf, "-$%d.%02d", w, c); break;
      case 4: std::snprintf(buf, sizeof buf, "%d.%02d-", w, c); break;
      case 5: std::snprintf(buf, sizeof buf, "\"%d\"", w % 5000); break;
      // The factor spreads the cents over four decimals: 5 becomes "0185", and the largest, 99,
      // becomes "3663", so the field never grows past four digits.
      case 6: std::snprintf(buf, sizeof buf, "USD %d.%04d", w, c * 37); break;
      case 7: std::snprintf(buf, sizeof buf, "%d,%02d", w % 10000, c); break;
      // Placeholders instead of numbers, chosen by the parity of the cents, so the parser's path
      // for cells without a value is timed too.
      case 8: std::snprintf(buf, sizeof buf, "%s", c % 2 ? "N/A" : "--"); break;
      default: std::snprintf(buf, sizeof buf, "%d.%02d%%", w % 100, c); break;
    }
    cells.emplace_back(buf);
  }
  return cells;
}

std::vector<std::string> date_cells() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::mt19937 rng(kSeed + 1);
  // Days stop at 28 so that every drawn year, month and day is a real date, February included,
  // without a calendar check here.
  std::uniform_int_distribution<int> year(1990, 2030), month(1, 12), day(1, 28), style(0, 11);
  std::vector<std::string> cells;
  cells.reserve(kCells);
  char buf[64];
  for (size_t i = 0; i < kCells; ++i) {
    int y = year(rng), m = month(rng), d = day(rng);
    switch (style(rng)) {
      case 0: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d); break;
      // The two-digit year leaves the century to the parser: 1990 is written "90" and 2030 is
      // written "30".
      case 1: std::snprintf(buf, sizeof buf, "%d/%d/%02d", m, d, y % 100); break;
      case 2: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y); break;
      case 3: std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d); break;
      case 4: std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d, kMonths[m - 1], y); break;
      case 5: std::snprintf(buf, sizeof buf, "%s %d, %04d", kMonths[m - 1], d, y); break;
      case 6: std::snprintf(buf, sizeof buf, "%d %s %04d", d, kMonths[m - 1], y); break;
      case 7: std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT09:30:00", y, m, d); break;
      case 8: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d 10:30 AM", m, d, y); break;
      case 9: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d as of %02d/%02d/%04d", m, d, y, m, d, y); break;
      case 10: std::snprintf(buf, sizeof buf, "\"%02d-%02d-%04d\"", m, d, y); break;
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
  // The distribution includes its upper bound, hence the size less one; the full size would index
  // past the table.
  std::uniform_int_distribution<size_t> pick(0, std::size(kActions) - 1);
  std::vector<std::string> cells;
  cells.reserve(kCells);
  for (size_t i = 0; i < kCells; ++i) cells.emplace_back(kActions[pick(rng)]);
  return cells;
}

void BM_ParseNumber(benchmark::State& state) {
  // Built before the timed loop, so generating the strings does not count towards the result.
  const auto cells = number_cells();
  for (auto _ : state)
    for (const auto& c : cells) benchmark::DoNotOptimize(vek::data::import_csv::parse_number(c));
  // One iteration reads the whole vector, so three iterations report three million items, and the
  // rate comes out in cells per second.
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
  // Runs on across the statements, so every FITID in the document is different.
  size_t written = 0;
  for (size_t st = 0; st < kStatements; ++st) {
    std::snprintf(buf, sizeof buf,
                  "<INVSTMTTRNRS><INVSTMTRS><DTASOF>20240131<CURDEF>USD<INVACCTFROM><BROKERID>b<ACCTID>%06zu"
                  "</INVACCTFROM><INVTRANLIST>\n",
                  st);
    doc += buf;
    // Shares what is left among the statements still to come, so the last one, dividing by 1,
    // takes the whole remainder. With 50 transactions the first ten statements get 2 each and the
    // last ten get 3, which makes exactly 50.
    const size_t here = (transactions - written) / (kStatements - st);
    // The security, units and cents are drawn before the kind, also for kinds that do not print
    // them all. Values such as FITID carry no closing tag, so the reader has to end them at the
    // next tag.
    for (size_t i = 0; i < here; ++i, ++written) {
      const int sec = security(rng);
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
          // A sale has negative units and a positive total, the opposite signs of the purchase
          // above. Its date is bare, while the purchase's carries a time and a zone.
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
        default:
          // The amount comes before FITID in this record, so the arguments are in a different
          // order from the other kinds. There is no security here.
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
  // The ids use the same nine-digit padding as the transactions: 42 is "000000042" in both places,
  // so each traded id is found in this list.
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
  // A fixed value instead of the clock, so the parse gets the same arguments in every run.
  const vek::core::LocalDateTime now{};
  // The cost-basis rebuild warns about sells of random funds; the figure is the reader's.
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
  for (auto _ : state) benchmark::DoNotOptimize(vek::data::import_ofx::parse_document(doc, "bench.ofx", now));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  // Hands the transaction count to the complexity fit requested at registration; without it the
  // fit has no size to set against the times.
  state.SetComplexityN(state.range(0));
}

}  // namespace

// The sizes double, so a linear reader takes about twice as long at each step and a quadratic one
// about four times. The fit is held to a linear curve, so growth of another shape shows as a
// larger RMS error.
BENCHMARK(BM_ReadOfx)
    ->Name("data_import/read_ofx")
    ->Arg(12'500)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
// The time shown is for a full pass over the million cells: 250 ms would mean 250 ns per cell.
BENCHMARK(BM_ParseNumber)->Name("data_import/parse_number")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDateMixed)->Name("data_import/parse_date_mixed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyAction)->Name("data_import/classify_action")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
