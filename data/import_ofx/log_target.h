/*
 * Supplies the target string that the OFX statement reader logs under.
 */
#pragma once

#include <string_view>

namespace vek::data::import_ofx {
inline constexpr std::string_view kLogTarget = "vek_data::import_ofx";
}  // namespace vek::data::import_ofx
