#pragma once
// What a chart pane draws from the window's price-history cache: the cache key of each
// kind of subject, and the series of a pane.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/logic/state/flow_records.h"
#include "core/chart/workspace.h"
#include "core/records.h"

namespace vek::app::chart_pane {

// The portfolio's total; an account's series under its id; a ticker's bars under its
// security's id (the security whose ticker matches in any ASCII case, else whose id is the
// ticker upper-cased). None for a tag and for a ticker without a security.
std::optional<state::SeriesKey> series_key(const core::PaneSubject& subject,
                                           const std::vector<core::Security>& securities);

// A copy of the portfolio total when the cache holds it, whatever the pane; else the
// series of the pane's first subject when that is a ticker (a pane past the last reads
// the first pane). None without a workspace, panes or a cached series.
std::optional<state::DatedSeries> cached_series_for(const state::SeriesCache& cache,
                                                    const core::ChartWorkspace* workspace, size_t pane_index,
                                                    const std::vector<core::Security>& securities);

}  // namespace vek::app::chart_pane
