/*
 * Turns stored price bars into chart lines, in the order the members are listed. Each member's
 * bars are extracted from the caller's map, so the map shrinks as lines are built, even for
 * members that get no line.
 */
#include "app/logic/window/display/chart_points.h"

#include <algorithm>
#include <chrono>

namespace vek::app::main {

namespace {
int64_t unix_seconds(core::Instant t) {
  // floor rounds towards the past on both sides of 1970: half a second before the epoch gives -1,
  // not 0.
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}
}  // namespace

std::vector<MemberPriceLine> member_price_lines(std::span<const std::pair<std::string, std::string>> members,
                                                MemberBars& bars) {
  std::vector<MemberPriceLine> out;
  for (const auto& [key, label] : members) {
    auto node = bars.extract(key);
    if (node.empty() || !node.mapped() || node.mapped()->size() < 2) continue;
    const std::vector<core::PriceBar>& list = *node.mapped();
    std::vector<ChartPoint> points;
    points.reserve(list.size());
    // Walks backwards because the bars come newest first and the points must run oldest first.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      points.push_back({unix_seconds(it->ts), it->price().to_double()});
    out.push_back({label, std::make_shared<const std::vector<ChartPoint>>(std::move(points))});
  }
  return out;
}

}  // namespace vek::app::main
