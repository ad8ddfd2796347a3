#include <gtest/gtest.h>
#include <pthread.h>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "data/runtime.h"

namespace vek::data {
namespace {

TEST(Runtime, RunsJobsOnItsWorkersAndAnswersBlockingCalls) {
  RuntimeOptions opts;
  opts.workers = 3;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  EXPECT_EQ((*rt)->worker_count(), 3u);
  RuntimeHandle h = (*rt)->handle();
  auto caller = std::this_thread::get_id();
  EXPECT_NE(h.block_on([] { return std::this_thread::get_id(); }), caller);
  EXPECT_EQ(h.block_on([] { return 6 * 7; }), 42);
  EXPECT_THROW(h.block_on([]() -> int { throw std::runtime_error("job failed"); }), std::runtime_error);

  std::atomic<int> done{0};
  for (int i = 0; i < 100; ++i) h.spawn([&] { ++done; });
  h.block_on([] {});
  while (done.load() < 100) std::this_thread::yield();

  // Timers run on the same context.
  std::promise<void> fired;
  asio::steady_timer timer(h.io(), std::chrono::milliseconds(1));
  timer.async_wait([&](const asio::error_code&) { fired.set_value(); });
  fired.get_future().get();
}

// With every worker busy, a job a person asked for runs before the background jobs queued
// ahead of it; a run of asked jobs lets one background job through every few, so background
// work waits but is never starved; and an asked job that comes up after the quit began is
// dropped as a read is.
TEST(Runtime, AskedJobsGoBeforeQueuedBackgroundWorkWithoutStarvingIt) {
  struct Case {
    const char* name;
    std::string queued;  // in the order posted: 'b' background (spawn), 'r' background read, 'a' asked
    std::string ran;
  };
  const Case cases[] = {
      {"one asked behind five background", "bbrbba", "abbrbb"},
      {"asked keep their order", "bbaab", "aabbb"},
      {"a long run of asked lets background through", "bbaaaaaaaaaa", "aaaabaaaabaa"},
      {"only background: as posted", "brbr", "brbr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeOptions opts;
    opts.workers = 1;
    auto rt = Runtime::create(opts);
    ASSERT_TRUE(rt.ok());
    RuntimeHandle h = (*rt)->handle();
    // The one worker is held until everything is queued.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> holding;
    h.spawn([released, &holding] {
      holding.set_value();
      released.wait();
    });
    holding.get_future().wait();
    std::mutex mu;
    std::string ran;
    for (const char kind : c.queued) {
      auto job = [&mu, &ran, kind] {
        std::lock_guard lock(mu);
        ran.push_back(kind);
      };
      if (kind == 'a') h.spawn_asked(job);
      if (kind == 'r') h.spawn_read(job);
      if (kind == 'b') h.spawn(job);
    }
    release.set_value();
    h.block_on([] {});
    std::lock_guard lock(mu);
    EXPECT_EQ(ran, c.ran);
  }

  auto rt = Runtime::create();
  ASSERT_TRUE(rt.ok());
  RuntimeHandle h = (*rt)->handle();
  h.begin_quit();
  std::atomic<bool> ran{false};
  h.spawn_asked([&] { ran = true; });
  h.block_on([] {});
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(h.reads_dropped(), 1u);
}

TEST(Runtime, AfterShutdownHandlesStayValidButRunNothing) {
  RuntimeOptions opts;
  opts.workers = 1;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  RuntimeHandle h = (*rt)->handle();
  (*rt)->shutdown();
  EXPECT_TRUE(h.stopped());
  std::atomic<bool> ran{false};
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> job_alive = token;
  h.spawn([&ran, token = std::move(token)] { ran = true; });
  rt->reset();          // a second shutdown from the destructor is harmless
  h = RuntimeHandle{};  // the last owner of the context: the queued job is destroyed unrun
  EXPECT_TRUE(job_alive.expired());
  EXPECT_FALSE(ran.load());
}

// Until `ready` holds, for at most `limit`.
template <class Ready>
bool eventually(Ready&& ready, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Two workers and jobs that sleep an hour on the system clock unless ended; the sleeps and the
// runtime end however a test leaves, before what the jobs touch.
class StandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions opts;
    opts.workers = 2;
    auto made = Runtime::create(opts);
    ASSERT_TRUE(made.ok());
    rt = std::move(*made);
    h = rt->handle();
  }
  void TearDown() override {
    end_sleeps.cancel();
    if (rt) rt->shutdown();
  }
  std::function<void()> sleeper() {
    return [this] {
      ++sleeping;
      (void)clock.sleep_until(clock.now() + std::chrono::hours(1), &end_sleeps);
    };
  }

  std::unique_ptr<Runtime> rt;
  RuntimeHandle h;
  const SystemClock clock;
  CancelToken end_sleeps;
  std::atomic<int> sleeping{0};
};

// Workers that sleep out a host's pace or a retry's pause leave the runtime no thread for a
// read a person waits for: a stand-in takes jobs while they sleep, and leaves after them.
TEST_F(StandIns, WorkersWaitingOutsideLeaveThemForTheReadsAskedMeanwhile) {
  h.spawn(sleeper());
  h.spawn(sleeper());
  ASSERT_TRUE(eventually([&] { return sleeping.load() == 2; }));

  auto asked = std::make_shared<std::promise<std::string>>();
  auto answer = asked->get_future();
  h.spawn_asked([asked] {
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    asked->set_value(name);
  });
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the asked read waited for the sleeping workers";
  EXPECT_EQ(answer.get().rfind("vek-standin-", 0), 0u);
  EXPECT_GE(rt->stand_in_count(), 1u);
  EXPECT_LE(rt->stand_in_count(), 2u);

  // Background work waits for the workers: stand-ins take only what a person asked for.
  std::atomic<bool> background_ran{false};
  h.spawn([&] { background_ran = true; });
  auto second = std::make_shared<std::promise<void>>();
  auto second_done = second->get_future();
  h.spawn_asked([second] { second->set_value(); });
  ASSERT_EQ(second_done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(background_ran.load());

  // A sleep off the workers, and one already over, call for no stand-in.
  const size_t before = rt->stand_in_count();
  (void)clock.sleep_until(clock.now() + std::chrono::milliseconds(1));
  EXPECT_EQ(rt->stand_in_count(), before);

  end_sleeps.cancel();
  h.block_on([] {});
  EXPECT_TRUE(background_ran.load());
  EXPECT_TRUE(eventually([&] { return rt->stand_in_count() == 0; }))
      << "a stand-in stayed after the waits ended";
}

// A runtime shut down while a stand-in runs a waiting job joins it as it joins its workers.
TEST_F(StandIns, ShutdownJoinsThoseStillRunning) {
  // Three sleepers on two workers: the third, asked for, sleeps on a stand-in.
  h.spawn(sleeper());
  h.spawn(sleeper());
  ASSERT_TRUE(eventually([&] { return sleeping.load() == 2; }));
  h.spawn_asked(sleeper());
  ASSERT_TRUE(eventually([&] { return sleeping.load() == 3; }));
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    end_sleeps.cancel();
  });
  rt->shutdown();
  ender.join();
  EXPECT_EQ(rt->stand_in_count(), 0u);
  std::atomic<bool> ran{false};
  h.spawn([&] { ran = true; });
  EXPECT_FALSE(ran.load());
}

// A pending timer whose handler holds a handle of the runtime kept the context, and with it
// the handler's captures, alive after the runtime was gone.
TEST(Runtime, ShutdownDropsQueuedWorkThatHoldsTheRuntime) {
  RuntimeOptions opts;
  opts.workers = 1;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  const RuntimeHandle h = (*rt)->handle();
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> alive = token;
  h.clock().call_at(h.io(), h.clock().now() + std::chrono::hours(1), [h, token = std::move(token)] {});
  (*rt)->shutdown();
  EXPECT_TRUE(alive.expired());
  EXPECT_TRUE(h.stopped());
}

TEST(Runtime, AJobThatThrowsIsReportedAndTheWorkerGoesOn) {
  std::atomic<int> reported{0};
  RuntimeOptions opts;
  opts.workers = 1;
  opts.on_job_exception = [&](std::exception_ptr) { ++reported; };
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  RuntimeHandle h = (*rt)->handle();
  h.spawn([] { throw std::runtime_error("boom"); });
  EXPECT_EQ(h.block_on([] { return 1; }), 1);
  EXPECT_EQ(reported.load(), 1);
}

TEST(Runtime, ServicesReadTheInjectedClock) {
  auto clock = std::make_shared<ManualClock>(
      std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)));
  RuntimeOptions opts;
  opts.workers = 1;
  opts.clock = clock;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  RuntimeHandle h = (*rt)->handle();
  auto t0 = h.clock().now();
  clock->advance(std::chrono::seconds(8));
  EXPECT_EQ(h.clock().now() - t0, std::chrono::seconds(8));
  EXPECT_EQ(h.clock().wall(), std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'008)));
}

