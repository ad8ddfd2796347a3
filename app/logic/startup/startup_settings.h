#pragma once
// The window's own flags kept in the settings table, read while main builds the window:
// the performance page's switches, the chart rails and legend, and the allocation page's
// chart kinds (a name not known leaves the donut). A boolean is on only for
// the exact text "true" (the trades view's chart form is "chart"); a failed read counts as
// no row.

#include <optional>
#include <string>

#include "app/logic/window/state/app_state.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::startup {

// The two texts whose readers belong to the performance page, as stored.
struct PerformanceSettingTexts {
  std::optional<std::string> widget_selected;    // "performance.widget_selected"
  std::optional<std::string> widget_timeframes;  // "performance.widget_timeframes"
};

// Reads the ten rows one by one on the runtime (blocking the calling thread, which must
// not be one of its workers), sets the six flags and two chart kinds and gives the two texts.
PerformanceSettingTexts read_window_settings(const state::AppState& s, const data::RuntimeHandle& runtime,
                                             const data::SqliteRepository& repo);

}  // namespace vek::app::startup
