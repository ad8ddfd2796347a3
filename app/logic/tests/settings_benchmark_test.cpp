// The Benchmark Symbol field's commit against a loopback market-data server on a manual
// clock: the cases that start no check, the accepted and rejected answers and what they
// change, overlapping checks where only the newest commit applies, and an unwritable
// user.toml that keeps the symbol for the run and says it may not survive a restart.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/pages/settings/benchmark.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/temp_dir.h"
#include "core/config/readers.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "data/config/config_store.h"
#include "data/net/host_budget.h"
#include "data/runtime.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::settings {
namespace {
namespace benchmark_field_test {

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;

constexpr int64_t kNow = 1773408600 + 3600;  // an hour after the last bar

FakeAnswer json(std::string body) {
  FakeAnswer a = data::testing::answer_text(std::move(body));
  a.content_type = "application/json";
  return a;
}

FakeAnswer two_bars() {
  return json(
      R"({"chart":{"result":[{"meta":{"currency":"USD"},"timestamp":[1773322200,1773408600],)"
      R"("indicators":{"quote":[{"open":[500,501],"high":[502,503],"low":[499,500],"close":[501,502],)"
      R"("volume":[1000,2000]}]}}],"error":null}})");
}

FakeAnswer no_bars() {
  return json(
      R"({"chart":{"result":[{"meta":{"currency":"USD"},"timestamp":[],)"
      R"("indicators":{"quote":[{"open":[],"high":[],"low":[],"close":[],"volume":[]}]}}],"error":null}})");
}

FakeAnswer not_found() {
  FakeAnswer a = json(R"({"chart":{"result":null,"error":{"code":"Not Found","description":"none"}}})");
  a.status = 404;
  return a;
}

// Functions the workers ask to run on the main thread, run when the test says so.
class MainThreadQueue {
 public:
  std::function<std::shared_ptr<platform::UiWaker>(std::function<void()>)> factory() {
    return [this](std::function<void()> fn) { return std::make_shared<Waker>(this, std::move(fn)); };
  }
  // Waits (a safety net, not a timing) until `n` wakes arrived, then runs them in order.
  bool run(size_t n) {
    std::deque<std::function<void()>> taken;
    {
      std::unique_lock lock(mu_);
      if (!cv_.wait_for(lock, std::chrono::seconds(60), [&] { return queued_.size() >= n; })) return false;
      taken.swap(queued_);
    }
    for (auto& fn : taken) fn();
    return true;
  }

 private:
  // As the window's waker: a call still queued when the waker goes is dropped with it.
  struct Waker final : platform::UiWaker, std::enable_shared_from_this<Waker> {
    Waker(MainThreadQueue* q, std::function<void()> f) : queue(q), fn(std::move(f)) {}
    void wake() override {
      {
        std::lock_guard lock(queue->mu_);
        queue->queued_.push_back([self = weak_from_this()] {
          if (const auto w = self.lock()) w->fn();
        });
      }
      queue->cv_.notify_all();
    }
    MainThreadQueue* queue;
    std::function<void()> fn;
  };
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queued_;
};

class BenchmarkField : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    auto made = data::Runtime::create({.workers = 2, .clock = clock, .on_job_exception = {}});
    ASSERT_TRUE(made.ok());
    runtime = std::move(*made);
    config_folder = dir.path() / "config";
    std::filesystem::create_directories(config_folder);
    scope.run([&] {
      core::config::LayeredConfig layers;
      layers.user = *core::config::parse_toml("[charts]\nbenchmark_symbol = \" spy \"\n");
      config = reactive::create_signal(layers);
      field = create_benchmark_field(config);
    });
    data::net::NetEnvironment env = data::net::NetEnvironment::loopback(server.port(), clock);
    env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
    services.runtime = std::make_shared<data::RuntimeHandle>(runtime->handle());
    services.net = env;
    services.main_thread_waker = main_thread.factory();
    services.cell = cell;
    services.changed = state::BackgroundSender{[this] {
      ++changes;
      return true;
    }};
    services.config_folder = config_folder;
    services.toasts = toasts;
    cell->value = "SPY";
  }
  void TearDown() override {
    runtime->shutdown();
    scope.dispose();
  }

