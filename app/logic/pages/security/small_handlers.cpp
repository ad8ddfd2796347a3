#include "app/logic/pages/security/small_handlers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/json.h"

namespace vek::app::security {

std::string_view timeframe_label(uint32_t value) {
  static constexpr std::array<std::string_view, 7> kLabels = {"5D", "1M", "3M", "6M", "YTD", "1Y", "MAX"};
  return kLabels[std::min<size_t>(value, kLabels.size() - 1)];
}

std::string widget_timeframes_json(const std::array<std::string, 4>& timeframes) {
  // Written in key order so the stored text does not depend on the widgets' order.
  std::array<size_t, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(),
            [](size_t a, size_t b) { return kActivityWidgets[a] < kActivityWidgets[b]; });
  core::json::Writer w;
  w.begin_object();
  for (size_t i : order) w.key(kActivityWidgets[i]).string(timeframes[i]);
  w.end_object();
  return w.take();
}

}  // namespace vek::app::security
