#pragma once
// The two side drawers: slide panels 480 wide at the window's right edge (z 60) that slide
// in while their target is present and out once it is cleared, keeping their last content
// while they leave; under the security drawer a layer over the rest of the window (z 59)
// that closes it on a click.

#include <QWidget>
#include <functional>

#include "app/logic/window/frame/drawers.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::frame {

// A holding's dated history where its lots would stand: the snapshot table while the holding
// keeps dated snapshots, else `lots` when `show_lots` (else nothing). The accounts page builds it.
using HoldingHistory = std::function<QWidget*(const state::AppState&, bool snapshot_mode, bool show_lots,
                                              const std::function<QWidget*()>& lots)>;

// What the drawers show. Until the security page supplies its panels, each drawer shows a
// placeholder column naming its subject.
struct DrawerContents {
  // The holdings drawer's column for its target; `held` says whether it is still held.
  std::function<QWidget*(const window::HoldingTarget&, state::Signal<bool> held)> holdings;
  // The security drawer's column; it follows the target itself.
  std::function<QWidget*(state::Signal<std::optional<state::SecurityTarget>> target)> security;
  // Under the holdings drawer's placeholder, a holding's dated history when it is kept by
  // snapshots (none: no history shows).
  std::function<QWidget*(bool snapshot_mode)> holding_history;
};

struct Drawers {
  toolkit::View* holdings = nullptr;
  toolkit::View* security = nullptr;
  toolkit::View* catcher = nullptr;
  state::Signal<bool> held;
  state::Signal<bool> holdings_settled;
  state::Signal<bool> security_settled;
};

Drawers install_drawers(QWidget* window, const state::AppState& s, DrawerContents contents);

}  // namespace vek::app::ui::frame
