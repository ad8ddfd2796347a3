#pragma once
// The research module bodies of the security page that this family builds: ownership,
// estimates, transaction history and notes, with the ownership tabs. Each body is a
// container whose child is built again from a fresh state whenever a signal its key read
// changes.

#include "app/logic/pages/security/module_bodies.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

// "Institutions", "Funds", "Insiders" over the tab.
ui::toolkit::View* ownership_tabs(reactive::Signal<app::security::OwnershipTab> tab);

ui::toolkit::View* ownership_body(const state::AppState& s,
                                  reactive::Signal<app::security::OwnershipTab> tab);
ui::toolkit::View* estimates_body(const state::AppState& s);
ui::toolkit::View* activity_body(const state::AppState& s);
ui::toolkit::View* notes_body(const state::AppState& s);

}  // namespace vek::app::ui::security
