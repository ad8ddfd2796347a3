#pragma once
// The keychain notice start-up left for the window: raised as a warning toast a moment
// after the window opens, so it is not lost behind the window's first paint.

#include <chrono>
#include <optional>
#include <string>

#include "app/logic/animation/scheduler.h"

namespace vek::app::main {

inline constexpr std::chrono::milliseconds kKeychainToastDelay{1200};
inline constexpr std::string_view kKeychainToastTitle = "Your database is not encrypted";

// Schedules the toast when there is a notice; nothing otherwise.
void raise_keychain_toast_later(animation::Scheduler& scheduler, const std::optional<std::string>& notice);

}  // namespace vek::app::main
