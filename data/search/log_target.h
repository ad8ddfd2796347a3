#pragma once
// The log target of the search index, its commit loop and its seed.

#include <string_view>

namespace vek::data::search {

inline constexpr std::string_view kLogTarget = "vek_data::search";

}  // namespace vek::data::search
