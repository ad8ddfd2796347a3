/*
 * Supplies the one target string that this namespace's log calls share.
 */
#pragma once

#include <string_view>

namespace vek::data::notes_vault {
inline constexpr std::string_view kLogTarget = "vek_data::notes_vault";
}  // namespace vek::data::notes_vault
