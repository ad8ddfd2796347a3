#pragma once
// The log target of opening, migrating and the one-time repairs.

#include <string_view>

namespace vek::data::db {

inline constexpr std::string_view kLogTarget = "vek_data::db";

}  // namespace vek::data::db
