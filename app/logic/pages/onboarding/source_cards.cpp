/*
 * Turns a click on a source card into at most one run of its action, after checking the card's
 * flags as they stand at that moment. Each handler returns Stop whether or not something ran, so a
 * refused click travels no further either.
 */
#include "app/logic/pages/onboarding/source_cards.h"

namespace vek::app::onboarding {
namespace {

// An absent flag, or one whose signal is no longer alive, counts as not set. The untracked read
// keeps the caller from subscribing to the flag.
bool flag_set(const std::optional<reactive::Signal<bool>>& flag) {
  return flag && flag->is_alive() && flag->get_untracked();
}

}  // namespace

components::EventFlow card_click(const SourceCardState& card) {
  if (card.actionable && !flag_set(card.busy) && card.action) (*card.action)();
  return components::EventFlow::Stop;
}

components::EventFlow import_card_click(const SourceCardState& card) {
  if (card.actionable && card.action) (*card.action)();
  return components::EventFlow::Stop;
}

components::EventFlow demo_card_click(const SourceCardState& card) {
  if (!card.actionable || flag_set(card.busy) || flag_set(card.loading) || !card.action) {
    return components::EventFlow::Stop;
  }
  // Loading goes up before the action runs, so a second click arriving meanwhile is ignored.
  if (card.loading && card.loading->is_alive()) card.loading->set(true);
  (*card.action)();
  return components::EventFlow::Stop;
}

components::EventFlow manual_card_click(bool actionable, const std::function<void()>& choose_by_hand) {
  if (actionable && choose_by_hand) choose_by_hand();
  return components::EventFlow::Stop;
}

}  // namespace vek::app::onboarding
