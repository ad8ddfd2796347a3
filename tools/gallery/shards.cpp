#include "tools/gallery/shards.h"

#include <algorithm>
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
  std::vector<double> load(shards, 0.0);
  std::vector<size_t> shard_of(sheets.size(), 0);
  const auto in_shared_start = [&](size_t i) { return sheets[i].shoot && sheets[i].start == Start::Shared; };
  // The shared-start sheets keep the turns they always had: each takes its pictures after the
  // others of its shard in one start, so a new neighbour could leave the window otherwise.
  std::vector<bool> has_shared(shards, false);
  for (size_t i = 0, turn = 0; i < sheets.size(); ++i) {
    if (!in_shared_start(i)) continue;
    const size_t k = (shards / 2 + turn++) % shards;
    load[k] += cost_of(sheets[i]) + (has_shared[k] ? 0 : kSharedStarts);
    has_shared[k] = true;
    shard_of[i] = k;
  }
  // The rest, the costliest first, each to the shard it leaves shortest: the longest shard then
  // ends within about one sheet of the others.
  std::vector<size_t> order;
  for (size_t i = 0; i < sheets.size(); ++i)
    if (!in_shared_start(i)) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return cost_of(sheets[a]) > cost_of(sheets[b]); });
  for (const size_t i : order) {
    const size_t best = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[best] += cost_of(sheets[i]);
    shard_of[i] = best;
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
