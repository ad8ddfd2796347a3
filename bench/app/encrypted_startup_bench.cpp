// The real binary started on the generated L portfolio (20 accounts, 500 securities,
// about 119,000 transactions, 2.3 million bars) with encryption at rest on, as a user
// starts it: the encrypted copy is decrypted, the database opened and the window shown,
// while the portfolio snapshot is built behind it. Timed from the start of the process to
// its "main window shown" line, and apart to the Overview built from the first snapshot
// (the data on screen); beside it the time to the first snapshot rebuild, and the
// resident memory once the snapshot is in and the process idle (all of it, then its
// anonymous and file-backed parts) and at its peak. The process is then asked to quit and
// encrypts the database again: the quit is timed from the signal to the process's end.
// The same start with VEK_ENCRYPTION_PASSPHRASE at S, M and L, whose key derivation runs
// behind the "Unlocking…" window: timed to that window and to the main one, with the most
// any run took to its data and held at its peak against the goals at L (3 s, 600 MB), and the
// work factor the quit wrote. Last, the resident memory a minute after the start, the
// portfolio idle.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/tests/vek_process.h"
#include "bench/support/store.h"
#include "data/db/db.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"

namespace {
namespace encrypted_startup_detail {

using Clock = std::chrono::steady_clock;
using vek::app::testing::Sandbox;
using vek::app::testing::VekProcess;

constexpr std::string_view kSnapshotBuilt = "[vek-perf] Portfolio snapshot rebuild";
constexpr std::string_view kUnlockingShown = "unlocking window shown";
// The copy is decrypted: the unlock is over, and the main window may follow.
constexpr std::string_view kDecrypted = "decrypted the encrypted copy";
// The Overview is built once the first snapshot reaches the window: its figures are then on
// screen.
constexpr std::string_view kOverviewBuilt = "[vek-perf] build Overview";
constexpr const char* kPassphrase = "bench passphrase, long enough to mean it";

void must(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

vek::app::testing::RunOptions run_options(bool passphrase) {
  vek::app::testing::RunOptions o;
  o.quit_when_shown = false;
  o.env = {{"VEK_PERF_LOG", "1"}};
  if (passphrase) o.env.push_back({"VEK_ENCRYPTION_PASSPHRASE", kPassphrase});
  return o;
}

// Starts the binary, waits for the window and the first snapshot, and quits it.
struct Run {
  double unlocking_s = 0;  // with a passphrase
  double unlocked_s = 0;   // the copy decrypted
  double window_s = 0;
  double snapshot_s = 0;
  double data_shown_s = 0;  // -1 when the Overview was not built after the snapshot
  double quit_s = 0;
  double rss_mb = 0, anon_mb = 0, file_mb = 0, peak_mb = 0;
};

double status_mb(const std::string& status, std::string_view key) {
  const auto at = status.find(std::string(key) + ":");
  if (at == std::string::npos) return 0;
  return std::strtod(status.c_str() + at + key.size() + 1, nullptr) / 1024.0;
}

Run run_once(const Sandbox& box, bool passphrase = false,
             std::chrono::seconds idle_after_snapshot = std::chrono::seconds(3)) {
  Run r;
  // The last run's blob and the copy it was made from reach the disk first, so their
  // flush lands in neither this start nor this quit.
  ::sync();
  const bool restores = std::filesystem::exists(box.data_dir() / "vek.db.age");
  const auto t0 = Clock::now();
  VekProcess vek = VekProcess::start(box, run_options(passphrase));
  if (passphrase) {
    must(vek.wait_for_stderr(kUnlockingShown, std::chrono::seconds(300)), vek.err());
    r.unlocking_s = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  if (restores) {
    must(vek.wait_for_stderr(kDecrypted, std::chrono::seconds(300)), vek.err());
    r.unlocked_s = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  must(vek.wait_for_stderr(vek::app::testing::kWindowShown, std::chrono::seconds(300)), vek.err());
  r.window_s = std::chrono::duration<double>(Clock::now() - t0).count();
  must(vek.wait_for_stderr(kSnapshotBuilt, std::chrono::seconds(300)), vek.err());
  r.snapshot_s = std::chrono::duration<double>(Clock::now() - t0).count();
  r.data_shown_s = -1;
  const size_t built_at = vek.err().find(kSnapshotBuilt);
  for (const auto limit = Clock::now() + std::chrono::seconds(60); Clock::now() < limit;) {
    if (vek.err().find(kOverviewBuilt, built_at) != std::string::npos) {
      r.data_shown_s = std::chrono::duration<double>(Clock::now() - t0).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The mailbox applies the snapshot and the start-up tasks settle.
  std::this_thread::sleep_for(idle_after_snapshot);
  std::ifstream in("/proc/" + std::to_string(vek.pid()) + "/status");
  const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  r.rss_mb = status_mb(status, "VmRSS");
  r.anon_mb = status_mb(status, "RssAnon");
  r.file_mb = status_mb(status, "RssFile");
  r.peak_mb = status_mb(status, "VmHWM");
  const auto quit = Clock::now();
  vek.send(SIGTERM);
  const auto exit = vek.wait(std::chrono::seconds(300));
  r.quit_s = std::chrono::duration<double>(Clock::now() - quit).count();
  must(exit.code == 0, "vek ended " + vek::app::testing::describe(exit) + "\n" + vek.err());
  return r;
}

using vek::bench::Size;

// The scrypt work factor in a passphrase file's header ("-> scrypt <salt> <log N>"); 0 when
// it has none.
double scrypt_work_factor_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  const size_t at = head.find("-> scrypt ");
  if (at == std::string::npos) return 0;
  const size_t line_end = head.find('\n', at);
  const size_t last = head.rfind(' ', line_end);
  if (line_end == std::string::npos || last == std::string::npos || last < at) return 0;
  return std::strtod(head.c_str() + last + 1, nullptr);
}

// The portfolio of `size` with the benchmark's bars, written once a size for its sandboxes.
const vek::bench::TempDatabase& written(Size size) {
  static std::array<std::unique_ptr<vek::bench::TempDatabase>, 3> each;
  std::unique_ptr<vek::bench::TempDatabase>& slot = each[static_cast<size_t>(size)];
  if (slot) return *slot;
  auto seeded = vek::bench::TempDatabase::seeded(size);
  must(seeded.ok(), seeded.ok() ? "" : seeded.error().fmt());
  auto& repo = (*seeded)->repo();
  const vek::bench::Portfolio p = vek::bench::generate(size);
  vek::core::Security spy;
  spy.id = vek::data::repo::benchmark_series_id("SPY");
  spy.name = "SPY benchmark";
  spy.kind = vek::core::SecurityKind::ChartOnly;
  spy.source = "yahoo";
  must(vek::data::repo::upsert_security(repo, spy).ok(), "spy");
  std::vector<vek::core::PriceBar> bars = p.bars.begin()->second;
  for (auto& b : bars) b.security_id = spy.id;
  must(vek::data::repo::store_bars(repo, bars).ok(), "spy bars");
  slot = std::move(*seeded);
  return *slot;
}

// The portfolio of `size` written into a sandbox's data folder, then one run that leaves it
// encrypted as vek.db.age (with the passphrase, or the stored key). The sandbox, over a
// gigabyte with its backup at L, goes at exit.
std::unique_ptr<Sandbox> encrypted(Size size, bool passphrase) {
  auto out = std::make_unique<Sandbox>();
  std::filesystem::create_directories(out->data_dir());
  auto copied = written(size).copy_into(out->data_dir());
  must(copied.ok(), copied.ok() ? "" : copied.error().fmt());
  run_once(*out, passphrase);
  must(std::filesystem::exists(out->data_dir() / "vek.db.age"), "no encrypted copy after the first run");
  must(!std::filesystem::exists(out->data_dir() / "vek.db"), "the working database was left behind");
  return out;
}

Sandbox& sandbox() {
  static const std::unique_ptr<Sandbox> box = encrypted(Size::L, false);
  return *box;
}

Sandbox& passphrase_sandbox(Size size) {
  static std::array<std::unique_ptr<Sandbox>, 3> each;
  std::unique_ptr<Sandbox>& slot = each[static_cast<size_t>(size)];
  if (!slot) slot = encrypted(size, true);
  return *slot;
}

void BM_StartToWindowAtLEncrypted(benchmark::State& state) {
  Sandbox& box = sandbox();
  Run r;
  for (auto _ : state) {
    r = run_once(box);
    state.SetIterationTime(r.window_s);
  }
  state.counters["window_s"] = r.window_s;
  state.counters["snapshot_s"] = r.snapshot_s;
  state.counters["data_shown_s"] = r.data_shown_s;
  state.counters["quit_s"] = r.quit_s;
  state.counters["idle_rss_MB"] = r.rss_mb;
  state.counters["idle_anon_MB"] = r.anon_mb;
  state.counters["idle_file_MB"] = r.file_mb;
  state.counters["peak_rss_MB"] = r.peak_mb;
  state.counters["blob_MB"] =
      static_cast<double>(std::filesystem::file_size(box.data_dir() / "vek.db.age")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StartToWindowAtLEncrypted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The start at L to its data on screen with the key file: from the process's start to the
// Overview built from the first snapshot; the window and the snapshot beside it.
void BM_StartToDataShownAtLEncrypted(benchmark::State& state) {
  Sandbox& box = sandbox();
  Run r;
  for (auto _ : state) {
    r = run_once(box);
    if (r.data_shown_s < 0) {
      state.SkipWithError("the Overview was not built after the first snapshot");
      break;
    }
    state.SetIterationTime(r.data_shown_s);
  }
  state.counters["window_s"] = r.window_s;
  state.counters["snapshot_s"] = r.snapshot_s;
  state.counters["data_shown_s"] = r.data_shown_s;
}
BENCHMARK(BM_StartToDataShownAtLEncrypted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Timed to the "Unlocking…" window, at S, M and L; beside it the unlock's end (the copy
// decrypted), the main window, how long after the unlock it showed, the data on screen,
// the peak resident memory and the quit.
void BM_StartWithPassphrase(benchmark::State& state) {
  const auto size = static_cast<Size>(state.range(0));
  Sandbox& box = passphrase_sandbox(size);
  Run r;
  double most_data_s = 0, most_peak_mb = 0;
  for (auto _ : state) {
    r = run_once(box, true);
    state.SetIterationTime(r.unlocking_s);
    most_data_s = std::max(most_data_s, r.data_shown_s);
    most_peak_mb = std::max(most_peak_mb, r.peak_mb);
  }
  state.counters["max_data_shown_s"] = most_data_s;
  state.counters["max_peak_rss_MB"] = most_peak_mb;
  state.counters["written_log_n"] = scrypt_work_factor_of(box.data_dir() / "vek.db.age");
  if (size == Size::L) {
    // The start's goals at L: data within 3 s, and at most 600 MB at its peak.
    state.counters["goal_data_shown_s"] = 3;
    state.counters["goal_peak_rss_MB"] = 600;
  }
  state.counters["unlocking_s"] = r.unlocking_s;
  state.counters["unlocked_s"] = r.unlocked_s;
  state.counters["window_s"] = r.window_s;
  state.counters["window_after_unlock_s"] = r.window_s - r.unlocked_s;
  state.counters["data_shown_s"] = r.data_shown_s;
  state.counters["peak_rss_MB"] = r.peak_mb;
  state.counters["quit_s"] = r.quit_s;
  state.SetLabel(vek::bench::size_name(size));
}
BENCHMARK(BM_StartWithPassphrase)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The resident memory a minute after the start, as a person leaves the window open.
void BM_IdleRssAtLAfterAMinute(benchmark::State& state) {
  Sandbox& box = sandbox();
  Run r;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    r = run_once(box, false, std::chrono::seconds(60));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["idle_rss_MB"] = r.rss_mb;
  state.counters["idle_anon_MB"] = r.anon_mb;
  state.counters["idle_file_MB"] = r.file_mb;
  state.counters["peak_rss_MB"] = r.peak_mb;
}
BENCHMARK(BM_IdleRssAtLAfterAMinute)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The CPU seconds (user and system) a /proc stat file names: a thread's, or with the
// process's own file, every thread's; 0 once it is gone.
double cpu_s(const std::string& stat_path) {
  std::ifstream in(stat_path);
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces: the fields are counted after its end.
  const auto end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The CPU the window's thread uses while the start settles: from 3 s after the process
// starts to 33 s, the portfolio's snapshot, the history loads and the start-up sweep
// arriving meanwhile; the first 3 s and the whole process's CPU beside it.
void BM_WindowThreadCpuAfterStartAtL(benchmark::State& state) {
  Sandbox& box = sandbox();
  double settling = 0, first = 0, process = 0;
  for (auto _ : state) {
    ::sync();
    const auto t0 = Clock::now();
    VekProcess vek = VekProcess::start(box, run_options(false));
    const pid_t pid = vek.pid();
    std::this_thread::sleep_until(t0 + std::chrono::seconds(3));
    const std::string proc = "/proc/" + std::to_string(pid);
    // The window's thread is the process's first.
    const std::string window = proc + "/task/" + std::to_string(pid) + "/stat";
    const double at3 = cpu_s(window);
    std::this_thread::sleep_until(t0 + std::chrono::seconds(33));
    const double at33 = cpu_s(window);
    const double all = cpu_s(proc + "/stat");
    must(at33 > 0, "vek ended before 33 s\n" + vek.err());
    settling += at33 - at3;
    first += at3;
    process += all;
    state.SetIterationTime(at33 - at3);
    vek.send(SIGTERM);
    const auto exit = vek.wait(std::chrono::seconds(300));
    must(exit.code == 0, "vek ended " + vek::app::testing::describe(exit) + "\n" + vek.err());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["window_cpu_3_to_33s"] = settling / n;
  state.counters["window_cpu_first_3s"] = first / n;
  state.counters["process_cpu_33s"] = process / n;
}
BENCHMARK(BM_WindowThreadCpuAfterStartAtL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace encrypted_startup_detail
}  // namespace
