#pragma once
// The log target every store writes under.

#include <string_view>

namespace vek::data::repo {

inline constexpr std::string_view kLogTarget = "vek_data::repo";

}  // namespace vek::data::repo
