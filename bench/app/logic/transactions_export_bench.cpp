// The transactions page's CSV export of every transaction, as the export job builds and
// writes it: 12 accounts, 300 securities, 50,000 transactions read in pages of 5,000, the
// text written beside the file and renamed over it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/services/jobs/transactions_jobs.h"
#include "bench/support/store.h"

namespace {

const vek::bench::Shape kShape{.accounts = 12, .securities = 300, .transactions = 50'000, .years = 5};

vek::bench::TempDatabase& db() {
  static std::unique_ptr<vek::bench::TempDatabase> d = [] {
    auto out = std::move(vek::bench::TempDatabase::open()).value();
    (void)vek::bench::write_portfolio(out->repo(), vek::bench::generate(kShape));
    return out;
  }();
  return *d;
}

void BM_TransactionsCsvExport(benchmark::State& state) {
  const std::filesystem::path file = db().folder() / "transactions.csv";
  uint64_t written = 0;
  for (auto _ : state) {
    auto text = vek::app::jobs::transactions_csv(db().repo(), {}, vek::data::repo::TransactionSort::Date,
                                                 true, &written);
    if (!text) {
      state.SkipWithError(text.error().fmt().c_str());
      break;
    }
    if (auto w = vek::app::csv_export::write_replacing(file, *text); !w) {
      state.SkipWithError(w.error().message.c_str());
      break;
    }
  }
  state.counters["rows"] = static_cast<double>(written);
}
BENCHMARK(BM_TransactionsCsvExport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
