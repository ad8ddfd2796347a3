/*
 * Keeps one strip state that the constructor, resizing, painting and pointer handlers share, and
 * leaves the brushing itself to the app::brush functions. A change of the data signal schedules a
 * repaint, and so does a press or release that its app::brush function answers with true.
 */
#include "app/ui/window/charts/brush_view.h"

#include <QMouseEvent>
#include <QPointer>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::chart {

BrushStripView::BrushStripView(reactive::Signal<app::brush::SharedBrushData> data,
                               reactive::Signal<core::TimeRange> range, QWidget* parent)
    : ChartWidget(parent) {
  strip_.data = data;
  strip_.range = range;
  // The guard turns null once the widget is destroyed, so a late run of the effect touches
  // nothing.
  QPointer<BrushStripView> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard, data] {
      // Subscribes without using the value here: painting works from the signals held in strip_.
      data.track();
      if (guard) guard->update();
    });
  });
}

app::charts::Scene BrushStripView::build_scene(const app::charts::ChartLook& look,
                                               const app::charts::MeasureText& measure) {
  return app::brush::paint(strip_, look, measure);
}

bool BrushStripView::on_pointer_move(app::charts::Point p) {
  hover_ = p;
  return app::brush::move(strip_, p.x, p.y);
}

bool BrushStripView::on_pointer_leave() {
  hover_.reset();
  return app::brush::leave(strip_);
}

void BrushStripView::on_resize(double width, double height) {
  strip_.width = width;
  strip_.height = height;
}

void BrushStripView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // An ignored press goes on to the parent widget.
    event->ignore();
    return;
  }
  if (app::brush::press(strip_, event->position().x())) update();
}

void BrushStripView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (app::brush::release(strip_, event->position().x(), event->position().y())) update();
}

}  // namespace vek::app::ui::chart
