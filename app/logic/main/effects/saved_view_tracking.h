#pragma once
// Whether the holdings page still shows its active saved view. A page that diverges from
// it drops the view (the page keeps its state); a table whose sort state has just appeared
// gets the view applied again, since a sort can only be set once that state exists.
// Without an active view the page's filters-active flag follows its filters. The effect
// writes only that flag; the view id and the re-application run on the next timer tick.

#include <functional>
#include <memory>
#include <string>

#include "app/logic/animation/scheduler.h"
#include "app/logic/state/app_state.h"
#include "core/saved_view.h"

namespace vek::app::main {

// Timer actions that act only while `id` is still the active saved view.
std::function<void()> defer_clear_active_view(const state::AppState& s, std::string id);
std::function<void()> defer_apply_saved_view(const state::AppState& s, std::string id,
                                             core::SavedViewSpec spec);

// Applies the saved holdings view `id` to the page and makes it the active one, in one
// change; false, changing nothing, when no such view exists or its spec does not read.
bool apply_saved_view_by_id(const state::AppState& s, const std::string& id);

void install_saved_view_tracking_effect(const state::AppState& s,
                                        std::shared_ptr<animation::Scheduler> scheduler);

}  // namespace vek::app::main
