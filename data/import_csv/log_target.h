/*
 * Names the log target that the CSV reader's debug messages carry.
 */
#pragma once

#include <string_view>

namespace vek::data::import_csv {
inline constexpr std::string_view kLogTarget = "vek_data::import_csv";
}  // namespace vek::data::import_csv
