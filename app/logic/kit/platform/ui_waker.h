#pragma once
// How a thread that is not the UI thread asks the window for an update pass: the toolkit
// adapter posts a queued call to the main thread, tests count the wakes. Must be safe to
// call from any thread and must not block.

namespace vek::app::platform {

class UiWaker {
 public:
  virtual ~UiWaker() = default;
  virtual void wake() = 0;
};

}  // namespace vek::app::platform
