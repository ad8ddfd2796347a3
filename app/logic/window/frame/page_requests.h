#pragma once
// Requests that reach the window as values in its signals, carried out and consumed (set
// back to none before the work starts, so one request runs once), and the guards that
// keep page state valid when the user leaves a page or its subject disappears.

#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/subject_state.h"
#include "core/chart/workspace.h"
#include "core/config/config.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// Leaving the chart page closes its side panel.
void install_chart_side_panel_guard(const state::NavigationState& nav, const state::ChartState& chart);
// A tag page whose tag was deleted goes back to the page before it (Overview when none).
void install_tag_page_guard(const state::NavigationState& nav, const state::SubjectState& subject);
// A one-symbol chart request opens a chart workspace for it through the chart slot.
void install_chart_symbol_request_effect(const state::AppState& s);
// A chart workspace of one pane plotting `symbols` as ticker series, named after them,
// with the configured default range and the chart type the chart defaults choose for
// that many series.
core::ChartWorkspace request_workspace(const std::vector<std::string>& symbols, core::WorkspaceId id,
                                       const core::config::LayeredConfig& layers, core::Instant now);
// The same with the pane's subjects given.
core::ChartWorkspace request_workspace(const std::vector<core::PaneSubject>& subjects, core::WorkspaceId id,
                                       const core::config::LayeredConfig& layers, core::Instant now);
// Opens a new workspace of `symbols` (not empty) on the chart page and shows it.
void open_request_workspace(const state::AppState& s, const std::vector<std::string>& symbols,
                            const data::Clock& clock);
void open_request_workspace(const state::AppState& s, const std::vector<core::PaneSubject>& subjects,
                            const data::Clock& clock);
// A request for several symbols opens a new workspace of them on the chart page and shows
// it; an empty list is dropped.
void install_chart_symbols_request_effect(
    const state::AppState& s, std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());
// An install request starts the self-update unless the update flow is busy; installing
// asks for nothing.
void install_update_install_effect(const state::AppState& s);

// Every effect above.
void install_page_request_effects(const state::AppState& s,
                                  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

}  // namespace vek::app::window
