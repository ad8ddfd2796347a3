// The tool envelope's own cost: a call around a body that answers at once, the session's
// tools/list (first, while the schema caches fill, and later), and measuring and
// packaging a result of 256 KiB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/server/envelope.h"
#include "agent/server/handler.h"
#include "agent/tools/catalogue.h"

namespace {

using namespace vek::agent;
using Clock = std::chrono::steady_clock;

// Picks by nearest rank: q times n, rounded up, is the place in sorted order, so 500 samples at
// 0.99 give place 495, index 494. Adding 0.999999 rather than 1 keeps a whole product at its own
// rank. The vector is taken by value, so the caller's samples keep their order, and it must hold
// at least one.
double router_percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

double router_micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Text {
  std::string text;
  static constexpr record::RecordInfo kRecord{"Text", "bench::Text", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    // The key's length is part of the 11 bytes that the 256 KiB case subtracts; renaming it
    // changes that sum.
    v.field("text", s.text);
  }
};

struct Bed {
  Bed() {
    CapabilitySet all;
    // Every capability is on, so Research, which run_once names, is granted.
    for (Capability c : kCapabilities) all.set(c, true);
    auto [tx, rx] = AgentCapabilities::make(all);
    sender = std::make_unique<AgentCapabilities::Sender>(std::move(tx));
    auto ctx = std::make_shared<AgentContext>();
    ctx->settings = std::make_shared<AgentSettings>(rx);
    ctx->activity = std::make_shared<ActivityLog>();
    context = ctx;
  }
  std::unique_ptr<AgentCapabilities::Sender> sender;
  std::shared_ptr<const AgentContext> context;
};

// The body answers at once on the calling thread, so all that is timed is the envelope.
void run_once(Bed& bed, const Text& answer) {
  bool answered = false;
  server::run_tool<Text>(
      bed.context, "probe", Capability::Research,
      [&answer](CancelToken, AgentReply<Text> reply) { reply(answer); }, CancelToken{},
      [&answered](RpcAnswer a) { answered = static_cast<bool>(a); });
  // Ends the run both when the reply has not come by the time run_tool returns and when it came as
  // an error, so a failed call is never counted as a quick one.
  if (!answered) std::abort();
}

void BM_EnvelopeAroundAnEmptyBody(benchmark::State& state) {
  Bed bed;
  const Text empty{};
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    run_once(bed, empty);
    us.push_back(router_micros(Clock::now() - t0));
  }
  state.counters["p50_us"] = router_percentile(us, 0.50);
  state.counters["p99_us"] = router_percentile(us, 0.99);
}
BENCHMARK(BM_EnvelopeAroundAnEmptyBody)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20000);

// The 11 bytes around the text are nine for {"text":" and two for "}. Each x takes one byte in
// JSON with no escape, so the text's length is also its encoded size.
void BM_MeasureAndPackage256KiB(benchmark::State& state) {
  Bed bed;
  // {"text":"…"} of exactly the limit.
  const Text big{std::string(server::kMaxResultBytes - 11, 'x')};
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    run_once(bed, big);
    us.push_back(router_micros(Clock::now() - t0));
  }
  state.counters["p50_us"] = router_percentile(us, 0.50);
  state.counters["p99_us"] = router_percentile(us, 0.99);
}
BENCHMARK(BM_MeasureAndPackage256KiB)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

double list_once(Bed& bed) {
  // The clock starts before the router is built, so a sample covers the build, the request and its
  // answer.
  const auto t0 = Clock::now();
  AgentServer server;
  server.context = bed.context;
  server.router = tools::build_tool_router(bed.context);
  bool ok = false;
  server::handle_request(server, server::Request{"tools/list", json_object()}, RequestContext{},
                         [&ok](RpcAnswer a) { ok = static_cast<bool>(a); });
  if (!ok) std::abort();
  return router_micros(Clock::now() - t0);
}

// Session build plus tools/list: the first in the process fills the schema caches.
void BM_ToolsList(benchmark::State& state) {
  Bed bed;
  // Taken outside the loop, so it enters neither percentile. It is a true first only while nothing
  // earlier in the process has listed the tools; under repetitions only the first run has it.
  const double first = list_once(bed);
  std::vector<double> us;
  for (auto _ : state) us.push_back(list_once(bed));
  state.counters["first_us"] = first;
  state.counters["later_p50_us"] = router_percentile(us, 0.50);
  state.counters["later_p99_us"] = router_percentile(us, 0.99);
}
BENCHMARK(BM_ToolsList)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);

}  // namespace
