// The AI Agents page's Refresh with a full activity log (200 events): how long it holds the
// server state's lock and the log's lock, each only while copying.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "agent/activity.h"
#include "agent/socket/presence.h"
#include "core/datetime.h"

namespace {

void BM_AgentRefreshLogLock(benchmark::State& state) {
  vek::agent::ActivityLog log;
  const vek::core::Instant start = vek::core::Instant{} + std::chrono::hours(24 * 20000);
  for (int64_t i = 0; i < state.range(0); ++i)
    log.push({"portfolio_summary", "ok", static_cast<uint64_t>(i), start + std::chrono::seconds(i)});
  for (auto _ : state) benchmark::DoNotOptimize(log.snapshot());
}
BENCHMARK(BM_AgentRefreshLogLock)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_AgentRefreshPresenceLock(benchmark::State& state) {
  vek::agent::socket::AgentPresence presence;
  presence.start_listening();
  vek::agent::socket::SessionCounter counter{1};
  presence.join("session 1", &counter);
  for (auto _ : state) benchmark::DoNotOptimize(presence.snapshot());
}
BENCHMARK(BM_AgentRefreshPresenceLock)->Unit(benchmark::kMicrosecond);

}  // namespace
