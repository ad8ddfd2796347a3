/*
 * Closes the drawers tied to a page when the view moves off it, and holds small helpers over
 * window state. The drawer effect tracks only the view: it looks at the drawer targets untracked,
 * so opening a drawer does not run it again.
 */
#include "app/logic/window/frame/root_bindings.h"

#include <string>

#include "app/logic/window/frame/drawers.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"

namespace vek::app::window {

void install_drawer_leave_bindings(const state::AppState& s) {
  reactive::create_effect([view = s.nav.current_view, overlays = s.overlays, loaded = s.loaded] {
    const state::View now = view.get();
    reactive::untrack([&] {
      if (now != state::View::Holdings && overlays.holdings_drawer_target.get()) {
        reactive::batch([&] {
          overlays.holdings_drawer_target.set(std::nullopt);
          loaded.position_detail.set(std::nullopt);
        });
      }
      if (now != state::View::Tag && overlays.security_drawer_target.get()) {
        reactive::batch([&] {
          close_security_drawer(overlays);
          loaded.position_detail_all.set(std::nullopt);
        });
      }
    });
  });
}

bool portfolio_is_empty(const state::PortfolioState& portfolio) {
  // Both counts are read before the && below. Joining the reads directly would skip the accounts
  // when rows exist, and a calling effect would not follow them.
  const bool no_rows = portfolio.snapshot_row_count.get() == 0;
  const bool no_accounts =
      portfolio.accounts.with([](const std::vector<core::Account>& a) { return a.empty(); });
  return no_rows && no_accounts;
}

bool update_required(const std::optional<state::ReleaseStatus>& release) {
  // No release status counts as not required, so the banner stays away until one has arrived.
  return release && release->support_state == 2;
}

void open_about_or_review(const state::NavigationState& nav, state::Signal<bool> review_flag, bool review) {
  // The batch makes the flag or section and the page change reach dependents together.
  reactive::batch([&] {
    if (review) {
      review_flag.set(true);
      switch_view(nav, state::View::ImportReview);
    } else {
      nav.settings_section.set(std::string("About"));
      switch_view(nav, state::View::Settings);
    }
  });
}

}  // namespace vek::app::window
