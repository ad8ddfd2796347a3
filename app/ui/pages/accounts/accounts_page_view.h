#pragma once
// The accounts page: title, the connect and add actions with the link's progress and error
// lines, the linking notice, and the accounts card (headings over the accounts list), in a
// scroll container that fills the page area. Built once per window by the page host.

#include <QWidget>

#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/shared_handles.h"

namespace vek::app::ui::accounts {

QWidget* accounts_page(const state::NavigationState& nav, const state::FlowState& flows,
                       const state::SharedHandles& shared);

}  // namespace vek::app::ui::accounts
