/*
 * Turns two clock readings into whole milliseconds and adds a phase's time to the process's stage
 * table.
 */
#include "app/logic/services/workers/perf.h"

#include <limits>
#include <string>

#include "app/logic/support/perf/perf.h"

namespace vek::app::services {

uint64_t elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  if (end < start) return 0;
  const auto d = end - start;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  // What is left below a second: 2.3456 s splits into 2 and 345,600,000 ns, giving 2000 + 345 ms.
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs).count();
  const auto s = static_cast<uint64_t>(secs.count());
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Tested before multiplying, as an unsigned product past the maximum would wrap to a small
  // number.
  if (s > kMax / 1000) return kMax;
  const uint64_t ms = s * 1000;
  const auto rest = static_cast<uint64_t>(nanos / 1'000'000);
  return ms > kMax - rest ? kMax : ms + rest;
}

void record_perf(PerfPhase phase, uint64_t ms) {
  switch (phase) {
    case PerfPhase::PortfolioSnapshotRebuild:
      perf::record(perf::stage(perf::PerfStage::PortfolioSnapshotRebuild), ms);
      return;
  }
}

}  // namespace vek::app::services
