#pragma once
// What a step in a shared start may leave over the window for the next: its overlays open,
// the window inactive, the keyboard's focus elsewhere. Put back, the next step meets the
// window as a fresh start shows it, but for the page.

#include <QPointer>

#include "app/tests/vek_harness.h"

class QWidget;

namespace vek::app::testing {

// Closes the menus, popups and dialogs (windows of their own), the drawers, the palettes,
// the pickers and the account and tracking dialogs.
void close_overlays(Running& app);

// Closes each shown toast by its close control: a toast stays its whole display time, and a
// notice above the page keeps the page below where a later step expects it.
void close_toasts(Running& app);

// Whether the window is active and which widget has the keyboard's focus: a closed popup or
// dialog leaves the window inactive, or the focus in a field that later keys would type into,
// and a field shows its caret only in the active window.
struct WindowFocus {
  bool active = false;
  QPointer<QWidget> widget;
};
WindowFocus focus_of(Running& app);
// The window active again if it was, and the focus back (on nothing if its widget is gone or
// hidden).
void give_back(Running& app, const WindowFocus& focus);

}  // namespace vek::app::testing
