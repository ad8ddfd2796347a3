#include "app/ui/gallery/shards.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace vek::app::ui::gallery {

namespace {

// Seconds of processor a sheet costs the check (both themes and its repeat), measured with
// `vek_gallery --check` (which says each picture's) for the sheets that cost well over their
// kind's usual, or well under it; a shard that comes out long is mended here.
struct Measured {
  std::string_view sheet;
  double seconds;
};
constexpr Measured kMeasured[] = {
    {"overview-empty", 2},
    {"widget-cards", 6},
    {"allocation-page", 10},
    {"allocation-page-eur", 25},
    {"chart-window-edges", 6},
    {"settings-keyboard", 3},
    {"import-review-frame", 21},
    {"import-review-panel", 11},
    {"import-review-accounts", 47},
    {"import-review-file-securities", 32},
    {"transactions-table", 7},
    {"transactions-toolbar", 7},
    {"transactions-page", 7},
    {"settings-tags", 9},
    {"holdings-page", 10},
    {"saved-views", 8},
    {"first-launch", 2},
    {"onboarding", 2},
    {"onboarding-tour", 3},
    {"onboarding-setup", 3},
    {"palette", 21},
    {"brush-ribbon", 2},
    {"security-picker", 4},
    {"tag-picker", 2},
    {"sidebar-tags", 2},
    {"delete-tag", 1},
    {"performance-metrics", 11},
    {"chart-pane", 3},
    {"performance-widget-strip", 3},
    {"link-picker", 5},
    {"chart-page", 6},
    {"symbol-picker", 3},
    {"performance-page", 8},
    {"security-page", 6},
    {"chart-legend-footer", 3},
    {"ownership-notes-activity", 3},
    {"note-card-long-word", 3},
    {"filings-brief", 2},
    {"settings-usage", 3},
    {"chart-inspector", 4},
    {"peers", 3},
    {"indicator-picker", 3},
    {"tag-detail", 11},
    {"notes-page", 4},
    {"inspector-events", 10},
    {"drawer-lots-dividends", 2},
};

// What a sheet of each kind usually costs, and what a shard pays once for its shared starts
// (one start a theme and one more for the repeats).
constexpr double kOwnStart = 20;
constexpr double kInSharedStart = 4;
constexpr double kComponents = 0.5;
constexpr double kSharedStarts = 18;

double cost_of(const Sheet& sheet) {
  for (const Measured& m : kMeasured)
    if (m.sheet == sheet.name) return m.seconds;
  if (!sheet.shoot) return kComponents;
  return sheet.start == Start::Shared ? kInSharedStart : kOwnStart;
}

}  // namespace

std::vector<size_t> deal_to_shards(const std::vector<Sheet>& sheets, size_t shards) {
  std::vector<double> cost(sheets.size());
  for (size_t i = 0; i < sheets.size(); ++i) cost[i] = cost_of(sheets[i]);
  // The costliest first, each to the shard it leaves shortest: the longest shard then ends
  // within about one sheet of the mean.
  std::vector<size_t> order(sheets.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cost[a] > cost[b]; });
  std::vector<double> load(shards, 0.0);
  std::vector<bool> has_shared(shards, false);
  std::vector<size_t> shard_of(sheets.size(), 0);
  for (const size_t index : order) {
    const bool shared = sheets[index].shoot && sheets[index].start == Start::Shared;
    const auto after = [&](size_t k) {
      return load[k] + cost[index] + (shared && !has_shared[k] ? kSharedStarts : 0);
    };
    size_t best = 0;
    for (size_t k = 1; k < shards; ++k)
      if (after(k) < after(best)) best = k;
    load[best] = after(best);
    if (shared) has_shared[best] = true;
    shard_of[index] = best;
  }
  return shard_of;
}

std::vector<std::string> costs_without_a_sheet(const std::vector<Sheet>& sheets) {
  std::vector<std::string> out;
  for (const Measured& m : kMeasured)
    if (std::none_of(sheets.begin(), sheets.end(), [&](const Sheet& s) { return s.name == m.sheet; }))
      out.emplace_back(m.sheet);
  return out;
}

}  // namespace vek::app::ui::gallery
