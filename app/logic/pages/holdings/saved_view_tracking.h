#pragma once
// The holdings page's saved views over time. Tracking: whether the page still shows its active saved view. A
// page that diverges from it drops the view (the page keeps its state); a table whose sort state has just
// appeared gets the view applied again, since a sort can only be set once that state exists. Without an
// active view the page's filters-active flag follows its filters. The effect writes only that flag; the view
// id and the re-application run on the next timer tick.

#include <functional>
#include <memory>
#include <string>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/preference_state.h"
#include "core/saved_view.h"

namespace vek::app::holdings {

void install_saved_view_tracking_effect(const state::PreferenceState& prefs,
                                        const state::HoldingsState& holdings,
                                        std::shared_ptr<animation::Scheduler> scheduler);

// Applies the first starred holdings view once, when one appears in the saved views.
void install_saved_view_recall_effect(const state::PreferenceState& prefs,
                                      const state::HoldingsState& holdings);

// The tracking, and the recall when `holdings.saved_views.recall_default_on_start` is on in
// the configuration at installation.
void install_saved_view_effects(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                                std::shared_ptr<animation::Scheduler> scheduler);

}  // namespace vek::app::holdings
