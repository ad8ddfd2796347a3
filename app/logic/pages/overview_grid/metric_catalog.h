#pragma once
// The single-number metrics the overview can show, by id: ten of the portfolio, read from
// the window's snapshot, then the sixteen performance metrics the overview allows, read
// from the page's statistics. The metric widget, the header strip and the add-metric menu
// share it; nothing of it is stored.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/logic/window/performance/metrics_panel.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::overview_grid {

using performance::MetricEntry;

// The performance metrics the overview shows (membership only).
const std::unordered_set<std::string_view>& allowed_perf_metric_ids();

// Fresh sources bound to the state's signals and the page's statistics; the panel's gain
// flags live in the current scope. Cash, cost basis and income are masked whole while
// amounts are hidden, the gain and change texts only in their amounts; the holdings count
// never. A summary text the snapshot lacks reads "—". The performance metrics' captions
// name the whole history they are computed over ("Annualized · MAX").
std::vector<MetricEntry> metric_catalog(const state::AppState& s,
                                        reactive::Signal<performance::PerformanceMetrics> page_stats);

// The first entry with exactly that id; null when none.
const MetricEntry* find_metric(const std::vector<MetricEntry>& catalog, std::string_view id);

}  // namespace vek::app::overview_grid
