/*
 * Maps a timeframe number to its short label.
 */
#include "app/logic/pages/security/small_handlers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/json.h"

namespace vek::app::security {

std::string_view timeframe_label(uint32_t value) {
  static constexpr std::array<std::string_view, 7> kLabels = {"5D", "1M", "3M", "6M", "YTD", "1Y", "MAX"};
  // The index is capped at 6, so 9 gives "MAX".
  return kLabels[std::min<size_t>(value, kLabels.size() - 1)];
}

}  // namespace vek::app::security
