#pragma once
// Wakes the UI thread from any thread: a queued call to the main thread, posted only when
// none is pending yet, so a burst of wakes costs one pass. No polling timer.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "app/logic/kit/platform/ui_waker.h"

namespace vek::app::ui::toolkit {

class QtUiWaker final : public app::platform::UiWaker {
 public:
  // Made on the UI thread; `on_wake` runs there once per coalesced burst.
  explicit QtUiWaker(std::function<void()> on_wake);
  ~QtUiWaker() override;
  void wake() override;

 private:
  std::function<void()> on_wake_;
  std::atomic<bool> pending_{false};
  // Calls still queued when the waker goes are dropped with it.
  std::unique_ptr<QObject> target_;
};

}  // namespace vek::app::ui::toolkit
