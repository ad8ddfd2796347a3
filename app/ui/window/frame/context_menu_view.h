#pragma once
// The window's context menu: while the state holds a point, a fresh overlay at z 200 with a
// click catcher over the window and the card of rows at the point, kept inside the window.
// A row runs its action and closes the menu unless it keeps it open; a click outside the
// card or Escape closes it.

#include <QWidget>

#include "app/logic/kit/state/shared_records.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::frame {

void install_context_menu(QWidget* window, const state::OverlayState& overlays);

// The menu's card of rows alone, laid out where its parent puts it (for still pictures).
toolkit::View* still_context_menu(const state::OverlayState& overlays);

// The menu's overlay for one opening (what the installer mounts while a point is held).
toolkit::View* context_menu_overlay(QWidget* window, const state::OverlayState& overlays,
                                    state::WindowPoint requested, toolkit::OverlayId* id = nullptr);

}  // namespace vek::app::ui::frame
