/*
 * Defines the log target name as one constant for includers.
 */
#pragma once

#include <string_view>

namespace vek::data::import_commit {
inline constexpr std::string_view kLogTarget = "vek_data::import_commit";
}  // namespace vek::data::import_commit
