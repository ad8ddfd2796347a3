#include "app/logic/pages/tags/compare_legend.h"

namespace vek::app::tags {

std::vector<LegendEntry> compare_legend_entries(const CompareLegendKey& key) {
  std::vector<LegendEntry> out;
  out.reserve(key.members.size() + 1);
  for (size_t i = 0; i < key.members.size(); ++i) out.push_back({key.members[i], i});
  if (key.benchmark) out.push_back({*key.benchmark + " (benchmark)", std::nullopt});
  return out;
}

std::optional<std::string> compare_legend_note(const CompareLegendKey& key) {
  if (key.series_count <= 11) return std::nullopt;
  return "first 12 members charted";
}

}  // namespace vek::app::tags
