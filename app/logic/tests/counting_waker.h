#pragma once
// A window waker that counts how often it was woken, and lets a test wait for what the
// mailbox's writers make true.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/logic/kit/platform/ui_waker.h"

namespace vek::app::testing {

class CountingWaker final : public platform::UiWaker {
 public:
  void wake() override {
    {
      std::lock_guard lock(mu_);
      wakes.fetch_add(1);
    }
    cv_.notify_all();
  }

  // Checks `done` now and after every wake; false when `limit` (a safety net, not a
  // timing) passed first. `done` must not take the waker's own lock.
  template <class P>
  bool wait_until(P done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return done(); });
  }

  std::atomic<int> wakes{0};

 private:
  std::mutex mu_;
  std::condition_variable cv_;
};

}  // namespace vek::app::testing
