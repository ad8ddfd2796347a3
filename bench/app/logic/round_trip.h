#pragma once
// What the agent round-trip benchmarks share: waiting for a tool body's reply on the
// calling thread, and p50 and p99 of the measured times in ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "agent/reply.h"

namespace vek::app::bench {

using Clock = std::chrono::steady_clock;

// Starts a tool body with a reply that fills a promise, and waits for it.
template <class R, class F>
agent::AgentResult<R> await(F start) {
  std::promise<agent::AgentResult<R>> done;
  auto got = done.get_future();
  start([&done](agent::AgentResult<R> r) { done.set_value(std::move(r)); });
  return got.get();
}

inline void report(benchmark::State& state, std::vector<double> ms, const std::string& name) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  state.counters[name + "_p50_ms"] = at(0.50);
  state.counters[name + "_p99_ms"] = at(0.99);
}

inline double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace vek::app::bench
