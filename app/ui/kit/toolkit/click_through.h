#pragma once
// A press on a layer that only closes it (a popover's click catcher) may reach the control
// under it too, as if the layer were not there: the gear of a second card opens that card's
// options while the first card's are open, where the catcher once ate the press and opened
// nothing. The layer's owner chooses which controls take it: a dismissing press must not
// delete or commit what lay under it.

#include <QPoint>
#include <QPointer>

class QWidget;

namespace vek::app::ui::toolkit {

class View;

// The widget under `at` (in the window's coordinates) with `layer` out of the way, or null.
QWidget* widget_under(QWidget* layer, QPoint at);

// The control under `at` (in the window's coordinates) with `layer` (the whole of what catches
// the press) out of the way, or null: what a press there would reach were the layer gone.
QPointer<View> control_under(QWidget* layer, QPoint at);

// Clicks what control_under found, once the layer closed; nothing when it is gone.
void click(const QPointer<View>& control);

}  // namespace vek::app::ui::toolkit
