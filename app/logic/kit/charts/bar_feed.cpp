#include "app/logic/kit/charts/bar_feed.h"

#include <algorithm>

namespace vek::app::charts {

std::vector<BarEntry> bar_entries(const std::vector<TreemapItem>& items) {
  std::vector<double> weights;
  double total = 0;
  for (const TreemapItem& item : items) {
    weights.push_back(parse_weight_text(item.value_text));
    total += weights.back();
  }
  std::vector<BarEntry> out;
  for (size_t i = 0; i < items.size(); ++i) {
    const TreemapItem& item = items[i];
    BarEntry entry{item.label, {}, total > 0 ? weights[i] / total : 0, item.color};
    for (const TreemapChild& child : item.children) {
      const double share = parse_share_text(child.share_text) / 100;
      const float factor = std::clamp(0.8f + std::min(2 * static_cast<float>(share), 0.4f), 0.0f, 1.0f);
      entry.segments.push_back({child.label, child.detail, share, brighten(item.color, factor)});
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace vek::app::charts