TEST(Runtime, PeriodicWorkTicksAtOnceThenOncePerPeriodOfTheClock) {
  auto clock = std::make_shared<ManualClock>();
  RuntimeOptions opts;
  opts.workers = 1;
  opts.clock = clock;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  std::atomic<int> ticks{0};
  (*rt)->handle().run_every(std::chrono::milliseconds(200), [&] { ++ticks; });
  // The first tick has run once the next one waits.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(ticks.load(), 1);
  clock->advance(std::chrono::milliseconds(199));
  EXPECT_EQ(ticks.load(), 1);
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(ticks.load(), 2);
  // Far behind: one tick, the missed ones skipped.
  clock->advance(std::chrono::seconds(2));
  EXPECT_EQ(ticks.load(), 3);
  EXPECT_EQ(clock->sleepers(), 1u);
  (*rt)->shutdown();
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(ticks.load(), 3);
}

TEST(Runtime, PeriodicWorkOnTheSystemClockEndsWithTheRuntime) {
  RuntimeOptions opts;
  opts.workers = 2;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> alive = token;
  std::mutex mu;
  std::condition_variable cv;
  int ticks = 0;
  (*rt)->handle().run_every(std::chrono::milliseconds(1), [&, token = std::move(token)] {
    std::lock_guard lock(mu);
    ++ticks;
    cv.notify_all();
  });
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return ticks >= 3; }));
  }
  rt->reset();
  // Nothing holds the work once the runtime is gone.
  EXPECT_TRUE(alive.expired());
}

}  // namespace
}  // namespace vek::data
