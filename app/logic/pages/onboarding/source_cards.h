#pragma once
// The clicks of the first-run step's four source cards. Busy and loading flags guard the
// brokerage and demo cards so a second click while one runs starts nothing; every click
// stops at its card.

#include <functional>
#include <optional>

#include "app/logic/kit/components/handlers.h"
#include "reactive/reactive.h"

namespace vek::app::onboarding {

// What the step hands one card. A card without an action, or the brokerage card in a build
// without automatic sync, is not actionable and ignores clicks.
struct SourceCardState {
  components::Action action;
  bool actionable = false;
  std::optional<reactive::Signal<bool>> busy;     // brokerage and demo cards
  std::optional<reactive::Signal<bool>> loading;  // demo card; the demo flow clears it
};

// "Connect a brokerage": runs the action unless busy.
components::EventFlow card_click(const SourceCardState& card);
// "Import a statement": runs the action.
components::EventFlow import_card_click(const SourceCardState& card);
// "Explore a demo portfolio": sets loading, then runs the action, unless busy or loading.
components::EventFlow demo_card_click(const SourceCardState& card);
// "Add an account by hand": writes the step's by-hand value through `choose_by_hand`.
components::EventFlow manual_card_click(bool actionable, const std::function<void()>& choose_by_hand);

}  // namespace vek::app::onboarding
