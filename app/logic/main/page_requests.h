#pragma once
// Requests that reach the window as values in its signals, carried out and consumed (set
// back to none before the work starts, so one request runs once), and the guards that
// keep page state valid when the user leaves a page or its subject disappears.

#include "app/logic/state/app_state.h"

namespace vek::app::main {

// Applies the first starred holdings view once, when one appears in the saved views.
void install_saved_view_recall_effect(const state::AppState& s);
// Leaving the chart page closes its side panel.
void install_chart_side_panel_guard(const state::AppState& s);
// A tag page whose tag was deleted goes back to the page before it (Overview when none).
void install_tag_page_guard(const state::AppState& s);
// A one-symbol chart request opens a chart workspace for it through the chart slot.
void install_chart_symbol_request_effect(const state::AppState& s);
// An install request starts the self-update unless the update flow is busy; installing
// asks for nothing.
void install_update_install_effect(const state::AppState& s);

// Every effect above; the recall only when `holdings.saved_views.recall_default_on_start`
// is on in the configuration at installation.
void install_page_request_effects(const state::AppState& s);

}  // namespace vek::app::main
