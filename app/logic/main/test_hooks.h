#pragma once
// Switches that let tests drive the real binary from outside. Each is read from the
// environment and does nothing when its variable is absent.

#include <string_view>

namespace vek::app::main::test_hooks {

// Any value: once the main window is up, quit as the menu's Quit does.
inline constexpr const char* kQuitWhenShown = "VEK_TEST_QUIT_WHEN_SHOWN";

bool quit_when_shown();

}  // namespace vek::app::main::test_hooks
