#pragma once
// The command bar across the top of the window: Toggle Sidebar, Back and Forward on the
// left, the palette's search box in the middle, the toasts' slot ("toast-slot", the room
// left free between the box and the buttons) then Refresh Prices and Hide Amounts on the
// right; the free room between the left buttons and the box ("toast-slot-left") takes the
// toasts while a drawer lies over the slot. Each button's tooltip names its shortcut from the current keymap.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::frame {

struct CommandBarInputs {
  // The palette's search box; a placeholder box when none is given.
  QWidget* centre = nullptr;
};

toolkit::View* command_bar(const state::AppState& s, CommandBarInputs in);

// The bar in its wrapper column.
toolkit::View* command_bar_wrapper(QWidget* bar);

// The search box the palette's own box replaces.
toolkit::View* placeholder_search_box();

}  // namespace vek::app::ui::frame
