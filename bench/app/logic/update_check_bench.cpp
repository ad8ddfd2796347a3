// The update check as the user starts it: from a check-now on the running loop to the
// answer in the mailbox, against a loopback feed, in microseconds.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/logic/flows/update/check.h"
#include "data/net/environment.h"
#include "data/net/host_budget.h"
#include "data/runtime.h"

namespace {

using namespace vek;  // NOLINT: benchmark file

struct LoopbackFeed {
  LoopbackFeed() {
    // Answers go out at once: with Nagle on, the header and the body wait on a delayed ACK.
    server.set_tcp_nodelay(true);
    server.Get("/api/release", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"available":true,"version":"0.4.0","min_supported_version":"0.2.0"})",
                      "application/json");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~LoopbackFeed() {
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    thread.join();
  }
  LoopbackFeed(const LoopbackFeed&) = delete;
  LoopbackFeed& operator=(const LoopbackFeed&) = delete;
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

void BM_CheckNowToMailbox(benchmark::State& state) {
  LoopbackFeed feed;
  auto runtime = data::Runtime::create({2, nullptr, nullptr});
  if (!runtime) {
    state.SkipWithError("no runtime");
    return;
  }
  data::net::NetEnvironment env = data::net::NetEnvironment::loopback(static_cast<uint16_t>(feed.port));
  env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
  auto client = data::net::make_release_client(env);
  if (!client) {
    state.SkipWithError("no release client");
    return;
  }
  std::mutex mu;
  std::condition_variable cv;
  size_t waits = 0;
  app::update_flow::UpdateCheckContext ctx;
  ctx.runtime = (*runtime)->handle();
  ctx.client = std::make_shared<data::net::ReleaseClient>(std::move(*client));
  ctx.trigger = std::make_shared<app::window::SinglePermit>();
  ctx.running_version = "0.3.0";
  ctx.first_delay = std::chrono::nanoseconds(0);
  ctx.on_wait = [&] {
    {
      std::lock_guard lock(mu);
      ++waits;
    }
    cv.notify_all();
  };
  const app::window::MailboxHandle mailbox = ctx.mailbox;
  // The loop waits again only after it has posted the answer.
  auto next_wait = [&](size_t seen) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return waits > seen; });
    return waits;
  };
  auto loop = app::update_flow::check_loop(ctx);
  size_t seen = next_wait(0);  // the first check has run
  for (auto _ : state) {
    ctx.trigger->notify();
    seen = next_wait(seen);
  }
  {
    std::lock_guard lock(mailbox.ui->mu);
    if (!mailbox.ui->value.update_available.take()) state.SkipWithError("nothing posted");
  }
  loop.reset();
  (*runtime)->shutdown();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CheckNowToMailbox)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
