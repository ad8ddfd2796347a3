#pragma once
// Reads again and again only while a widget is shown: a page built ahead or left behind
// wakes nobody. The watch and its timer live as long as the widget.

#include <QTimer>
#include <QWidget>
#include <functional>

namespace vek::app::ui::toolkit {

// Runs `read` every `interval_ms` while `widget` is shown, and once each time it is shown
// again, so what it reads is current the moment a person looks. Hidden (itself, or a box
// or the window around it), the timer stops.
QTimer* poll_while_shown(QWidget* widget, int interval_ms, std::function<void()> read);

}  // namespace vek::app::ui::toolkit
