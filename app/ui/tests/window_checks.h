#pragma once
// The checks of a group run in one start of the real window: a start of a sanitizer build
// costs seconds, most checks less. Each check begins from the window as the start left it, so
// their order does not matter, and a check that leans on another's leftovers shows under
// --gtest_shuffle, which orders them by gtest's seed.

#include <functional>
#include <vector>

#include "app/tests/vek_harness.h"

namespace vek::app::testing {

struct WindowCheck {
  const char* name;
  std::function<void(Running&)> run;
};

// Runs each check in `app`, a window whose start-up is done: before each, the page, its
// history, the window's size, the network's reported state and the keyboard's focus go back to what they were
// when this was called, with no menu, popup, dialog, drawer or palette open and no pointer button held. A
// fatal failure ends its own check only; the failures of each say which check and order.
void run_checks(Running& app, const std::vector<WindowCheck>& checks);

}  // namespace vek::app::testing
