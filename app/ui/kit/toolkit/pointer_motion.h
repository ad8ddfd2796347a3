#pragma once
// Hover that follows the pointer only when it moves. Qt sends Enter to a widget that comes
// under a resting pointer too (a list opening, a row rebuilt or scrolled there); taken as the
// pointer's choice, it lets the next key act on whatever happened to be under the pointer.
// Here an Enter counts once the pointer moves inside the widget: at once for the Enter the
// pointer's own motion brought, at the first motion after one that came without it.

#include <functional>

class QObject;
class QWidget;

namespace vek::app::ui::toolkit {

// Starts watching the pointer's motion for the whole application (once; later calls do
// nothing). Views call it when made, so the motion that brings the first Enter is seen.
void track_pointer_motion();

// Called from `w`'s Enter: runs `arrived` when the pointer moves inside `w`, unless `w` sees
// a Leave first (drop_pointer_hold) or is gone. One hold per `w` and `by` (who asks): an Enter
// again replaces it.
void hold_until_pointer_moves(QWidget* w, const QObject* by, std::function<void()> arrived);
// Called from `w`'s Leave: what its Enters held is dropped.
void drop_pointer_hold(QWidget* w);

// Runs `arrived` each time the pointer comes onto `w` by moving (the filter lives with `w`).
void on_pointer_arrival(QWidget* w, std::function<void()> arrived);

}  // namespace vek::app::ui::toolkit
