// A full reconcile pass over a vault of 2,000 seeded notes: the first pass on an empty
// folder writes every note's file, the second finds every file unchanged and skips it.
// Wall time, since the work is file-system and database bound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "bench/support/store.h"
#include "core/datetime.h"
#include "core/note.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/reconcile.h"
#include "data/repo/notes.h"

namespace {

using namespace vek;
using namespace std::chrono;
namespace fs = std::filesystem;

// Both benchmarks compare the report's counts with this figure, so a pass that misses even one
// note aborts the run instead of giving a time.
constexpr int kNotes = 2000;
constexpr unsigned kVaultSeed = 20240305;

void vault_must(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << what << "\n";
    std::abort();
  }
}

// Titles repeat now and then, so some files take " (n)" names; bodies run from a line to
// a few kilobytes.
core::UserEvent seeded_note(std::mt19937& rng, int i) {
  static const char* const kWords[] = {"apple",   "margin", "thesis", "guidance",  "capex", "dividend",
                                       "buyback", "risk",   "moat",   "valuation", "cycle", "supply"};
  // The bounds are inclusive: 0 to 11 covers the twelve words above, so adding or removing a word
  // means changing the bound too.
  std::uniform_int_distribution<int> word(0, 11), words(1, 5), lines(1, 60), day(0, 1500);
  std::string title;
  for (int w = words(rng); w > 0; --w) title += std::string(title.empty() ? "" : " ") + kWords[word(rng)];
  std::string body;
  for (int l = lines(rng); l > 0; --l)
    body += "Line " + std::to_string(l) + " about " + kWords[word(rng)] + ".\n";
  // 1,500 days after 1 January 2020 is 9 February 2024, so no note is dated later than the fixed
  // instant below.
  const core::Date date = core::Date(sys_days(2020y / January / 1d) + days(day(rng)));
  const core::Instant at = *core::parse_rfc3339("2024-03-05T09:00:00Z");
  // The index in the id keeps notes apart even when two share a title.
  auto note = core::UserEvent::create(core::UserEventId("ue-bench-" + std::to_string(i)),
                                      core::NoteScope::portfolio(), date, std::nullopt, title, body,
                                      std::nullopt, at, at);
  vault_must(note.ok(), "seeded note does not validate");
  return *note;
}

struct SeededVaultDb {
  std::unique_ptr<bench::TempDatabase> db;
  fs::path vault_root;
};

// The database is filled once, on the first call, and shared by both benchmarks. Each calls this
// before its loop, which keeps the 2,000 saves out of the measured time.
SeededVaultDb& seeded() {
  static SeededVaultDb seeded = [] {
    SeededVaultDb s;
    auto db = bench::TempDatabase::open();
    // The message is built before vault_must runs, whatever the result, so the condition keeps
    // error() from being asked of a success.
    vault_must(db.ok(), db.ok() ? "" : db.error().fmt());
    s.db = std::move(*db);
    std::mt19937 rng(kVaultSeed);
    for (int i = 0; i < kNotes; ++i) {
      auto saved =
          data::repo::save_note(s.db->repo(), seeded_note(rng, i), data::stored::AuditActor::User, false);
      vault_must(saved.ok(), saved.ok() ? "" : saved.error().fmt());
    }
    // Lies inside the database's own folder, so the vault goes when that folder is removed.
    s.vault_root = s.db->folder() / "vault";
    return s;
  }();
  return seeded;
}

std::shared_ptr<data::notes_vault::DiskVault> open_vault(const fs::path& root) {
  auto vault = data::notes_vault::DiskVault::open(root);
  vault_must(vault.ok(), vault.ok() ? "" : vault.error().fmt());
  return *vault;
}

data::notes_vault::ReconcileReport pass(data::notes_vault::DiskVault& vault) {
  auto report = data::notes_vault::reconcile(vault, seeded().db->repo());
  vault_must(report.ok(), report.ok() ? "" : report.error().fmt());
  return *report;
}

void BM_VaultFirstPassExportsAll(benchmark::State& state) {
  SeededVaultDb& s = seeded();
  for (auto _ : state) {
    state.PauseTiming();
    // Only the vault folder is cleared; the database stays as the last iteration left it. The
    // count check below holds the pass to exporting all the notes again.
    fs::remove_all(s.vault_root);
    auto vault = open_vault(s.vault_root);
    state.ResumeTiming();
    const auto report = pass(*vault);
    vault_must(report.exported == kNotes, "first pass did not export every note");
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_VaultFirstPassExportsAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_VaultSecondPassSkipsAll(benchmark::State& state) {
  SeededVaultDb& s = seeded();
  // The other benchmark may have left a full folder, so this one clears it and makes the exporting
  // pass itself, before the timing loop.
  fs::remove_all(s.vault_root);
  auto vault = open_vault(s.vault_root);
  vault_must(pass(*vault).exported == kNotes, "first pass did not export every note");
  for (auto _ : state) {
    // The same open vault serves the exporting pass and the timed ones, with no note changed in
    // between.
    const auto report = pass(*vault);
    vault_must(report.skipped == kNotes, "second pass did not skip every note");
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_VaultSecondPassSkipsAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
