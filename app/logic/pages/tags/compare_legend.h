#pragma once
// The legend under the tag's price chart: one item per charted member, the benchmark, and
// a note when the chart holds only the first members.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vek::app::tags {

struct CompareLegendKey {
  std::vector<std::string> members;  // display names, in series order
  size_t series_count = 0;
  std::optional<std::string> benchmark;
};

struct LegendEntry {
  std::string label;
  std::optional<size_t> series_index;  // none: the benchmark
  friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};

std::vector<LegendEntry> compare_legend_entries(const CompareLegendKey& key);
// "first 12 members charted" past eleven series; the chart never draws more than twelve.
std::optional<std::string> compare_legend_note(const CompareLegendKey& key);

}  // namespace vek::app::tags
