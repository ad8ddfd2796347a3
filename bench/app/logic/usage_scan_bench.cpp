// The usage section's walk of the L data folder (the database with the L portfolio, its
// symbol search index and a vault of 2,000 notes in 40 folders), as the measurement job runs
// it on a worker: the walk alone, and the whole measurement with the database's storage
// figures and the process's memory. The folder is written once, untimed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/services/workers/usage.h"
#include "app/logic/support/data_dir/data_dir_scan.h"
#include "bench/support/store.h"
#include "data/env.h"
#include "data/repo/accounts.h"
#include "data/repo/securities.h"
#include "data/search/index.h"
#include "data/search/seed.h"

namespace {

namespace fs = std::filesystem;

// Notes of 400 bytes to 4 KB, as a vault of short and long notes holds.
void write_vault(const fs::path& vault) {
  for (int i = 0; i < 2000; ++i) {
    const fs::path folder = vault / ("folder-" + std::to_string(i % 40));
    fs::create_directories(folder);
    std::ofstream(folder / ("note-" + std::to_string(i) + ".md"), std::ios::binary)
        << std::string(400 + (i * 37) % 3700, 'n');
  }
}

// The L folder, removed when the process ends.
vek::bench::TempDatabase& folder() {
  static const std::unique_ptr<vek::bench::TempDatabase> db = [] {
    auto out = std::move(vek::bench::TempDatabase::seeded(vek::bench::Size::L)).value();
    if (auto opened = vek::data::search::Index::open(out->folder())) {
      auto securities = vek::data::repo::list_securities(out->repo());
      auto accounts = vek::data::repo::list_accounts(out->repo());
      if (securities && accounts)
        vek::data::search::seed_symbol_index({*securities, *accounts, {}}, *opened->index);
    }
    write_vault(out->folder() / "notes");
    return out;
  }();
  return *db;
}

void BM_ScanDataDirL(benchmark::State& state) {
  const fs::path& root = folder().folder();
  for (auto _ : state) {
    auto scan = vek::app::settings::scan_data_dir(root);
    if (!scan) state.SkipWithError(scan.error().message.c_str());
    benchmark::DoNotOptimize(scan);
  }
}
BENCHMARK(BM_ScanDataDirL)->Unit(benchmark::kMillisecond);

void BM_MeasureUsageL(benchmark::State& state) {
  vek::bench::TempDatabase& db = folder();
  const std::string dir = db.folder().string();
  const vek::data::Env env{[dir](std::string_view name) -> std::optional<std::string> {
                             if (name == "VEK_DATA_DIR") return dir;
                             return std::nullopt;
                           },
                           [] { return std::optional<std::string>(); }};
  auto usage = std::make_shared<vek::app::services::UsageShared>();
  for (auto _ : state) {
    vek::app::services::measure_usage(usage, nullptr, db.repo(), env);
    benchmark::DoNotOptimize(usage->value);
  }
}
BENCHMARK(BM_MeasureUsageL)->Unit(benchmark::kMillisecond);

}  // namespace
