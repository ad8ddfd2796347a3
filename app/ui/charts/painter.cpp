/*
 * Paints a chart scene, a sequence of drawing operations, with QPainter. paint_scene goes through
 * the operations in order, and std::visit picks the draw overload for each one's type, so later
 * operations cover earlier ones. Each overload sets the pen, brush or font it depends on, because
 * the painter keeps whatever the previous one left. A clip is meant to last: it holds until the
 * next Clip. chart_font serves both measuring and drawing, so text is painted with the metrics it
 * was measured with.
 */
#include "app/ui/charts/painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

#include "app/ui/toolkit/view.h"

namespace vek::app::ui::charts {

namespace {
namespace painter_detail {

using namespace app::charts;

// A rectangle with each corner rounded by its own radius.
QPainterPath rounded(const Rect& r, const CornerRadii& c) {
  // No radius may exceed half the shorter side, or neighbouring arcs would overlap: a 100 by 20
  // rectangle asked for 15 gets 10.
  const double limit = std::min(r.width(), r.height()) / 2;
  // The inner max keeps the upper bound from going below zero, which std::clamp does not allow; a
  // rectangle under one pixel wide gets a negative width once it is inset for a stroke.
  auto clamp = [&](double v) { return std::clamp(v, 0.0, std::max(limit, 0.0)); };
  const double tl = clamp(c.top_left), tr = clamp(c.top_right), br = clamp(c.bottom_right),
               bl = clamp(c.bottom_left);
  QPainterPath path;
  path.moveTo(r.x0 + tl, r.y0);
  path.lineTo(r.x1 - tr, r.y0);
  // Qt counts arc angles counter-clockwise from three o'clock, so starting at 90 and sweeping -90
  // runs clockwise from the top to the right side. With a zero radius the straight lines already
  // meet in a square corner.
  if (tr > 0) path.arcTo(QRectF(r.x1 - 2 * tr, r.y0, 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.x1, r.y1 - br);
  if (br > 0) path.arcTo(QRectF(r.x1 - 2 * br, r.y1 - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.x0 + bl, r.y1);
  if (bl > 0) path.arcTo(QRectF(r.x0, r.y1 - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.x0, r.y0 + tl);
  if (tl > 0) path.arcTo(QRectF(r.x0, r.y0, 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

QColor qcolor(Color c) { return toolkit::to_qcolor(c); }

void draw(QPainter& p, const FillRect& o) {
  p.fillRect(QRectF(o.rect.x0, o.rect.y0, o.rect.width(), o.rect.height()), qcolor(o.color));
}

void draw(QPainter& p, const FillRoundedRect& o) {
  p.setPen(Qt::NoPen);
  p.setBrush(qcolor(o.color));
  p.drawPath(rounded(o.rect, o.radii));
}

void draw(QPainter& p, const StrokeRoundedRect& o) {
  QPen pen(qcolor(o.color));
  pen.setWidthF(o.width);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The stroke runs along the middle of the edge pixels.
  const Rect inset{o.rect.x0 + 0.5, o.rect.y0 + 0.5, o.rect.x1 - 0.5, o.rect.y1 - 0.5};
  // Moving the edge in by half a pixel shortens the radius by the same amount, so a radius of 6
  // becomes 5.5 and the curve keeps its centre.
  p.drawPath(rounded(inset, uniform_radii(std::max(o.radius - 0.5, 0.0))));
}

void draw(QPainter& p, const StrokeLine& o) {
  QPen pen(qcolor(o.color));
  pen.setWidthF(o.width);
  // Flat caps end the line exactly at its points; Qt's default square cap would add half the pen
  // width at each end.
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.drawLine(QPointF(o.from.x, o.from.y), QPointF(o.to.x, o.to.y));
}

void draw(QPainter& p, const FillPolygon& o) {
  QPolygonF poly;
  for (const Point& pt : o.points) poly << QPointF(pt.x, pt.y);
  p.setPen(Qt::NoPen);
  p.setBrush(qcolor(o.color));
  p.drawPolygon(poly);
}

void draw(QPainter& p, const StrokePath& o) {
  if (o.points.size() < 2) return;
  QPen pen(qcolor(o.color));
  pen.setWidthF(o.width);
  pen.setCapStyle(o.round ? Qt::RoundCap : Qt::FlatCap);
  pen.setJoinStyle(o.round ? Qt::RoundJoin : Qt::MiterJoin);
  pen.setMiterLimit(4.0);
  // The width is a divisor below, so a zero-width pen stays solid.
  if (!o.dash.empty() && o.width > 0) {
    // Qt counts dash lengths in pen widths.
    QVector<qreal> pattern;
    // With a width of 2, dashes of 6 and 4 become 3 and 2. The 0.01 floor keeps every entry
    // positive.
    for (double d : o.dash) pattern << std::max(d, 0.01) / o.width;
    // Qt needs dash and gap in pairs, so an odd list repeats its last entry: 6, 2, 3 becomes 6, 2,
    // 3, 3.
    if (pattern.size() % 2 == 1) pattern << pattern.back();
    pen.setDashPattern(pattern);
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(o.points.size()));
  for (const Point& pt : o.points) poly << QPointF(pt.x, pt.y);
  if (o.closed) {
    p.drawPolygon(poly);
  } else {
    p.drawPolyline(poly);
  }
}

void draw(QPainter& p, const Dot& o) {
  QPen pen(qcolor(o.stroke));
  pen.setWidthF(o.stroke_width);
  p.setPen(pen);
  p.setBrush(qcolor(o.fill));
  p.drawEllipse(QPointF(o.center.x, o.center.y), o.radius, o.radius);
}

void draw(QPainter& p, const DrawText& o) {
  const QFont font = chart_font(o.style);
  p.setFont(font);
  p.setPen(qcolor(o.color));
  const QFontMetricsF fm(font);
  // drawText takes the baseline, not the top: a top of 10 with an ascent of 12 draws at 22.
  p.drawText(QPointF(o.top_left.x, o.top_left.y + fm.ascent()), QString::fromStdString(o.text));
}

void draw(QPainter& p, const Clip& o) {
  if (!o.rect) {
    p.setClipping(false);
    return;
  }
  // This replaces the clip in force rather than narrowing it, so clips do not nest.
  p.setClipRect(QRectF(o.rect->x0, o.rect->y0, o.rect->width(), o.rect->height()));
}

}  // namespace painter_detail
}  // namespace

// A style size of 16 gives 12 points. Sizes below 1 count as 1, since Qt refuses a point size of
// zero or less.
QFont chart_font(const app::charts::TextStyle& style) {
  QFont font;
  font.setFamilies({QString::fromStdString(style.family)});
  // Point size at the 96 dpi logical resolution, so fractional pixel sizes survive.
  font.setPointSizeF(std::max(style.size, 1.0) * 72.0 / 96.0);
  font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(style.weight, 1, 1000)));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

app::charts::MeasureText qt_measure() {
  return [](std::string_view text, const app::charts::TextStyle& style) {
    const QFontMetricsF fm(chart_font(style));
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return app::charts::TextSize{fm.horizontalAdvance(s), fm.height()};
  };
}

void paint_scene(QPainter& painter, const app::charts::Scene& scene) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const auto& op : scene) {
    // An operation with a non-finite value is dropped on its own; the rest of the scene is still
    // drawn.
    if (!app::charts::is_finite(op)) continue;
    std::visit([&](const auto& o) { painter_detail::draw(painter, o); }, op);
  }
  painter.restore();
}

}  // namespace vek::app::ui::charts
