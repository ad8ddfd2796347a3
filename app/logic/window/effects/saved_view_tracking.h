#pragma once
// Whether the holdings page still shows its active saved view. A page that diverges from
// it drops the view (the page keeps its state); a table whose sort state has just appeared
// gets the view applied again, since a sort can only be set once that state exists.
// Without an active view the page's filters-active flag follows its filters. The effect
// writes only that flag; the view id and the re-application run on the next timer tick.

#include <functional>
#include <memory>
#include <string>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/state/app_state.h"
#include "core/saved_view.h"

namespace vek::app::main {

void install_saved_view_tracking_effect(const state::AppState& s,
                                        std::shared_ptr<animation::Scheduler> scheduler);

}  // namespace vek::app::main
