#pragma once
// Calls back once when a widget first comes into the part of the scroll area around it that
// shows, for content built only when a person can see it. The watch lives as long as the
// widget, or until it has called back.

#include <QWidget>
#include <functional>

namespace vek::app::ui::toolkit {

// `once` runs the first time `widget` is shown with part of it within `margin` px of the
// visible part of the nearest scroll area around it, and `screens` times that part's height
// above and below it (without a scroll area, when it is shown). It looks again whenever the
// widget or a box around it moves or resizes, and on each scroll.
void when_in_view(QWidget* widget, std::function<void()> once, int margin = 0, int screens = 0);

// Whether part of `widget` is shown within `margin` px, and `screens` heights above and
// below, of the visible part of the nearest scroll area around it (without one: whether it
// is shown).
bool in_view(const QWidget* widget, int margin = 0, int screens = 0);

}  // namespace vek::app::ui::toolkit
