#include "app/logic/services/workers/pending_writes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace vek::app::services {
namespace {

using std::chrono::milliseconds;

TEST(PendingWrites, AWriteCountsFromWhenItIsAskedForUntilItHasRunOrIsDropped) {
  auto writes = std::make_shared<PendingWrites>();
  EXPECT_TRUE(writes->wait_idle(milliseconds(0)));

  int ran = 0;
  std::function<void()> queued = counted_write(writes, [&] { ++ran; });
  std::function<void()> dropped = counted_write(writes, [&] { ++ran; });
  EXPECT_FALSE(writes->wait_idle(milliseconds(10)));

  queued();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(writes->wait_idle(milliseconds(0))) << "the dropped one is still queued";
  dropped = nullptr;  // what a stopped runtime does with its queue
  EXPECT_TRUE(writes->wait_idle(milliseconds(0)));
  EXPECT_EQ(ran, 1);

  // Without a count the job is as it was.
  counted_write(nullptr, [&] { ++ran; })();
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace vek::app::services
