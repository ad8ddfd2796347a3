#pragma once
// The tag picker over the window: built once, shown while the window's tag picker target
// names a security. The header names it, the field filters the tags, the list is rebuilt
// whole from its state (and the theme); Enter or a click toggles a tag or creates one,
// Escape or a click beside the card closes it.

#include <QWidget>

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::tags {

ui::toolkit::View* tag_picker(QWidget* window, const state::AppState& s);

}  // namespace vek::app::ui::tags
