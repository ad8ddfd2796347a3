#pragma once
// What the background refreshes share: their log target and the seconds the market-data
// calls take.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/datetime.h"

namespace vek::app::background {
inline constexpr std::string_view kLogTarget = "vek::background";

inline int64_t unix_seconds(core::Instant t) {
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}
}  // namespace vek::app::background
