/*
 * Answers the drawer's yes-or-no questions from the loaded holding and two switches; a holding
 * without accounts is ready but not held.
 */
#include "app/logic/pages/security/drawer_bodies.h"

namespace vek::app::security {

bool drawer_ready(const std::optional<state::PositionDetail>& holding) { return holding.has_value(); }

bool drawer_held(const std::optional<state::PositionDetail>& holding) {
  return holding && !holding->accounts.empty();
}

bool drawer_shows_dividends(bool snapshot_mode, bool dividends_switch) {
  return !snapshot_mode && dividends_switch;
}

}  // namespace vek::app::security
