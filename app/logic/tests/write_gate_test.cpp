// The portfolio writers' gate on a manual clock: a free gate is taken at once, a waiter
// polls every 100 ms and takes it soon after it is freed, and one that waits more than
// 60 s goes on without it.
#include <gtest/gtest.h>

#include <optional>

#include "app/logic/services/workers/write_gate.h"
#include "data/clock.h"
#include "data/runtime.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;

struct WriteGateTest : ::testing::Test {
  void SetUp() override {
    data::RuntimeOptions ro;
    ro.workers = 1;
    ro.clock = clock;
    runtime = std::move(data::Runtime::create(ro)).value();
  }
  void TearDown() override { runtime->shutdown(); }
  // Starts a waiter; what it got lands in `slot`.
  void acquire(std::optional<WriteGateGuard>& slot) {
    acquire_write_gate(runtime->handle(), gate, [&slot](WriteGateGuard g) { slot.emplace(std::move(g)); });
  }

  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::unique_ptr<data::Runtime> runtime;
  WriteGateHandle gate = std::make_shared<WriteGate>();
};

TEST_F(WriteGateTest, AFreeGateIsTakenAtOnceAndFreedWithItsGuard) {
  std::optional<WriteGateGuard> first;
  acquire(first);
  ASSERT_TRUE(first.has_value());  // no poll, no clock movement
  EXPECT_TRUE(first->held());
  EXPECT_EQ(gate->flag.load(), 1);
  EXPECT_FALSE(gate->try_take());  // a resync gives up
  first.reset();
  EXPECT_EQ(gate->flag.load(), 0);
}

TEST_F(WriteGateTest, TheSecondWriterTakesItWithinOnePollOfTheRelease) {
  std::optional<WriteGateGuard> first, second;
  acquire(first);
  acquire(second);
  EXPECT_FALSE(second.has_value());
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(clock->advance_to_next_sleeper());  // three seconds of polls
  EXPECT_FALSE(second.has_value());
  first.reset();
  clock->advance(99ms);
  EXPECT_FALSE(second.has_value());
  clock->advance(1ms);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->held());
  EXPECT_EQ(gate->flag.load(), 1);
}

TEST_F(WriteGateTest, AGateNeverFreedIsPassedAfterSixtySecondsAndLeftToItsHolder) {
  log::Capture logged;
  ASSERT_TRUE(gate->try_take());  // an import holds it
  std::optional<WriteGateGuard> waiter;
  acquire(waiter);
  int polls = 0;
  while (!waiter && clock->advance_to_next_sleeper()) ++polls;
  // Polls at 0.1 s … 60.0 s find it taken; 60 s is not past the limit, 60.1 s is.
  EXPECT_EQ(polls, 601);
  ASSERT_TRUE(waiter.has_value());
  EXPECT_FALSE(waiter->held());
  EXPECT_EQ(logged.count("proceeding without the write gate after 60s"), 1u);
  waiter.reset();
  EXPECT_EQ(gate->flag.load(), 1);
}

}  // namespace
}  // namespace vek::app::services
