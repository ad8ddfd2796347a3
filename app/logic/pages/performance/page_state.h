#pragma once
// The Performance page's one record of signals: what the page's pieces read and write,
// with their starting values. The page is built once and kept for the run, so leaving and
// returning keeps the mode, the range and the selection; the three stored flags are the
// window's own signals.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/window/charts/brush.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/charts/ribbon.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/app_state.h"
#include "core/chart/time_range.h"

namespace vek::app::performance {

// What the history fetching says while it runs, as the chart's empty text shows it.
struct FetchStatus {
  enum class Kind : uint8_t { Idle, Computing, Text };
  Kind kind = Kind::Idle;
  std::string text;  // Text only
  friend bool operator==(const FetchStatus&, const FetchStatus&) = default;
};
// The history worker's notice as a status: Text while one is posted, else Idle.
FetchStatus fetch_status_of(const std::optional<std::string>& notice);

using ChartEvents = std::shared_ptr<const std::vector<events_store::EventMarker>>;
using SharedSpec = std::shared_ptr<const charts::ChartSpec>;
// What the page's computations read of the portfolio, copied for a worker.
using LoadInputs = std::shared_ptr<const performance::DerivationInputs>;

struct PerformancePageState {
  reactive::Signal<state::PortfolioSnapshot> snapshot;  // the window's
  reactive::Signal<size_t> chart_mode;                  // 0 Value, 1 Return
  reactive::Signal<size_t> line_style;                  // 0 Line, 1 Area
  reactive::Signal<size_t> range_preset;                // 0..9: "1D" … "MAX"
  reactive::Signal<core::TimeRange> time_range;
  reactive::Signal<std::optional<core::TimeRange>> range_request;  // the window's outside request
  reactive::Signal<std::vector<std::string>> selected_accounts;    // empty: every account
  reactive::Signal<bool> benchmark_shown;
  reactive::Signal<bool> events_shown;
  reactive::Signal<bool> compare;  // one line per account
  reactive::Signal<double> chart_width;
  reactive::Signal<SharedSpec> chart_spec;
  reactive::Signal<PerformanceHeadline> headline;
  reactive::Signal<PerformanceMetrics> metrics;
  reactive::Signal<bool> metrics_minimized;    // the window's, stored
  reactive::Signal<bool> widgets_visible;      // the window's, stored
  reactive::Signal<uint32_t> widget_selected;  // the window's, stored
  reactive::Signal<bool> page_active;          // the Performance view is current
  reactive::Signal<FetchStatus> fetch_status;
  // The page's event list (replaced whole on every reload) and the portfolio copy its
  // computations read, with first-activity dates and flow rows; both kept while the page
  // shows.
  reactive::Signal<ChartEvents> chart_events;
  reactive::Signal<events_store::SharedEventsStore> events_store;
  reactive::Signal<LoadInputs> load_inputs;
  reactive::Signal<std::optional<double>> activity_start;  // Unix seconds
  reactive::Signal<brush::SharedBrushData> brush;
  reactive::Signal<ribbon::SharedRibbonData> ribbon;
  // History requests made by the page; only the newest one still waiting is sent.
  std::shared_ptr<std::atomic<uint64_t>> history_generation = std::make_shared<std::atomic<uint64_t>>(0);
};

inline constexpr double kDefaultChartWidth = 800;

// The record, owned by the current scope, with the window's signals for the snapshot and
// the stored flags, and the page-active flag and fetch status following the window.
PerformancePageState make_page_state(const state::AppState& s);

// The page's data effects, owned by the current scope: the range effects (hidden amounts,
// preset, outside request, selection pruning, the event list), the data loading, the
// history request on a preset change, the activity start with the preset clamp, and the
// brush and ribbon models.
void install_page_effects(const PerformancePageState& page, const state::AppState& s);

}  // namespace vek::app::performance
