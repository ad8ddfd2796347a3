#pragma once
// The positions drawer: the dated positions editor in a panel that slides in at the
// window's right edge while an account's positions are being edited.

#include <QWidget>

#include "app/logic/pages/accounts/dated_positions_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::accounts {

struct PositionsDrawer {
  ui::toolkit::View* frame = nullptr;
  app::accounts::DatedPositionsState state;
};

// Built once for the window, in the caller's scope: the editor's state, its effects (open
// requests, the form's loading, the close after a save) and the sliding frame.
PositionsDrawer positions_drawer(QWidget* window, const state::AppState& s);

// The editor's state over the window's signals, with its save, row and remove callbacks
// and effects, in the current scope (the drawer uses it; tests and sheets build on it).
app::accounts::DatedPositionsState positions_drawer_state(const state::AppState& s);

}  // namespace vek::app::ui::accounts
