#pragma once
// The security page's research settings bar on real widgets: the fundamentals window and
// period chips, the peer-set chips with the "+ set" select (rebuilt whenever the selected
// security's peer-set state changes), and the "Layout" button that opens the module menu.

#include <functional>
#include <string_view>

#include "app/logic/pages/security/research_bar.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::security {

// Sets the window's `layout.security_price_range`, `security_statement_freq` and
// `peer_sets`; `modules` is the page's module surface.
ui::toolkit::View* research_bar(const state::AppState& s, const app::customize::ModuleGridContext& modules);

// The peer-set chips and the select for one state of the selected security.
ui::toolkit::View* peer_set_selector(const state::AppState& s, const app::security::PeerSetState& state);

}  // namespace vek::app::ui::security
