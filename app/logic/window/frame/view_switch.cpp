/*
 * Moves between pages using untracked reads, so an effect that calls it does not come to depend on
 * the page it changes.
 */
#include "app/logic/window/frame/view_switch.h"

namespace vek::app::main {

void switch_view(const state::NavigationState& nav, state::View target) {
  const state::View current = nav.current_view.get_untracked();
  if (current == target) return;
  if (current == state::View::Settings && nav.settings_dirty.get_untracked()) {
    nav.view_request.set(target);
    return;
  }
  nav.current_view.set(target);
}

}  // namespace vek::app::main
