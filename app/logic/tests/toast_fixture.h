#pragma once
// The process-wide toast sink as tests see it: installed with a clock that never moves (so
// throttles are decided by the test), and drained by each test before it looks. Every test
// starts with a sink of its own: what an earlier test queued, throttled or showed once, and
// a suppression it left on, are gone.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/tests/counting_waker.h"
#include "data/clock.h"

namespace vek::app::testing {

namespace toast_fixture_detail {

inline std::shared_ptr<toast::ToastSink>& current() {
  static std::shared_ptr<toast::ToastSink> sink;
  return sink;
}

inline std::shared_ptr<toast::ToastSink> fresh_sink() {
  return std::make_shared<toast::ToastSink>(nullptr, std::make_shared<data::ManualClock>());
}

class FreshToastsEachTest final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    toast::set_suppressed(false);
    std::shared_ptr<toast::ToastSink>& sink = current();
    if (!sink) return;
    const std::shared_ptr<toast::ToastSink> shown = toast::installed();
    const std::shared_ptr<toast::ToastSink> old = std::exchange(sink, fresh_sink());
    // A sink another test installed and kept stays installed.
    if (shown && shown != old) return;
    toast::release(old);
    toast::install(sink);
  }
};

inline const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshToastsEachTest);
  return true;
}();

}  // namespace toast_fixture_detail

inline std::shared_ptr<toast::ToastSink> global_toasts() {
  std::shared_ptr<toast::ToastSink>& sink = toast_fixture_detail::current();
  if (!sink) {
    sink = toast_fixture_detail::fresh_sink();
    if (!toast::install(sink)) ADD_FAILURE() << "another toast sink was installed first";
  }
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
