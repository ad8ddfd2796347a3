#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>

#include <atomic>
#include <set>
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

}  // namespace
}  // namespace vek::data
