// One agent session over a socketpair, as a client meets it: a ping's round trip, 100
// tool calls in flight at once, and reading a line at the 16 MiB limit. The tools are
// the test router's, which answer at once, so the figures are the session's own cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/tests/session_harness.h"

namespace {

using vek::agent::testing::Client;
using vek::agent::testing::SessionHarness;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

void open_session(Client& c) {
  if (!c.send(vek::agent::testing::initialize_line()) || !c.read_line()) std::abort();
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_PingRoundTrip(benchmark::State& state) {
  SessionHarness h;
  open_session(*h.client);
  const std::string ping = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!h.client->send(ping) || !h.client->read_line()) std::abort();
    us.push_back(micros(Clock::now() - t0));
  }
  state.counters["p50_us"] = percentile(us, 0.50);
  state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_PingRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(5000);

// 100 calls written in one go; each call's latency runs from that write to its answer.
void BM_HundredConcurrentToolCalls(benchmark::State& state) {
  SessionHarness h;
  open_session(*h.client);
  std::string batch;
  for (int i = 0; i < 100; ++i)
    batch += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
             R"(,"method":"tools/call","params":{"name":"echo","arguments":{"n":)" + std::to_string(i) +
             "}}}\n";
  std::vector<double> per_call;
  std::vector<double> whole;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!h.client->send_raw(batch)) std::abort();
    for (int i = 0; i < 100; ++i) {
      if (!h.client->read_line()) std::abort();
      per_call.push_back(micros(Clock::now() - t0));
    }
    whole.push_back(micros(Clock::now() - t0));
  }
  state.counters["call_p50_us"] = percentile(per_call, 0.50);
  state.counters["call_p99_us"] = percentile(per_call, 0.99);
  state.counters["batch_p50_us"] = percentile(whole, 0.50);
  state.counters["batch_p99_us"] = percentile(whole, 0.99);
}
BENCHMARK(BM_HundredConcurrentToolCalls)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

// A request line of 16 MiB read, parsed and answered (arg 0), or one byte over the limit
// read and skipped (arg 1).
void BM_Line16MiB(benchmark::State& state) {
  const bool over = state.range(0) == 1;
  const size_t limit = size_t{16} << 20;
  const std::string head = R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"pad":")";
  const std::string tail = "\"}}";
  const size_t size = over ? limit + 1 : limit;
  std::string line = head + std::string(size - head.size() - tail.size(), 'y') + tail + "\n";
  SessionHarness h;
  open_session(*h.client);
  for (auto _ : state) {
    if (!h.client->send_raw(line) || !h.client->read_line()) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Line16MiB)->ArgName("over_limit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
