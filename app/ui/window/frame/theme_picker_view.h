#pragma once
// The theme picker's layer over the window: a dimmed backdrop with the panel (title, filter
// field, themes grouped by kind, footer), shown while the picker is open. What it does lives
// in app/logic/window/frame/theme_picker.h; this only draws it and passes keys, pointer and size on.

#include <QWidget>

#include "app/logic/window/frame/theme_picker.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::theme {

// Adds the layer to `window`'s overlays at the picker's z order; built once, in the
// window's scope.
toolkit::View* install_theme_picker(QWidget* window, const app::theme::ThemePicker& picker);

}  // namespace vek::app::ui::theme
