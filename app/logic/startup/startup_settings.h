#pragma once
// The window's own flags kept in the settings table, read while main builds the window:
// the performance page's switches, the chart rails and legend, and the allocation page's
// chart kinds (a name not known leaves the donut). A boolean is on only for
// the exact text "true" (the trades view's chart form is "chart"); a failed read counts as
// no row.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/window/allocation/chart_kinds.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::startup {

// The two texts whose readers belong to the performance page, as stored.
struct PerformanceSettingTexts {
  std::optional<std::string> widget_selected;    // "performance.widget_selected"
  std::optional<std::string> widget_timeframes;  // "performance.widget_timeframes"
};

// The rows, in the order apply_window_settings takes their reads.
inline constexpr std::array<std::string_view, 10> kWindowSettingKeys = {
    "performance.metrics_minimized", "performance.widgets_visible",   "chart.rail.drawings_collapsed",
    "chart.rail.tools_collapsed",    "chart.legend_hidden",           "performance.trades_view",
    allocation::kChartKindKey,       allocation::kSectorChartKindKey, "performance.widget_selected",
    "performance.widget_timeframes",
};

// Sets the six flags and two chart kinds from the reads of kWindowSettingKeys (in its
// order) and gives the two texts.
PerformanceSettingTexts apply_window_settings(const state::AppState& s,
                                              std::span<const jobs::SettingRead> reads);

}  // namespace vek::app::startup
