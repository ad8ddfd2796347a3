#include "tools/gallery/shards.h"

#include <algorithm>
#include <cmath>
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
    {"overview-error", 13},
    {"overview-customizing", 14},
    {"widget-cards", 4},
    {"widget-options", 4},
    {"allocation-page", 10},
    {"chart-window-edges", 5},
    {"harness-m", 1},
    {"import-review-frame", 15},
    {"import-review-panel", 10},
    {"import-review-accounts", 47},
    {"import-review-file-securities", 23},
    {"transactions-table", 6},
    {"transactions-toolbar", 5},
    {"transactions-page", 5},
    {"settings-tags", 8},
    {"holdings-cells", 5},
    {"holdings-page", 8},
    {"saved-views", 8},
    {"first-launch", 2},
    {"onboarding", 2},
    {"onboarding-tour", 3},
    {"onboarding-setup", 3},
    {"palette", 19},
    {"brush-ribbon", 3},
    {"security-picker", 3},
    {"tag-picker", 1},
    {"sidebar-tags", 2},
    {"delete-tag", 1},
    {"performance-metrics", 10},
    {"chart-pane", 2},
    {"main-sidebar", 4},
    {"link-picker", 4},
    {"chart-page", 6},
    {"symbol-picker", 3},
    {"performance-page", 10},
    {"security-page", 6},
    {"chart-legend-footer", 2},
    {"ownership-notes-activity", 3},
    {"settings-usage", 2},
    {"chart-inspector", 4},
    {"peers", 3},
    {"tag-detail", 10},
    {"notes-page", 3},
    {"inspector-events", 10},
};

// What a sheet of each kind usually costs; what a run of shared sheets pays for its starts
// (one a theme and one for the repeats), and a shard once for the first start the runs
// without an edit share; and about what a shard's runs of the seeded M may cost.
constexpr double kOwnStart = 20;
constexpr double kInSharedStart = 2;
constexpr double kComponents = 0.5;
constexpr double kRunStarts = 12;
constexpr double kFirstStart = 4;
constexpr double kSeededMPerShard = 45;

double cost_of(const Sheet& sheet) {
  for (const Measured& m : kMeasured)
    if (m.sheet == sheet.name) return m.seconds;
  if (!sheet.shoot) return kComponents;
  return sheet.start == Start::Shared ? kInSharedStart : kOwnStart;
}

// What goes to one shard together: runs of shared sheets, or one sheet of its own.
struct Unit {
  Share share;
  double cost = 0;
};

}  // namespace

std::vector<Share> deal_to_shards(const std::vector<Sheet>& sheets, size_t shards) {
  const auto in_shared_start = [&](size_t i) { return sheets[i].shoot && sheets[i].start == Start::Shared; };
  const auto run_cost = [&](const std::vector<size_t>& run) {
    double cost = kRunStarts;
    for (const size_t i : run) cost += cost_of(sheets[i]);
    return cost;
  };
  // The shared sheets by kind, in the order of the table.
  std::vector<std::vector<size_t>> kinds;
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (!in_shared_start(i)) continue;
    auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const std::vector<size_t>& k) {
      return sheets[k.front()].with == sheets[i].with;
    });
    if (kind == kinds.end()) kind = kinds.insert(kinds.end(), std::vector<size_t>{});
    kind->push_back(i);
  }
  // The seeded M's sheets in as many parts as keep a shard short, each part one run in one
  // start: every sheet leaves the window as a fresh start shows it (`leave_as_started`), so a
  // part's sheets may be any. The sheets with a place of their own are dealt first, one of
  // each place to a part, the others costliest first, each to the part it leaves shortest.
  std::vector<Unit> parts, units;
  for (const std::vector<size_t>& kind : kinds) {
    if (sheets[kind.front()].with != &kSeededM) continue;
    double total = 0;
    size_t first = 0, last = 0;
    for (const size_t i : kind) {
      total += cost_of(sheets[i]);
      if (sheets[i].place == Place::First) ++first;
      if (sheets[i].place == Place::Last) ++last;
    }
    const size_t count =
        std::max<size_t>({size_t{1}, first, last, static_cast<size_t>(std::ceil(total / kSeededMPerShard))});
    std::vector<std::vector<size_t>> runs(count);
    std::vector<double> load(count, 0.0);
    size_t next_first = 0, next_last = 0;
    std::vector<size_t> by_cost;
    for (const size_t i : kind) {
      if (sheets[i].place == Place::Anywhere) {
        by_cost.push_back(i);
        continue;
      }
      const size_t to = sheets[i].place == Place::First ? next_first++ : next_last++;
      runs[to].push_back(i);
      load[to] += cost_of(sheets[i]);
    }
    std::stable_sort(by_cost.begin(), by_cost.end(),
                     [&](size_t a, size_t b) { return cost_of(sheets[a]) > cost_of(sheets[b]); });
    for (const size_t i : by_cost) {
      const size_t to = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
      runs[to].push_back(i);
      load[to] += cost_of(sheets[i]);
    }
    for (std::vector<size_t>& run : runs) {
      // In the table's order, as a person reads the sheets, within their places.
      std::sort(run.begin(), run.end(), [&](size_t a, size_t b) {
        if (sheets[a].place != sheets[b].place) return sheets[a].place < sheets[b].place;
        return a < b;
      });
      const double cost = kFirstStart + run_cost(run);
      parts.push_back({{{}, {std::move(run)}}, cost});
    }
  }
  for (const std::vector<size_t>& kind : kinds) {
    if (sheets[kind.front()].with == &kSeededM) continue;
    // A kind without an edit starts from the seeded M's first start too, so it goes with the
    // shortest part of the seeded M's.
    const auto shortest = std::min_element(parts.begin(), parts.end(),
                                           [](const Unit& a, const Unit& b) { return a.cost < b.cost; });
    if (sheets[kind.front()].with->edit_database || shortest == parts.end()) {
      units.push_back({{{}, {kind}}, kFirstStart + run_cost(kind)});
      continue;
    }
    shortest->share.starts.push_back(kind);
    shortest->cost += run_cost(kind);
  }
  units.insert(units.end(), parts.begin(), parts.end());
  for (size_t i = 0; i < sheets.size(); ++i)
    if (!in_shared_start(i)) units.push_back({{{i}, {}}, cost_of(sheets[i])});
  // The costliest first, each to the shard it leaves shortest: the longest shard then ends
  // within about one unit of the others.
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.cost > b.cost; });
  std::vector<double> load(shards, 0.0);
  std::vector<Share> dealt(shards);
  for (const Unit& unit : units) {
    const size_t best = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[best] += unit.cost;
    Share& share = dealt[best];
    share.own.insert(share.own.end(), unit.share.own.begin(), unit.share.own.end());
    share.starts.insert(share.starts.end(), unit.share.starts.begin(), unit.share.starts.end());
  }
  for (Share& share : dealt) std::sort(share.own.begin(), share.own.end());
  return dealt;
}

std::vector<std::string> costs_without_a_sheet(const std::vector<Sheet>& sheets) {
  std::vector<std::string> out;
  for (const Measured& m : kMeasured)
    if (std::none_of(sheets.begin(), sheets.end(), [&](const Sheet& s) { return s.name == m.sheet; }))
      out.emplace_back(m.sheet);
  return out;
}

}  // namespace vek::app::ui::gallery
