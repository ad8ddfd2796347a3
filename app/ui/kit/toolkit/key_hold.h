#pragma once
// Keys typed while a view is replaced by its successor. A widget takes the focus only once
// shown, a turn or two after it is built; a key arriving in between finds no focused widget
// in the window and is lost. Held instead, the keys reach the successor in the order typed.

class QWidget;

namespace vek::app::ui::toolkit {

// From now until a widget of `successor` takes the focus (or it is gone, a press lands in
// the window, or five seconds have passed), the key presses and releases aimed at `window`
// wait; then each goes, in order, to whatever has the focus. Shortcuts (the menus',
// Control-Q) act as before: they come first.
void hold_keys_for(QWidget* successor, QWidget* window);

}  // namespace vek::app::ui::toolkit
