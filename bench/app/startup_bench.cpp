// Start-up through the end-to-end harness (app/tests/vek_harness.h): the real sequence in
// this process on the seeded S and L portfolios, each iteration a restart on the same
// folders after one untimed first start (which also migrates and seeds the index). Timed
// from the sequence's first step to the window's shown callback, and to the end of the
// deferred start-up (the first portfolio snapshot in the window); the quit after it is not
// counted. The log is off so its writes are not measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "app/tests/vek_harness.h"

namespace {

namespace testing = vek::app::testing;

enum class Until { Shown, StartupDone };

// One harness per size for the whole process, started once before it is timed.
testing::Harness& harness(testing::Seed seed) {
  static std::map<testing::Seed, std::unique_ptr<testing::Harness>> made;
  auto& h = made[seed];
  if (!h) {
    testing::HarnessOptions options;
    options.seed = seed;
    options.env = {{"VEK_LOG", "off"}};
    h = std::make_unique<testing::Harness>(std::move(options));
    const testing::Ended first = h->run([](testing::Running& app) { (void)app.wait_for_startup(); });
    if (!first.clean())
      std::fprintf(stderr, "startup bench: the first start failed: %s\n", first.error.c_str());
  }
  return *h;
}

void start_until(benchmark::State& state, testing::Seed seed, Until until) {
  testing::Harness& h = harness(seed);
  for (auto _ : state) {
    double seconds = -1;
    const testing::Ended end = h.run([&](testing::Running& app) {
      if (until == Until::StartupDone && !app.wait_for_startup()) return;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - app.context().start).count();
    });
    if (!end.clean() || seconds < 0) {
      state.SkipWithError("the start did not reach the window");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartToShownWindow(benchmark::State& state, testing::Seed seed) {
  start_until(state, seed, Until::Shown);
}
void BM_StartToStartupDone(benchmark::State& state, testing::Seed seed) {
  start_until(state, seed, Until::StartupDone);
}

// Five restarts each: every restart and its quit take seconds.
BENCHMARK_CAPTURE(BM_StartToShownWindow, S, testing::Seed::S)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToShownWindow, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToStartupDone, S, testing::Seed::S)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToStartupDone, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
