#pragma once
// The ending a counted noun of the import's notices takes: "1 row", "2 rows".

#include <cstdint>
#include <string>

namespace vek::app::import_flow {
inline std::string plural(uint64_t n) { return n == 1 ? "" : "s"; }
}  // namespace vek::app::import_flow
