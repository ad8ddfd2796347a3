#pragma once
// Derived flags the root view keeps in step with the window state, and its one-line
// callbacks: leaving a page closes the positions drawer that belongs to it, a dialog's
// open flag follows its target, the indicator help panel and its indicator open and close
// together, and the choice between the About section and the import review.

#include <optional>

#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// Runs when the page changes: away from Holdings the holdings drawer closes with its
// loaded position; away from Tag the security drawer closes with its loaded positions.
// A drawer already closed, or its own page, writes nothing.
void install_drawer_leave_bindings(const state::AppState& s);

// No snapshot rows and no accounts; reads both, so an effect calling it follows them.
bool portfolio_is_empty(const state::PortfolioState& portfolio);

// Whether the root view shows the version banner: the release feed says this build is below
// the minimum it still supports.
bool update_required(const std::optional<state::ReleaseStatus>& release);

// true: the import review, with its flag set; false: the settings at their About section.
void open_about_or_review(const state::NavigationState& nav, state::Signal<bool> review_flag, bool review);

}  // namespace vek::app::window
