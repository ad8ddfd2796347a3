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

namespace vek::app::security {

// Sets the window's `layout.security_price_range`, `security_statement_freq` and
// `peer_sets`; `modules` is the page's module surface.
ui::toolkit::View* research_bar(const state::AppState& s, const customize::ModuleGridContext& modules);

// A chip of the bar's groups: the label in the chip look, active while `active` answers
// true (followed in a style effect); a click runs `choose` and stops there.
ui::toolkit::View* bar_chip(std::string_view label, std::function<bool()> active,
                            std::function<void()> choose);

// The peer-set chips and the select for one state of the selected security.
ui::toolkit::View* peer_set_selector(const state::AppState& s, const PeerSetState& state);

}  // namespace vek::app::security
