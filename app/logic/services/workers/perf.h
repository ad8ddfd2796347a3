#pragma once
// The workers' measured phases, counted in the process's stage table (app/logic/support/perf) that
// the settings window's usage section reads, with the optional "[vek-perf]" line on
// standard error when VEK_PERF_LOG is set.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace vek::app::services {

enum class PerfPhase : uint8_t { PortfolioSnapshotRebuild };

// Whole milliseconds between two readings, saturating; 0 when `end` is before `start`.
uint64_t elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

// Counts one run of the phase; writes "[vek-perf] <label>: <n>ms" to standard error when
// VEK_PERF_LOG is set (read once per process).
void record_perf(PerfPhase phase, uint64_t ms);

}  // namespace vek::app::services
