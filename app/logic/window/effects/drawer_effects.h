#pragma once
// The positions drawers follow their subject: opening one (its subject going from none to
// a value) resets its lot method and range to the holdings settings, read from disk then,
// so a drawer never opens on the last choice; every value seen asks its loader again.

#include "core/config/sections.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// The "holdings" table of the configuration files as they are now; its defaults when the
// table is missing or invalid.
core::config::HoldingsConfig holdings_config_or_default();

// One position: the loader gets (security id, account id).
void install_position_drawer_effect(const state::AppState& s);

// One security across its accounts: the loader gets the security id and the (account id,
// account label) pairs of its holdings rows, neighbours with the same account once. A
// security that is not stored (no id) loads nothing. A change of the rows alone does not
// reload.
void install_security_drawer_effect(const state::AppState& s);

}  // namespace vek::app::window