  BenchmarkCommit commit(const std::string& text) {
    return scope.run([&] { return commit_benchmark_symbol(field, text, services); });
  }
  std::vector<std::string> toast_lines() {
    std::vector<std::string> out;
    for (const toast::Toast& t : toasts->take())
      out.push_back(std::string(t.kind == toast::ToastKind::Success ? "ok: " : "error: ") + t.title + " / " +
                    t.body.value_or(""));
    return out;
  }
  std::string user_toml() const {
    std::ifstream in(config_folder / "user.toml");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string saved_symbol() const {
    auto layers = data::config::read_layers(config_folder);
    return layers.ok() ? config::benchmark_symbol(*layers) : std::string("(unreadable)");
  }
  std::string live_symbol() const {
    return core::config::get_string(config.get_untracked(), "charts.benchmark_symbol").value_or("(none)");
  }

  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(std::chrono::system_clock::time_point(std::chrono::seconds(kNow)));
  app::testing::TempDir dir;
  std::filesystem::path config_folder;
  FakeHttpServer server;
  std::unique_ptr<data::Runtime> runtime;
  reactive::Scope scope;
  reactive::Signal<core::config::LayeredConfig> config;
  settings::BenchmarkField field;
  MainThreadQueue main_thread;
  std::shared_ptr<window::Locked<std::string>> cell = std::make_shared<window::Locked<std::string>>();
  int changes = 0;
  std::shared_ptr<toast::ToastSink> toasts = std::make_shared<toast::ToastSink>(nullptr, clock);
  BenchmarkServices services;
};

}  // namespace benchmark_field_test
using namespace benchmark_field_test;

TEST_F(BenchmarkField, EmptyOrTheCurrentSymbolStartsNoCheckAndNoRuntimeIsUnavailable) {
  EXPECT_EQ(field.text.get_untracked(), "SPY");
  struct Case {
    const char* typed;
    BenchmarkCommit outcome;
  };
  for (const Case& c : {Case{"  spy ", BenchmarkCommit::Kept}, Case{"", BenchmarkCommit::Kept},
                        Case{"   ", BenchmarkCommit::Kept}}) {
    field.text.set(c.typed);
    EXPECT_EQ(commit(c.typed), c.outcome) << c.typed;
    EXPECT_EQ(field.text.get_untracked(), "SPY") << c.typed;
  }
  services.runtime.reset();
  field.text.set("qqq");
  EXPECT_EQ(commit("qqq"), BenchmarkCommit::Unavailable);
  EXPECT_EQ(field.text.get_untracked(), "SPY");
  EXPECT_EQ(
      toast_lines(),
      (std::vector<std::string>{"error: Benchmark unavailable / Background services are not running."}));
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(config_folder / "user.toml"));
}

TEST_F(BenchmarkField, AnAcceptedSymbolIsLiveWrittenSharedAndAnnouncedOnce) {
  server.on("/v8/finance/chart/QQQ", two_bars());
  field.text.set(" qqq ");
  ASSERT_EQ(commit(" qqq "), BenchmarkCommit::Checking);
  EXPECT_EQ(field.text.get_untracked(), " qqq ");  // kept while the check runs
  ASSERT_TRUE(main_thread.run(1));

  EXPECT_EQ(field.text.get_untracked(), "QQQ");
  EXPECT_EQ(live_symbol(), "QQQ");
  EXPECT_EQ(saved_symbol(), "QQQ");
  EXPECT_EQ(cell->value, "QQQ");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(toast_lines(), (std::vector<std::string>{"ok: Benchmark updated / Now comparing against QQQ."}));

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].params.find("interval")->second, "1d");
  // The last ten days, widened by the client to whole days.
  const int64_t start = std::stoll(seen[0].params.find("period1")->second);
  const int64_t end = std::stoll(seen[0].params.find("period2")->second);
  EXPECT_LE(start, kNow - 864000);
  EXPECT_GT(start, kNow - 864000 - 86400);
  EXPECT_GE(end, kNow);
  EXPECT_LT(end, kNow + 86400);
}

// The refused symbol stays in the field as typed, the reason under it, where it went back to
// the benchmark and the typed symbol was lost.
TEST_F(BenchmarkField, NoBarsOrAFailedFetchRejectsAndLeavesEverythingAsItWas) {
  server.on("/v8/finance/chart/EMPTY", no_bars());
  server.on("/v8/finance/chart/GONE", not_found());
  for (const char* symbol : {"empty", "gone"}) {
    field.text.set(symbol);
    ASSERT_EQ(commit(symbol), BenchmarkCommit::Checking);
    ASSERT_TRUE(main_thread.run(1));
    EXPECT_EQ(field.text.get_untracked(), symbol) << "kept as typed";
    EXPECT_EQ(field.refusal.get_untracked(),
              std::optional<std::string>("No recent prices for " + core::unicode::to_upper(symbol) +
                                         "; SPY stays"));
    EXPECT_EQ(
        toast_lines(),
        (std::vector<std::string>{"error: Unknown symbol / No recent price data found for that symbol."}))
        << symbol;
  }
  EXPECT_EQ(live_symbol(), " spy ");
  EXPECT_EQ(cell->value, "SPY");
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(std::filesystem::exists(config_folder / "user.toml"));

  // The symbol mended to one the service knows is taken, and its refusal goes.
  server.on("/v8/finance/chart/QQQ", two_bars());
  field.text.set("qqq");
  ASSERT_EQ(commit("qqq"), BenchmarkCommit::Checking);
  ASSERT_TRUE(main_thread.run(1));
  EXPECT_EQ(field.text.get_untracked(), "QQQ");
  EXPECT_EQ(field.refusal.get_untracked(), std::nullopt);
  EXPECT_EQ(cell->value, "QQQ");
}

