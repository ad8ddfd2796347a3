// The Notes section's move of a vault of 2,000 notes in 40 folders and 200 MB of attachments
// (200 files of 1 MB) into a new folder: copy, size check and removal, timed per move. The
// vault is written afresh (untimed) before every move.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/logic/pages/settings/notes_vault.h"

namespace {

namespace fs = std::filesystem;

void write_vault(const fs::path& vault) {
  const std::string note(1200, 'n');
  for (int i = 0; i < 2000; ++i) {
    const fs::path folder = vault / ("folder-" + std::to_string(i % 40));
    fs::create_directories(folder);
    std::ofstream(folder / ("note-" + std::to_string(i) + ".md"), std::ios::binary) << note;
  }
  const std::string attachment(1 << 20, 'a');
  fs::create_directories(vault / "attachments");
  for (int i = 0; i < 200; ++i)
    std::ofstream(vault / "attachments" / ("file-" + std::to_string(i) + ".bin"), std::ios::binary)
        << attachment;
}

void BM_NotesVaultMove(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / "vek-bench-vault-move";
  std::error_code ec;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root, ec);
    write_vault(root / "old");
    state.ResumeTiming();
    auto moved = vek::app::settings::move_vault_notes(root / "old", root / "new");
    if (!moved) state.SkipWithError(moved.error().message.c_str());
    benchmark::DoNotOptimize(moved);
  }
  fs::remove_all(root, ec);
}
BENCHMARK(BM_NotesVaultMove)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
