#pragma once
// The body of one chart pane: the reactive computation that turns pane N of the shown
// workspace into what its chart view draws (series, indicator lines and sub-panes,
// markers, drawings, the legend rows) and asks the history queue for what is missing.
// The pane view makes the signals and installs the effect once per pane; tests make the
// signals themselves.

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
#include "app/logic/window/charts/chart_pane.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/chart/workspace.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::chart_pane {

// What the pane's last run was for; a change starts a new history generation.
struct PaneLoadKey {
  core::TimeRange range{core::TimeRange::Kind::All};
  core::Normalize normalize = core::Normalize::Absolute;
  std::vector<core::PaneSubject> subjects;
  friend bool operator==(const PaneLoadKey&, const PaneLoadKey&) = default;
};

// One row of the pane's legend, in plotting order.
struct LegendRow {
  core::PaneSubject origin;
  std::string label;
  std::optional<std::string> secondary;  // the market symbol; none for accounts and the portfolio
  double last = 0;                       // the last value in the window, before rebasing
  double change_pct = 0;
  core::Currency currency = core::Currency::USD;  // what `last` is in: a security's own, else the base
  theme::Color color;
  bool marked = false;
  bool has_data = true;
  bool loading = false;   // a history request for its series is pending
  bool in_window = true;  // a bar of its series falls in the window: `last` and the change mean something
  friend bool operator==(const LegendRow&, const LegendRow&) = default;
};

enum class HistoryRequestKind : uint8_t { Extend = 0, Initial = 1 };

// `symbol` is the security id the series lives under, `label` its market symbol.
struct HistoryRequest {
  std::string symbol;
  std::string label;
  HistoryRequestKind kind = HistoryRequestKind::Initial;
  friend bool operator==(const HistoryRequest&, const HistoryRequest&) = default;
};

// One entry of a sub-pane's label row.
struct SubPaneLabel {
  std::string label;
  double last = 0;
  theme::Color color;
  friend bool operator==(const SubPaneLabel&, const SubPaneLabel&) = default;
};

inline constexpr size_t kSubPaneSlots = 8;

// Made once per pane, all eight up front; only the count says how many show.
struct SubPaneSlot {
  state::Signal<charts::ChartSpec> spec;
  state::Signal<double> value;
  state::Signal<std::vector<SubPaneLabel>> labels;
};

// What the pane's drag selection and pointer interaction keep; a change of the load key
// resets them all on the next turn, unless the new range is the selection's own.
struct PaneInteraction {
  state::Signal<std::optional<std::pair<double, double>>> drag_window;
  state::Signal<std::optional<std::pair<double, double>>> committed_window;
  state::Signal<std::optional<std::pair<double, double>>> hover_span;
  state::Signal<std::optional<core::TimeRange>> selection_range;
  state::Signal<std::optional<data::Clock::TimePoint>> commit_deadline;
  state::Signal<bool> selection_active;
  state::Signal<bool> drag_in_progress;
};

// The seven back to empty, their readers told.
void reset_interaction(const PaneInteraction& i);

// The settings the pane follows, as the pane view reads them.
struct PaneSettings {
  std::string benchmark_symbol = "SPY";
  bool show_grid = true;
  bool clip_non_positive = true;
  double drawing_text_size = 12;
  bool fib_extend_to_end = false;
  friend bool operator==(const PaneSettings&, const PaneSettings&) = default;
};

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

// One run: reads the inputs (tracked), writes the outputs, sends the history requests and
// returns the load key for the next run.
PaneLoadKey update_pane_chart(const PaneBodyInputs& in, const std::optional<PaneLoadKey>& previous);
// The effect the pane view creates, keeping each run's key for the next.
reactive::Effect install_pane_body(PaneBodyInputs in);

// Seconds a ticker's cached history may start after the window does before more is asked
// for; none: never (All).
std::optional<int64_t> backfill_tolerance(core::TimeRange::Kind kind);
// Days a request reaches back for the range; none for an extension under All (from 1970).
std::optional<int64_t> request_lookback_days(core::TimeRange::Kind kind, HistoryRequestKind request);
// clamp(2 × width, 800, 2500); 800 without a width.
size_t thinning_limit(std::optional<double> pane_width);

}  // namespace vek::app::chart_pane
