#pragma once
// The security picker over the window: built once, shown while the window's security
// picker target is set. Its title follows the target, its field searches, its list is
// rebuilt whole from the picker's state; Enter or a click applies a row, Escape or a click
// beside the card closes it.

#include <QWidget>

#include "app/logic/pages/tags/member_picker/search.h"
#include "app/logic/window/effects/remote_search.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::member_picker {

struct Overlay {
  ui::toolkit::View* backdrop = nullptr;
  PickerState picker;
};

Overlay overlay(QWidget* window, const state::AppState& s);
// With the search's services given (tests and still pictures).
Overlay overlay(QWidget* window, const state::AppState& s, window::SymbolSearchServices services);

}  // namespace vek::app::member_picker
