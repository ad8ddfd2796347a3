/*
 * Holds the log target that the mailbox drain's warnings are written under.
 */
#pragma once

#include <string_view>

namespace vek::app::window {
inline constexpr std::string_view kMailboxLogTarget = "vek";
}  // namespace vek::app::window
