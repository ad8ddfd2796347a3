#include "tools/gallery/shards.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vek::app::ui::gallery {

namespace {

// Seconds of processor a sheet costs the check (both themes and its repeat), as
// `vek_gallery --check` says each picture's, for every sheet that costs a second or more;
// a shard that comes out long is mended here.
struct Measured {
  std::string_view sheet;
  double seconds;
};
constexpr Measured kMeasured[] = {
    {"import-review-accounts", 22},
    {"import-review-file-securities", 18},
    {"import-review-dialogs", 6},
    {"palette", 14},
    {"overview-customizing", 2.6},
    {"import-review-frame", 13},
    {"performance-page", 10},
    {"inspector-events", 9.1},
    {"performance-metrics", 8.4},
    {"import-review-panel", 8.0},
    {"holdings-page", 7.9},
    {"transactions-page", 7.8},
    {"settings-tags", 7.8},
    {"transactions-toolbar", 7.7},
    {"transactions-table", 7.6},
    {"allocation-page", 7.5},
    {"tag-detail", 7.3},
    {"saved-views", 6.8},
    {"security-page", 5.9},
    {"tags-page-error", 5.6},
    {"sidebar-shown-narrow", 5.3},
    {"chart-page", 5.3},
    {"holdings-cells", 4.3},
    {"chart-window-edges", 4.2},
    {"widget-options", 4.1},
    {"widget-cards", 3.9},
    {"link-picker", 3.6},
    {"main-sidebar", 3.5},
    {"settings-frame", 3.3},
    {"settings-accounts", 3.1},
    {"performance-widget-strip", 3.0},
    {"tags-page-loaded", 2.9},
    {"security-picker", 2.9},
    {"chart-inspector", 2.9},
    {"notes-page", 2.7},
    {"onboarding-setup", 2.6},
    {"chart-pane", 2.6},
    {"tags-page-amounts-hidden", 2.6},
    {"symbol-picker", 2.6},
    {"chart-legend-footer", 2.5},
    {"brush-ribbon", 2.3},
    {"onboarding-tour", 2.3},
    {"widget-lists", 2.1},
    {"tag-picker", 2.0},
    {"drawer-lots-dividends", 2.0},
    {"settings-keyboard", 1.9},
    {"indicator-picker", 1.9},
    {"ownership-notes-activity", 1.9},
    {"widget-holdings-allocation", 1.8},
    {"overview-menus", 1.8},
    {"settings-usage", 1.7},
    {"tag-modules", 1.7},
    {"overview-header", 1.6},
    {"sidebar-tags", 1.6},
    {"filings-brief", 1.6},
    {"note-list", 1.6},
    {"overview-empty", 1.5},
    {"first-launch", 1.5},
    {"onboarding", 1.5},
    {"peers", 1.5},
    {"chart-menus", 1.5},
    {"security-drawer", 1.4},
    {"overview-focus", 1.3},
    {"inspector-objects", 1.3},
    {"allocation-page-eur", 1.2},
    {"overview-error", 1.2},
    {"overview-narrow", 1.2},
    {"overview-research", 1.1},
    {"price-charts", 1.1},
    {"settings-agents", 1.1},
    {"financials", 1.1},
    {"valuation", 1.0},
    {"performance-widget-bodies", 1.0},
    {"overview-hidden-amounts", 1.0},
    {"accounts-page-loaded", 1.0},
    {"holdings-filter-bar-narrow-560", 1.0},
    {"chart-ranges", 1.0},
};

// What a sheet of each kind usually costs; what a run of shared sheets pays for its starts
// (one a theme and one for the repeats, about 3.6 s each), and a shard once for the first
// start of a kind; and about what the sheets of one part of the seeded M may cost. Each part
// pays three starts: on two cores the check's total is what the run waits for, so the parts
// are as few as the sheets placed first and last allow (four), each still shorter than the
// window walk.
constexpr double kOwnStart = 15;
constexpr double kInSharedStart = 2;
constexpr double kComponents = 0.4;
constexpr double kRunStarts = 11;
constexpr double kFirstStart = 2;
constexpr double kSeededMPerShard = 40;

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
  // A kind's run takes its sheets in their places, in the table's order within a place.
  for (std::vector<size_t>& kind : kinds)
    std::stable_sort(kind.begin(), kind.end(),
                     [&](size_t a, size_t b) { return sheets[a].place < sheets[b].place; });
  // The seeded M's sheets in as many parts as keep a shard short, each part one run in one
  // start: every sheet leaves the window as a fresh start shows it (`leave_as_started`), so a
  // part's sheets may be any. The sheets with a place of their own are dealt first, costliest
  // first, each to the shortest part without a sheet of that place yet; then the others,
  // costliest first, each to the part it leaves shortest.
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
    const auto by_cost = [&](std::vector<size_t> of) {
      std::stable_sort(of.begin(), of.end(),
                       [&](size_t a, size_t b) { return cost_of(sheets[a]) > cost_of(sheets[b]); });
      return of;
    };
    std::vector<size_t> placed, anywhere;
    for (const size_t i : kind) (sheets[i].place == Place::Anywhere ? anywhere : placed).push_back(i);
    for (const size_t i : by_cost(placed)) {
      size_t to = count;
      for (size_t r = 0; r < count; ++r) {
        const bool taken = std::any_of(runs[r].begin(), runs[r].end(),
                                       [&](size_t j) { return sheets[j].place == sheets[i].place; });
        if (!taken && (to == count || load[r] < load[to])) to = r;
      }
      runs[to].push_back(i);
      load[to] += cost_of(sheets[i]);
    }
    for (const size_t i : by_cost(anywhere)) {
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
    // shortest part of the seeded M's, when that part then is no longer than the longest.
    const auto by_cost = [](const Unit& a, const Unit& b) { return a.cost < b.cost; };
    const auto shortest = std::min_element(parts.begin(), parts.end(), by_cost);
    if (sheets[kind.front()].with->edit_database || shortest == parts.end() ||
        shortest->cost + run_cost(kind) > std::max_element(parts.begin(), parts.end(), by_cost)->cost) {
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
