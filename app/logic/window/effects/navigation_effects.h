#pragma once
// Following the current page: the back and forward histories, the moment of each switch
// and the keyboard focus of the page left behind, and building the pages not shown yet
// one after another once the portfolio is ready.

#include <chrono>
#include <functional>
#include <memory>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// A build-ahead timer's action: sets the page's flag; one already set is left as it is, so
// its readers are not told again.
void prebuild_page(state::Signal<bool> flag);

// The pages built ahead, in order; the import review is never built ahead.
const std::array<state::View, 12>& warmup_order();

// Keeps the histories: an ordinary switch appends the page left (unless the back history
// already ends with it) and empties the forward history; a switch made by the back or
// forward action leaves both as the action left them.
void install_nav_history_effect(const state::NavigationState& nav);

// Marks each switch for the performance trace and, from the second run on, asks the window
// to drop its keyboard focus when the page changes.
void install_page_switch_effect(const state::NavigationState& nav, std::function<void()> clear_focus,
                                std::optional<bool> trace = std::nullopt);

// Each time the portfolio becomes ready, sets the pages' build-ahead flags one after
// another on `scheduler`, then the warm-up-done flag.
void install_page_warmup_effect(const state::AppState& s, std::shared_ptr<animation::Scheduler> scheduler);

}  // namespace vek::app::window
