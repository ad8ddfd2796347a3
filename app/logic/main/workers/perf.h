#pragma once
// Process-wide timing counters of the measured phases, shown in the settings window's
// usage section, and the optional "[vek-perf]" line on standard error when VEK_PERF_LOG
// is set. Updated with relaxed atomics; no lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace vek::app::main {

enum class PerfPhase : uint8_t { PortfolioSnapshotRebuild };

std::string_view perf_label(PerfPhase phase);  // "Portfolio snapshot rebuild"

struct PerfCounter {
  std::atomic<uint64_t> runs{0};
  std::atomic<uint64_t> total_ms{0};
  std::atomic<uint64_t> last_ms{0};
  std::atomic<uint64_t> longest_ms{0};
};

PerfCounter& perf_counter(PerfPhase phase);

// Whole milliseconds between two readings, saturating; 0 when `end` is before `start`.
uint64_t elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

// Counts one run of the phase; writes "[vek-perf] <label>: <n>ms" to standard error when
// VEK_PERF_LOG is set (read once per process).
void record_perf(PerfPhase phase, uint64_t ms);

}  // namespace vek::app::main
