/*
 * Moves the window between pages through the navigation signals, and steps back through visited
 * securities until the history is empty, when it leaves through switch_view.
 */
#include "app/logic/window/state/view_switch.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::window {

void switch_view(const state::NavigationState& nav, state::View target) {
  const state::View current = nav.current_view.get_untracked();
  // Comes before the unsaved-edits test, so asking for Settings while on Settings files no
  // request.
  if (current == target) return;
  if (current == state::View::Settings && nav.settings_dirty.get_untracked()) {
    nav.view_request.set(target);
    return;
  }
  nav.current_view.set(target);
}

bool security_back(const state::AppState& s) {
  if (s.nav.current_view.get_untracked() != state::View::Security) return false;
  std::optional<state::RecentSecurity> previous;
  s.nav.security_history.update([&](std::vector<state::RecentSecurity>& history) {
    if (history.empty()) return;
    previous = std::move(history.back());
    history.pop_back();
  });
  reactive::batch([&] {
    // The detail goes first, so the page shows its loading states, never the last
    // security's data under the new one.
    s.loaded.security_research.set(nullptr);
    // With A then B in the history, the first call opens B, the second A, and the third leaves the
    // page.
    if (previous) {
      s.subject.open_security.set(std::move(previous));
      return;
    }
    s.subject.open_security.set(std::nullopt);
    // The current page is still Security here, so switch_view's hold for unsaved settings does not
    // apply.
    switch_view(s.nav, s.nav.security_return_view.get_untracked().value_or(state::View::Overview));
  });
  return true;
}

}  // namespace vek::app::window
