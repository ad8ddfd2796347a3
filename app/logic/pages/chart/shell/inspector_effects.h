#pragma once
// The effects that keep the chart inspector, the range brush and the event ribbon in step
// with the chart page: the range mirrored both ways, the workspace's symbols, the primary
// pane's indicators both ways, and the brush's and the ribbon's data from the cached
// history, the range, the panes and their events.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/window/charts/brush.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/charts/ribbon.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "core/chart/workspace.h"
#include "reactive/reactive.h"

namespace vek::app::chart_shell {

// The sorted market symbols of the workspace's tickers, each once.
std::vector<std::string> workspace_symbols(const std::optional<core::ChartWorkspace>& workspace,
                                           const std::vector<core::Security>& securities);

// What the brush and the ribbon show for the panes as they are.
struct BrushInputs {
  const core::ChartWorkspace* workspace = nullptr;
  state::PaneSelection selection;
  state::SeriesCache cache;
  core::TimeRange range;
  const std::vector<core::Security>* securities = nullptr;
  const events_store::EventsStore* events = nullptr;
  state::MarketEventMap market_events;
  const std::vector<state::HoldingRow>* rows = nullptr;
  core::Date today{};
};
struct BrushModel {
  brush::BrushData brush;
  std::vector<events_store::EventMarker> markers;
};
// The primary pane's series thinned to 120 points; the span of data over the selected
// panes; the range's window narrowed to the data inside it; every pane's visible markers,
// each (id, kind) once, kept when they meet the span.
BrushModel brush_model(const BrushInputs& in);
// The same over `markers`, what `workspace_markers` gave for these inputs.
BrushModel brush_model(const BrushInputs& in, const std::vector<events_store::EventMarker>& markers);
// Every pane's visible markers, each (id, kind) once, in time order; reads no history.
std::vector<events_store::EventMarker> workspace_markers(const BrushInputs& in);
// The entries of `in.cache` a brush model reads (the total, and every subject of the
// primary and the selected panes), in a cache of their own; none without a cache or panes.
state::SeriesCache brush_series(const BrushInputs& in);
// Whether two caches hold the same entries, compared by their shared entries.
bool same_series(const state::SeriesCache& a, const state::SeriesCache& b);
// The committed window when it is one (start before end), else the brush's window.
ribbon::RibbonData ribbon_data(const std::vector<events_store::EventMarker>& markers,
                               const brush::BrushData& brush,
                               const std::optional<std::pair<double, double>>& committed);

using RangeChange = std::function<void(int64_t, const core::TimeRange&, bool)>;

struct InspectorSync {
  reactive::Signal<core::TimeRange> chart_range;
  reactive::Signal<core::TimeRange> inspector_range;
  RangeChange range_change;  // told (-1, range, every pane) of an inspector range
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<state::PaneSelection> selection;
  reactive::Signal<bool> inspector_open;
  reactive::Signal<std::vector<core::Security>> securities;
  reactive::Signal<state::HoldingRows> holding_rows;
  reactive::Signal<std::vector<std::string>> symbols;
  std::function<void(const std::vector<std::string>&)> symbols_changed;  // empty: none
  reactive::Signal<std::vector<core::IndicatorInstance>> indicators;
  std::function<void(size_t, std::vector<core::IndicatorInstance>)> set_indicators;
  reactive::Signal<state::SeriesCache> history;
  reactive::Signal<events_store::SharedEventsStore> events;
  reactive::Signal<state::MarketEventMap> market_events;
  reactive::Signal<brush::SharedBrushData> brush;
  reactive::Signal<std::vector<events_store::EventMarker>> markers;
  reactive::Signal<std::optional<std::pair<double, double>>> committed_window;
  reactive::Signal<ribbon::SharedRibbonData> ribbon;
  std::function<core::Date()> today;
};

// Installs, in the current scope and in this order: the range mirror and its broadcast,
// the workspace symbols, the indicators pane to inspector and back, the brush and its
// markers, and the ribbon.
void install_inspector_effects(const InspectorSync& sync);

}  // namespace vek::app::chart_shell
