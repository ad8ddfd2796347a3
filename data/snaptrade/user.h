#pragma once
// The identifier under which this install registers its one brokerage user.
//
// Also known as snaptrade::new_user_id.

#include <string>

namespace vek::data::snaptrade::user {

// A random version-4 UUID, 36 lower-case characters in groups 8-4-4-4-12.
std::string new_user_id();

}  // namespace vek::data::snaptrade::user
