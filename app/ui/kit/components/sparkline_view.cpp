/*
 * Paints number series as lines scaled to the widget. The constructor ties the signal to repaints,
 * paintEvent reads the value afresh, and the point geometry comes from functions of the logic
 * layer given the current width and height. Both views share the path, pen, repaint and resize
 * helpers; the stored size serves only to decide whether a resize needs an update.
 */
#include "app/ui/kit/components/sparkline_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::components {
namespace {

namespace lc = app::components;

QPainterPath open_path(const std::vector<Point>& points) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points.front().x, points.front().y);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x, points[i].y);
  return path;
}

QPen round_pen(core::theme::Color colour, double width) {
  QPen pen(toolkit::to_qcolor(colour));
  pen.setWidthF(width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Repaints the widget whenever the signal it paints changes.
template <class T>
void repaint_on_change(QWidget* widget, reactive::Signal<T> data) {
  QPointer<QWidget> guard(widget);
  toolkit::scope_of(widget).run([&] {
    reactive::create_effect([guard, data] {
      // Subscribes without using the value; paintEvent reads it untracked, so this is the link
      // that brings a repaint.
      data.track();
      if (guard) guard->update();
    });
  });
}

// Takes the laid-out size; true when it moved by more than half a pixel.
bool take_size(QSizeF& stored, const QSize& next) {
  if (!lc::spark_size_changed(stored.width(), stored.height(), next.width(), next.height())) return false;
  // Stored only when accepted, so the next comparison is with the last accepted size. A default
  // QSizeF is -1 by -1, so the first layout size, even 0 by 0, differs from it.
  stored = QSizeF(next);
  return true;
}

}  // namespace

SparklineView::SparklineView(reactive::Signal<lc::SparklineData> data, QWidget* parent)
    : QWidget(parent), data_(data) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  repaint_on_change(this, data_);
}

void SparklineView::resizeEvent(QResizeEvent* event) {
  if (take_size(size_, event->size())) update();
}

void SparklineView::paintEvent(QPaintEvent*) {
  const lc::SparklineData d = data_.get_untracked();
  const double w = width(), h = height();
  if (!d.points || !lc::sparkline_drawable(d.points->size(), w, h)) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(round_pen(d.color, lc::kSparkLineWidth));
  p.setBrush(Qt::NoBrush);
  p.drawPath(open_path(lc::sparkline_points(*d.points, w, h)));
}

AreaSparklineView::AreaSparklineView(reactive::Signal<lc::AreaSparklineData> data, QWidget* parent)
    : QWidget(parent), data_(data) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  repaint_on_change(this, data_);
}

void AreaSparklineView::resizeEvent(QResizeEvent* event) {
  if (take_size(size_, event->size())) update();
}

void AreaSparklineView::paintEvent(QPaintEvent*) {
  const lc::AreaSparklineData d = data_.get_untracked();
  const double w = width(), h = height();
  if (!d.points || !lc::sparkline_drawable(d.points->size(), w, h)) return;
  const auto line = lc::area_line_points(*d.points, w, h);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);

  QPainterPath fill;
  // front() here and back() below have no check of their own: they rely on the sparkline_drawable
  // return above.
  const auto polygon = lc::area_fill_polygon(line, h);
  fill.moveTo(polygon.front().x, polygon.front().y);
  for (size_t i = 1; i < polygon.size(); ++i) fill.lineTo(polygon[i].x, polygon[i].y);
  fill.closeSubpath();
  // Spans the widget's height, not the polygon's: with h = 40, a peak at y = 10 starts a quarter
  // of the way from `fill_top` to `fill_bottom`.
  QLinearGradient gradient(0, 0, 0, h);
  gradient.setColorAt(0.0, toolkit::to_qcolor(d.fill_top));
  gradient.setColorAt(1.0, toolkit::to_qcolor(d.fill_bottom));
  gradient.setSpread(QGradient::PadSpread);
  p.fillPath(fill, gradient);

  p.setPen(round_pen(d.line, lc::kAreaLineWidth));
  p.setBrush(Qt::NoBrush);
  p.drawPath(open_path(line));

  // Drawn last to lie over the line's end; without a pen no outline widens the dot beyond
  // kAreaDotRadius.
  p.setPen(Qt::NoPen);
  p.setBrush(toolkit::to_qcolor(d.line));
  p.drawEllipse(QPointF(line.back().x, line.back().y), lc::kAreaDotRadius, lc::kAreaDotRadius);
}

}  // namespace vek::app::ui::components
