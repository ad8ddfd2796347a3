#include "app/ui/kit/charts/chart_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/charts/painter.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::charts {

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  QPointer<ChartWidget> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard] {
      app::charts::track_theme();
      (void)visibility::amounts_hidden();
      if (guard) guard->refresh();
    });
  });
}

void ChartWidget::pin_pointer(std::optional<QPointF> position) {
  pinned_ = position;
  const bool changed = position ? on_pointer_move({position->x(), position->y()}) : on_pointer_leave();
  if (changed) {
    refresh();
  } else {
    update();
  }
}

void ChartWidget::cache_paint(bool on) {
  cache_ = on;
  picture_ = QPixmap();
  refresh();
}

void ChartWidget::keep_stale() { stale_ = true; }

void ChartWidget::refresh() {
  stale_ = true;
  update();
}

app::charts::Scene ChartWidget::current_scene() {
  on_resize(width(), height());
  if (pinned_) on_pointer_move({pinned_->x(), pinned_->y()});
  return reactive::untrack([&] { return build_scene(app::charts::current_look(), qt_measure()); });
}

bool ChartWidget::on_pointer_move(app::charts::Point p) {
  hover_ = p;
  return true;
}

bool ChartWidget::on_pointer_leave() {
  hover_.reset();
  return true;
}

void ChartWidget::paintEvent(QPaintEvent*) {
  if (!cache_) {
    QPainter painter(this);
    paint_scene(painter, current_scene());
    return;
  }
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (stale_ || picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
    picture_ = QPixmap(pixels);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    stale_ = false;  // before the build, which may find that a motion still moves
    QPainter painter(&picture_);
    paint_scene(painter, current_scene());
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!pinned_ && on_pointer_move({event->position().x(), event->position().y()})) refresh();
  event->ignore();
}

void ChartWidget::leaveEvent(QEvent* event) {
  if (!pinned_ && on_pointer_leave()) refresh();
  QWidget::leaveEvent(event);
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
  on_resize(event->size().width(), event->size().height());
  refresh();
  QWidget::resizeEvent(event);
}

}  // namespace vek::app::ui::charts
