#pragma once
// Where the keyboard focus goes around the window's overlays. The topmost shown overlay that
// takes keys or presses (a dialog, sheet, card, popover, open list or menu) holds the focus of
// its window: as it opens, however it was opened, the focus goes to its first text field, else
// to its default control, else to its first control, else to the overlay itself; should the
// focus leave it or its control go away, it comes back there; as it closes, the focus goes back
// where it was before the overlay opened. An overlay the pointer passes through (a palette in
// its closing motion) holds nothing.

#include <QWidget>
#include <functional>
#include <optional>

namespace vek::app::ui::toolkit {

// The overlay that holds the focus of the top-level `window`; null when none shows.
QWidget* focus_holding_overlay(const QWidget* window);
// How high that overlay stacks; none when none shows.
std::optional<int> focus_holding_overlay_z(const QWidget* window);

// Gives `overlay` the focus as its opening does; what has it now.
QWidget* focus_into(QWidget* overlay);

// The control an overlay's opening focuses when it holds no text field (a dialog's primary
// button).
void mark_default_control(QWidget* control);

// Where the focus goes as an overlay opened from `control` closes, in place of `control`:
// `where` answers then (null: `control` itself). A step that goes on elsewhere once the
// overlay did its work (an account added from the first-run screen goes on at Continue).
void focus_back_to(QWidget* control, std::function<QWidget*()> where);

// Told by an overlay host that what holds the focus may have changed; `shown` is an overlay
// about to show (the focus it leaves is where its closing gives it back).
void overlays_changed(QWidget* host_widget, QWidget* shown);

}  // namespace vek::app::ui::toolkit
