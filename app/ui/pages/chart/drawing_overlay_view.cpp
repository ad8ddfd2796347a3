/*
 * Lays a transparent-to-clicks or pointer-taking widget over a chart and turns Qt's mouse and key
 * events into calls on the drawing_overlay logic. That logic changes signals; an effect watches
 * the ones that are painted and refreshes the widget, which then builds its scene from them. Moves
 * and leaves are also sent on to the widget below.
 */
#include "app/ui/pages/chart/drawing_overlay_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::chart {

namespace dov = app::drawing_overlay;

DrawingOverlay::DrawingOverlay(dov::Overlay overlay, QWidget* below, reactive::Signal<bool> takes_pointer)
    : o_(std::move(overlay)), below_(below) {
  setObjectName(QStringLiteral("pane-drawings"));
  setFocusPolicy(Qt::ClickFocus);
  // The effects hold a guarded pointer, so a run after the widget is destroyed does nothing.
  QPointer<DrawingOverlay> guard(this);
  toolkit::scope_of(this).run([&] {
    // These reads must cover what build_scene paints: it reads the same three signals untracked,
    // so one missing here would not cause a repaint.
    reactive::create_effect([guard, s = o_.s, t = o_.transform] {
      (void)s.note_range_band.try_get();
      (void)s.marquee.try_get();
      (void)t.try_get();
      if (guard) guard->refresh();
    });
    // A drawing tool's clicks go to the chart below.
    reactive::create_effect([guard, takes_pointer] {
      // A signal with no value counts as false, so the mouse goes through to the chart.
      const bool takes = takes_pointer.try_get().value_or(false);
      if (guard) guard->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    });
  });
}

app::charts::Scene DrawingOverlay::build_scene(const app::charts::ChartLook& look,
                                               const app::charts::MeasureText&) {
  return reactive::untrack([&] {
    // try_get wraps a value that is itself optional; value_or flattens the two, so a missing
    // signal and an empty one both paint nothing of their kind.
    return dov::paint(o_.s.note_range_band.try_get().value_or(std::nullopt),
                      o_.s.marquee.try_get().value_or(std::nullopt),
                      o_.transform.try_get().value_or(std::nullopt), look);
  });
}

dov::PointerEvent DrawingOverlay::pointer(const QMouseEvent* event) const {
  dov::PointerEvent e;
  e.x = event->position().x();
  e.y = event->position().y();
  const Qt::MouseButton b = event->button();
  // Left is 0, right is 1 and anything else is 2. A move event carries NoButton, so it arrives as
  // 2 even during a drag.
  e.button = b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 1 : 2;
  e.shift = event->modifiers().testFlag(Qt::ShiftModifier);
  e.alt = event->modifiers().testFlag(Qt::AltModifier);
  // x and y stay local to the overlay. With the overlay at (200, 80) in the window, a pointer at
  // (10, 5) gives x 10, y 5 and origin (200, 80).
  const QPoint origin = window() ? mapTo(window(), QPoint(0, 0)) : QPoint(0, 0);
  e.origin = {static_cast<double>(origin.x()), static_cast<double>(origin.y())};
  return e;
}

// The chart below keeps its own hover (pin details, the crosshair's rows) from the moves.
void DrawingOverlay::pass_on(QMouseEvent* event) {
  if (!below_) return;
  const QPointF at = below_->mapFromGlobal(mapToGlobal(event->position()));
  // Sent with no buttons, so the chart sees a plain hover even while a drag is under way here.
  // sendEvent returns after delivery, so a copy on the stack is enough.
  QMouseEvent copy(QEvent::MouseMove, at, event->globalPosition(), Qt::NoButton, Qt::NoButton,
                   event->modifiers());
  QApplication::sendEvent(below_, &copy);
}

void DrawingOverlay::mousePressEvent(QMouseEvent* event) {
  const dov::PointerEvent e = pointer(event);
  if (e.alt) setFocus(Qt::MouseFocusReason);  // Escape reaches the gesture
  if (reactive::untrack([&] { return dov::press(o_, e); }) == dov::EventFlow::Stop) {
    event->accept();
    return;
  }
  event->ignore();  // the pane's frame: its menu, its selection
}

void DrawingOverlay::mouseMoveEvent(QMouseEvent* event) {
  reactive::untrack([&] { (void)dov::move(o_, pointer(event)); });
  pass_on(event);
  event->accept();
}

void DrawingOverlay::mouseReleaseEvent(QMouseEvent* event) {
  reactive::untrack([&] { (void)dov::release(o_, pointer(event)); });
  event->accept();
}

void DrawingOverlay::leaveEvent(QEvent* event) {
  reactive::untrack([&] { (void)dov::leave(o_); });
  if (below_) {
    // The chart got its moves from pass_on, so it has to be told of the leave the same way or its
    // hover would remain.
    QEvent copy(QEvent::Leave);
    QApplication::sendEvent(below_, &copy);
  }
  charts::ChartWidget::leaveEvent(event);
}

void DrawingOverlay::keyPressEvent(QKeyEvent* event) {
  // Escape is used up only when the logic had something to stop; otherwise it goes to the base
  // class like other keys.
  if (event->key() == Qt::Key_Escape &&
      reactive::untrack([&] { return dov::escape(o_); }) == dov::EventFlow::Stop) {
    event->accept();
    return;
  }
  charts::ChartWidget::keyPressEvent(event);
}

}  // namespace vek::app::ui::chart
