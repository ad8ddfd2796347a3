#pragma once
// The stock Qt surfaces the window cannot draw itself (the menu bar and its menus, alerts,
// the file dialog)
// in the theme's colours, so no light surface shows in a dark theme. Scroll bars take the
// root style record's bars where each scroll area is made (toolkit/scroll_area.h).

#include <QPalette>
#include <QString>

#include "core/theme/theme.h"

class QMainWindow;

namespace vek::app::ui::theme {

// The theme's surfaces and texts as a Qt palette.
QPalette native_palette(const core::theme::Theme& theme);
// Style sheets of the menu bar with its menus, and of an alert.
QString menu_style_sheet(const core::theme::Theme& theme);
QString alert_style_sheet(const core::theme::Theme& theme);
// The toolkit's file dialog (save, open, folder): its fields, lists and buttons.
QString file_dialog_style_sheet(const core::theme::Theme& theme);

// Gives the application the theme's palette, and remembers the theme for alerts.
void apply_native_look(const core::theme::Theme& theme);
// The theme last applied: what an alert is drawn in (the built-in default before any).
const core::theme::Theme& native_theme();
// Keeps the palette and the window's menu bar following the active theme while the current
// reactive scope lives.
void follow_native_look(QMainWindow& window);

}  // namespace vek::app::ui::theme
