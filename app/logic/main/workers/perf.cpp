/*
 * Keeps running counters for the measured phases and turns pairs of clock readings into the
 * milliseconds they record.
 */
#include "app/logic/main/workers/perf.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace vek::app::main {

std::string_view perf_label(PerfPhase phase) {
  switch (phase) {
    case PerfPhase::PortfolioSnapshotRebuild: return "Portfolio snapshot rebuild";
  }
  // Reached only by a value outside the enum; without a default case, compilers can warn about a
  // phase that has no label.
  return "";
}

PerfCounter& perf_counter(PerfPhase phase) {
  // Indexed by the enum's value, so the array must grow with each phase added.
  static PerfCounter counters[1];
  return counters[static_cast<size_t>(phase)];
}

uint64_t elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  if (end < start) return 0;
  const auto d = end - start;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  // Splitting off the seconds leaves less than one second here: 2.345678 s becomes 2 s and 345 ms,
  // so 2345.
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs).count();
  const auto s = static_cast<uint64_t>(secs.count());
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Tested before multiplying, as the product would wrap round instead of saturating.
  if (s > kMax / 1000) return kMax;
  const uint64_t ms = s * 1000;
  const auto rest = static_cast<uint64_t>(nanos / 1'000'000);
  return ms > kMax - rest ? kMax : ms + rest;
}

void record_perf(PerfPhase phase, uint64_t ms) {
  PerfCounter& c = perf_counter(phase);
  // The four fields change one by one, so a reader may see a run counted before its time is added.
  c.runs.fetch_add(1, std::memory_order_relaxed);
  c.total_ms.fetch_add(ms, std::memory_order_relaxed);
  c.last_ms.store(ms, std::memory_order_relaxed);
  uint64_t longest = c.longest_ms.load(std::memory_order_relaxed);
  // A failed exchange reloads `longest`, so the loop ends once this value is stored or another
  // thread has stored one at least as large.
  while (ms > longest && !c.longest_ms.compare_exchange_weak(longest, ms, std::memory_order_relaxed)) {}
  static const bool log_enabled = std::getenv("VEK_PERF_LOG") != nullptr;
  if (log_enabled)
    std::fprintf(stderr, "[vek-perf] %s: %llums\n", std::string(perf_label(phase)).c_str(),
                 static_cast<unsigned long long>(ms));
}

}  // namespace vek::app::main
