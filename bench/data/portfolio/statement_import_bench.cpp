// Reading a generated CSV export of 100,000 rows (an account line, a positions table, two
// activity tables and a disclaimer footer) into a parsed statement, once with the default
// column map and once more with a remembered map applied, as a re-mapped import reads the
// file twice. "rows_per_s" counts every data row read; "peak_MB" is the heap one read
// needed beyond what was in use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "bench/support/alloc_meter.h"
#include "data/import_csv/reader.h"

namespace {

using namespace vek;

constexpr int kPositionRows = 2'000;
constexpr int kActivityRows = 49'000;  // in each of two activity tables
// 2,000 + 2 × 49,000 = 100,000. Header lines, total lines and the footer are not counted.
constexpr int kStatementRows = kPositionRows + 2 * kActivityRows;
constexpr unsigned kStatementSeed = 20240214;

std::string generated_export() {
  // The engine's sequence is fixed, but the distributions and the order in which snprintf's
  // arguments draw from it are up to the implementation, so the bytes repeat for one build and may
  // differ between toolchains.
  std::mt19937 rng(kStatementSeed);
  std::uniform_int_distribution<int> symbol(0, 499), qty(1, 500), cents(100, 99'999), day(1, 28),
      month(1, 12), action(0, 4);
  static const char* const kActions[] = {"Buy", "Sell", "Reinvest Dividend", "Bank Interest", "Journal"};
  std::string text = "\"Positions for account Brokerage XXXX-1234 as of 01:02 PM ET, 01/02/2024\"\n\n";
  text += "\"Symbol\",\"Description\",\"Quantity\",\"Price\",\"Market Value\",\"Cost Basis\"\n";
  char line[256];
  for (int i = 0; i < kPositionRows; ++i) {
    const int s = symbol(rng);
    std::snprintf(line, sizeof line,
                  "\"SYM%d\",\"Security number %d\",\"%d\",\"$%d.%02d\",\"$%d\",\"$%d.00\"\n", s, s, qty(rng),
                  cents(rng) / 100, cents(rng) % 100, cents(rng), cents(rng));
    text += line;
  }
  for (int table = 0; table < 2; ++table) {
    text += "\nDate,Action,Symbol,Description,Quantity,Price,Fees & Comm,Amount\n";
    for (int i = 0; i < kActivityRows; ++i) {
      const int s = symbol(rng);
      // One draw gives both price and amount: 12,345 becomes $123.45 and "-$12,345.45". The amount
      // holds a comma, so its field must stay quoted.
      const int c = cents(rng);
      std::snprintf(line, sizeof line,
                    "%02d/%02d/2023,%s,SYM%d,Security number %d,%d,$%d.%02d,,\"-$%d,%03d.%02d\"\n",
                    month(rng), day(rng), kActions[action(rng)], s, s, qty(rng), c / 100, c % 100, c / 1000,
                    c % 1000, c % 100);
      text += line;
    }
    text += "Transactions Total,,,,,,,$0.00\n";
  }
  text += "\n\"The data and information in this spreadsheet is provided to you solely for your use.\"\n";
  return text;
}

// Built on the first call and shared by both benchmarks.
const std::string& export_text() {
  static const std::string text = generated_export();
  return text;
}

core::ParsedStatement read_once(const data::import_csv::ReaderOptions& options) {
  return data::import_csv::parse_statement(options, export_text(), "generated.csv", std::string(64, '0'));
}

// `reads` is the number of passes over the file per iteration, so two passes count 200,000 rows.
// The counter flag multiplies by the iterations and divides by the elapsed time.
void report(benchmark::State& state, size_t peak, int reads) {
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(kStatementRows) * reads,
                                                    benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["file_MB"] = static_cast<double>(export_text().size()) / (1024.0 * 1024.0);
}

void BM_StatementReadDefaultMap(benchmark::State& state) {
  // Generates the text before the loop; otherwise the first iteration would time it and count it
  // in the peak.
  export_text();
  size_t peak = 0, rows = 0;
  for (auto _ : state) {
    const size_t base = bench::alloc_meter::reset_peak();
    const core::ParsedStatement s = read_once({});
    rows = s.rows.size() + s.holdings.size();
    // The statement is still alive here, so the peak covers the parsed result as well as the
    // reader's working memory.
    peak = std::max(peak, bench::alloc_meter::peak() - base);
  }
  state.counters["rows_kept"] = static_cast<double>(rows);
  report(state, peak, 1);
}
BENCHMARK(BM_StatementReadDefaultMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatementReadWithRememberedMap(benchmark::State& state) {
  export_text();
  // The names match the activity header written above, and the format matches its dates, such as
  // 03/07/2023.
  data::import_csv::ReaderOptions remapped;
  remapped.column_map.ticker = "Symbol";
  remapped.column_map.kind = "Action";
  remapped.column_map.date_format = "%m/%d/%Y";
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = bench::alloc_meter::reset_peak();
    // The temporary statement is destroyed at the end of this line, before the second read starts,
    // so the peak is that of the larger read and not the sum of both.
    benchmark::DoNotOptimize(read_once({}));
    benchmark::DoNotOptimize(read_once(remapped));
    peak = std::max(peak, bench::alloc_meter::peak() - base);
  }
  report(state, peak, 2);
}
BENCHMARK(BM_StatementReadWithRememberedMap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
