#pragma once

#include <string_view>

namespace vek::app::main {
inline constexpr std::string_view kMailboxLogTarget = "vek";
}  // namespace vek::app::main
