#pragma once
// What steers the drawer's two bodies: whether the holding has loaded, whether it is held,
// and which of the snapshot and dividends blocks the first body shows.

#include <optional>

#include "app/logic/window/state/position_detail.h"

namespace vek::app::security {

// The loader has answered for the drawer's security.
bool drawer_ready(const std::optional<state::PositionDetail>& holding);
// The lots block's key: a loaded holding with at least one account.
bool drawer_held(const std::optional<state::PositionDetail>& holding);
// The dividends block shows while the snapshot block does not and the setting allows it.
bool drawer_shows_dividends(bool snapshot_mode, bool dividends_switch);

}  // namespace vek::app::security
