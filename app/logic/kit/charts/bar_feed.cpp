#include "app/logic/kit/charts/bar_feed.h"

#include <algorithm>

namespace vek::app::charts {

std::vector<BarEntry> bar_entries(const std::vector<TreemapItem>& items) {
  double total = 0;
  for (const TreemapItem& item : items) total += item.weight;
  std::vector<BarEntry> out;
  for (const TreemapItem& item : items) {
    // The caption is the item's share as the host wrote it (allocation: its weight text).
    BarEntry entry{item.label, {}, total > 0 ? item.weight / total : 0, item.color, item.caption};
    for (const TreemapChild& child : item.children) {
      const double share = total > 0 ? child.weight / total : 0;
      const float factor = std::clamp(0.8f + std::min(2 * static_cast<float>(share), 0.4f), 0.0f, 1.0f);
      entry.segments.push_back(
          {child.label, child.detail, share, brighten(item.color, factor), child.share_text});
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace vek::app::charts
