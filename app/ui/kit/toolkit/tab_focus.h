#pragma once
// A control reached by Tab. While it holds the keyboard focus it wears the focus ring
// (theme::focus_ring, a text field's focus border); Space or Enter click it. A pointer
// press gives it no focus, so the ring shows only for the keyboard.
//
// Tab walks a window's controls in reading order, not in the order they were built: a
// box's children go left to right in a row and top to bottom in a column, each child's
// controls before the next child's. A view that shows the pointing hand is a control too,
// though its page built it by hand. While an overlay that takes keys or presses shows (a
// dialog, a popover, an open list), Tab stays inside the topmost one; when the focused
// control is hidden, the focus is let go and the next Tab starts from the window.

#include <QPoint>
#include <Qt>
#include <cstdint>
#include <functional>
#include <vector>

#include "reactive/reactive.h"

class QKeyEvent;
class QWidget;

namespace vek::app::ui::toolkit {

class View;

// Which keys click a control reached by Tab: Space and Enter, or Space alone for a switch,
// which Enter never flips (Enter is the window's there: a dialog's default action).
enum class ClickKeys : uint8_t { SpaceAndEnter, SpaceOnly };
void take_tab_focus(View* view, ClickKeys keys = ClickKeys::SpaceAndEnter);
// Whether `key` is one that clicks `control` (Space or Enter on a control reached by Tab):
// the control takes it before the window's keys, even where the page's list binds it.
bool clicks_on_key(const QWidget* control, const QKeyEvent& key);

// A control's menu for the keys: the row-menu keys on `control`, or on a control inside it,
// call `open` with where the focused control stands (its lower left corner in window
// coordinates, kept inside what shows of it), so the menu a secondary press opens at the
// pointer opens at the item the keys are on. Replaces what it set before.
void set_key_menu(QWidget* control, std::function<void(QPoint)> open);
// The menu of `item`, or of the nearest box around it that has one, opened at `item`; false
// when none has one.
bool open_key_menu(const QWidget& item);
// The same for the control holding the keyboard focus in `window`.
bool open_focused_key_menu(const QWidget* window);
// Where a menu the keys open for `item` stands: its lower left corner in window coordinates,
// kept inside what shows of it.
QPoint key_menu_corner(const QWidget& item);

// Moves the keyboard focus of `from`'s window to the next (or previous) control in reading
// order, wrapping at the ends, and scrolls it into sight. False when no control is there.
bool move_tab_focus(QWidget* from, bool forward);

// Whether Tab reaches `w`: a control of the kit, or a view that shows the pointing hand.
bool reached_by_tab(const QWidget* w);

// The controls under `root` that Tab reaches, in reading order.
std::vector<QWidget*> controls_in_reading_order(QWidget* root);
// Gives one of them the focus as Tab does (a view the pointing hand marks takes Tab's part).
void focus_control(QWidget* control, Qt::FocusReason reason);

// Tab stops once in a group of controls (a table's rows, whose own keys move between them):
// at the member holding the focus, else at the group's first. `group` only names it.
void join_tab_group(QWidget* member, const void* group);
// A member of a group whose own keys are the arrows, as its members stand in the window
// (components::arrow_target): Left and Right give the focus to the member before or after it
// in reading order, Up and Down to the nearest on the line above or below; Escape lets the
// focus go from the group.
void walk_group_by_arrows(QWidget* member, const void* group);

// An entry that a control opens (a field shown by "+ URL"): each time `open` turns true the
// entry takes the keyboard focus once it shows, so what is typed next lands in it and not
// where the focus was. Lives with the current scope.
void focus_when_opened(QWidget* entry, reactive::Signal<bool> open);

// Tab reads the controls of `part` right after those of `anchor`, wherever `part` lies:
// what shows beside the anchor though it is built in another box.
void read_after(QWidget* part, QWidget* anchor);

}  // namespace vek::app::ui::toolkit