// Offline, the check learns nothing of the symbol: the toast says the service was not
// reached and what stays, rather than that the symbol has no data.
TEST_F(BenchmarkField, AServiceNotReachedSaysSoAndKeepsTheBenchmark) {
  uint16_t closed = 0;
  {
    FakeHttpServer gone;  // its port, free again once it stops
    closed = gone.port();
  }
  data::net::NetEnvironment env = data::net::NetEnvironment::loopback(closed, clock);
  env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
  services.net = env;
  field.text.set("qqq");
  ASSERT_EQ(commit("qqq"), BenchmarkCommit::Checking);
  ASSERT_TRUE(main_thread.run(1));
  EXPECT_EQ(field.text.get_untracked(), "qqq") << "kept as typed";
  EXPECT_EQ(field.refusal.get_untracked(),
            std::optional<std::string>("Couldn't check QQQ offline; SPY stays"));
  EXPECT_EQ(toast_lines(), (std::vector<std::string>{
                               "error: Couldn't check QQQ / The market-data service can't be reached, so "
                               "the benchmark stays SPY. Try again once Vek is online."}));
  EXPECT_EQ(live_symbol(), " spy ");
  EXPECT_EQ(cell->value, "SPY");
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(std::filesystem::exists(config_folder / "user.toml"));
}

TEST_F(BenchmarkField, WithToastsSuppressedTheAnswerStillApplies) {
  server.on("/v8/finance/chart/QQQ", two_bars());
  toast::set_suppressed(true);
  ASSERT_EQ(commit("qqq"), BenchmarkCommit::Checking);
  ASSERT_TRUE(main_thread.run(1));
  toast::set_suppressed(false);
  EXPECT_EQ(field.text.get_untracked(), "QQQ");
  EXPECT_EQ(cell->value, "QQQ");
  EXPECT_TRUE(toast_lines().empty());
}

TEST_F(BenchmarkField, WhenChecksOverlapOnlyTheNewestCommitApplies) {
  // The first symbol's answer is held until the second one has been applied.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server.on("/v8/finance/chart/SLOW", [released](const SeenRequest&) {
    released.wait();
    return two_bars();
  });
  server.on("/v8/finance/chart/FAST", two_bars());
  ASSERT_EQ(commit("slow"), BenchmarkCommit::Checking);
  ASSERT_TRUE(server.wait_for_requests(1));
  ASSERT_EQ(commit("fast"), BenchmarkCommit::Checking);
  ASSERT_TRUE(main_thread.run(1));
  EXPECT_EQ(field.text.get_untracked(), "FAST");
  toast_lines();

  release.set_value();
  ASSERT_TRUE(main_thread.run(1));
  EXPECT_EQ(field.text.get_untracked(), "FAST");
  EXPECT_EQ(live_symbol(), "FAST");
  EXPECT_EQ(cell->value, "FAST");
  EXPECT_EQ(saved_symbol(), "FAST");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(toast_lines().empty());  // the older answer is dropped quietly
}

TEST_F(BenchmarkField, AnUnwritableUserTomlKeepsTheSymbolForTheRunAndSaysSo) {
  server.on("/v8/finance/chart/QQQ", two_bars());
  server.on("/v8/finance/chart/DIA", two_bars());
  // A folder where user.toml should be: the file can be neither read nor replaced.
  std::filesystem::create_directories(config_folder / "user.toml");
  for (const char* symbol : {"qqq", "dia"}) {
    ASSERT_EQ(commit(symbol), BenchmarkCommit::Checking);
    ASSERT_TRUE(main_thread.run(1));
  }
  EXPECT_EQ(field.text.get_untracked(), "DIA");
  EXPECT_EQ(live_symbol(), "DIA");
  EXPECT_EQ(cell->value, "DIA");
  EXPECT_EQ(changes, 2);
  // One throttled failure toast for both writes, and no claim that it was saved.
  EXPECT_EQ(
      toast_lines(),
      (std::vector<std::string>{"error: Couldn't save setting / Your change may not survive a restart."}));
}

}  // namespace
}  // namespace vek::app::settings
