#pragma once
// The process-wide toast sink as tests see it: installed once with a clock that never moves
// (so throttles are decided by the test), and drained by each test before it looks.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/tests/counting_waker.h"
#include "data/clock.h"

namespace vek::app::testing {

inline std::shared_ptr<toast::ToastSink> global_toasts() {
  static const std::shared_ptr<toast::ToastSink> sink = [] {
    auto s = std::make_shared<toast::ToastSink>(nullptr, std::make_shared<data::ManualClock>());
    if (!toast::install(s)) ADD_FAILURE() << "another toast sink was installed first";
    return s;
  }();
  return sink;
}

// What was pushed since the last call.
inline std::vector<toast::Toast> drain_toasts() { return global_toasts()->take(); }

// The same, and an earlier test's offline episode ended without a notice.
inline std::vector<toast::Toast> fresh_toasts() {
  global_toasts()->rearm(toast::kOfflineKey);
  global_toasts()->rearm(toast::kBackOnlineKey);
  return drain_toasts();
}

}  // namespace vek::app::testing
