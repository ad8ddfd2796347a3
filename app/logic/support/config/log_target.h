/*
 * Gives the configuration code one log target for its warnings.
 */
#pragma once

#include <string_view>

namespace vek::app::config {
inline constexpr std::string_view kLogTarget = "vek::config";
}  // namespace vek::app::config
