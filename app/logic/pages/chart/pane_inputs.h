#pragma once
// What one chart pane's body reads and writes: one signal for each input and output, made
// fresh for a test or over the window's own signals for the pane view.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/pane_records.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/chart/workspace.h"
#include "core/datetime.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::chart_pane {

using HistoryFetch =
    std::function<void(std::vector<std::pair<std::string, std::string>>, core::Instant, core::Instant)>;

struct PaneBodyInputs {
  // Read.
  state::Signal<std::optional<core::ChartWorkspace>> workspace;
  size_t pane_index = 0;
  state::Signal<state::SeriesCache> history;
  state::Signal<std::vector<core::Security>> securities;
  state::Signal<state::HoldingRows> holding_rows;
  state::Signal<std::vector<core::Account>> accounts;
  state::Signal<state::SymbolTagMap> symbol_tags;
  state::Signal<state::FirstHistoryDates> first_dates;
  // The fetch status: pending, given up (no history), marked unavailable.
  state::Signal<std::set<std::string>> loading;
  state::Signal<std::set<std::string>> no_history;
  state::Signal<std::set<std::string>> unavailable;
  state::Signal<std::set<std::string>> marked_labels;
  // The window's network state (2: offline) and, offline, the ids whose stored bars a read
  // of this window's found empty: those say so instead of loading.
  state::Signal<uint8_t> network_state;
  state::Signal<std::set<std::string>> none_stored;
  PaneInteraction interaction;
  state::Signal<std::optional<core::Drawing>> preview_drawing;
  state::Signal<std::vector<core::Drawing>> drawing_edits;
  state::Signal<events_store::SharedEventsStore> events;
  state::Signal<state::MarketEventMap> market_events;
  state::Signal<core::Currency> base_currency;
  // Why the portfolio's amounts have no figure (no rate into the base stored): its and the
  // accounts' series then show none, not a line at zero.
  state::Signal<std::optional<std::string>> rates_wait;
  state::Signal<PaneSettings> settings;
  state::Signal<std::optional<double>> pane_width;
  state::Signal<bool> hide_amounts;
  // Shared with the page and the history machinery.
  state::Signal<std::set<std::string>> bars_wanted;  // see `HistoryState::bars_wanted`
  std::shared_ptr<indicator_cache::IndicatorCache> indicator_cache;
  std::shared_ptr<std::atomic<uint64_t>> history_generation;  // null: none counted
  HistoryFetch history_fetch;                                 // empty: requests go nowhere
  std::shared_ptr<animation::Scheduler> scheduler;            // the next-turn reset; null: none
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();

  // Written.
  state::Signal<charts::ChartSpec> spec;
  state::Signal<std::vector<LegendRow>> legend;
  state::Signal<bool> show_empty;
  state::Signal<std::optional<std::pair<int64_t, int64_t>>> data_extent;
  state::Signal<std::string> status_text;
  std::array<SubPaneSlot, kSubPaneSlots> sub_panes;
  state::Signal<size_t> sub_pane_count;
  state::Signal<bool> rebased;
};

// Fresh signals for every input and output, the pane's reads empty; for the pane view and
// tests. The window-wide ones come from `window_inputs`.
PaneBodyInputs make_pane_inputs(size_t pane_index);
// The same over the window's own signals (workspace excepted, which the page holds), its
// history slot and the given shared cache.
PaneBodyInputs window_inputs(const state::AppState& s,
                             state::Signal<std::optional<core::ChartWorkspace>> workspace, size_t pane_index,
                             std::shared_ptr<indicator_cache::IndicatorCache> cache);

}  // namespace vek::app::chart_pane
