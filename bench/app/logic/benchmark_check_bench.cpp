// The Benchmark Symbol check as the settings field runs it on a worker: a client of its own,
// one daily-bars request to a loopback market-data server and the answer, in microseconds.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/logic/pages/settings/benchmark.h"
#include "data/net/environment.h"
#include "data/net/host_budget.h"

namespace {

using namespace vek;  // NOLINT: benchmark file

struct LoopbackMarket {
  LoopbackMarket() {
    // Answers go out at once: with Nagle on, the header and the body wait on a delayed ACK.
    server.set_tcp_nodelay(true);
    server.Get(R"(/v8/finance/chart/.*)", [](const httplib::Request&, httplib::Response& res) {
      const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
      res.set_content(R"({"chart":{"result":[{"meta":{"currency":"USD","exchangeName":"NMS"},"timestamp":[)" +
                          std::to_string(now) +
                          R"(],"indicators":{"quote":[{"open":[400.5],"high":[401.0],"low":[399.0],)"
                          R"("close":[400.25],"volume":[1000]}],"adjclose":[{"adjclose":[400.25]}]}}],)"
                          R"("error":null}})",
                      "application/json");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~LoopbackMarket() {
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    thread.join();
  }
  LoopbackMarket(const LoopbackMarket&) = delete;
  LoopbackMarket& operator=(const LoopbackMarket&) = delete;
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

void BM_BenchmarkSymbolCheckRoundTrip(benchmark::State& state) {
  LoopbackMarket market;
  data::net::NetEnvironment env = data::net::NetEnvironment::loopback(static_cast<uint16_t>(market.port));
  env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
  for (auto _ : state) {
    if (app::settings::check_benchmark_symbol(env, "QQQ") != app::settings::BenchmarkAnswer::Found) {
      state.SkipWithError("the check rejected the symbol");
      return;
    }
  }
}
BENCHMARK(BM_BenchmarkSymbolCheckRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
