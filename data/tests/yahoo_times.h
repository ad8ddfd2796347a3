#pragma once
// Unix times in seconds that the Yahoo tests script their answers around.

#include <cstdint>

namespace vek::data::yahoo_testing {

inline constexpr int64_t kDay = 86400;
inline constexpr int64_t kJan6 = 1736121600;  // 2025-01-06T00:00:00Z, a Monday

}  // namespace vek::data::yahoo_testing
