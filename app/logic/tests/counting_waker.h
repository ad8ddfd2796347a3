#pragma once
// A window waker that only counts how often it was woken.

#include <atomic>

#include "app/logic/platform/ui_waker.h"

namespace vek::app::testing {

class CountingWaker final : public platform::UiWaker {
 public:
  void wake() override { wakes.fetch_add(1); }
  std::atomic<int> wakes{0};
};

}  // namespace vek::app::testing
