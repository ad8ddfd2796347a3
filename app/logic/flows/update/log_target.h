/*
 * Gives the update flow's log lines their shared target name.
 */
#pragma once

#include <string_view>

namespace vek::app::update_flow {
inline constexpr std::string_view kLogTarget = "vek::update_flow";
}  // namespace vek::app::update_flow
