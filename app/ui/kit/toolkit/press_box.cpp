/*
 * Offers a pointer press to a callback before View handles it, and maps event positions into
 * window coordinates.
 */
#include "app/ui/kit/toolkit/press_box.h"

#include <utility>

namespace vek::app::ui::toolkit {

PressBox::PressBox(Axis axis, std::function<bool(QWidget&, QMouseEvent*)> press)
    : View(axis), press_(std::move(press)) {}

void PressBox::mousePressEvent(QMouseEvent* event) {
  // Without a callback, or when it returns false, View gets the press.
  if (press_ && press_(*this, event)) {
    event->accept();
    return;
  }
  View::mousePressEvent(event);
}

app::Point window_point(const QWidget& w, const QMouseEvent& e) {
  const QPointF p = w.window()->mapFromGlobal(e.globalPosition());
  return {p.x(), p.y()};
}

}  // namespace vek::app::ui::toolkit
