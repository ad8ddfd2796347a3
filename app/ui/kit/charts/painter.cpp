#include "app/ui/kit/charts/painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::charts {

namespace {
using app::charts::Clip;
using app::charts::Color;
using app::charts::CornerRadii;
using app::charts::Dot;
using app::charts::DrawText;
using app::charts::FillPolygon;
using app::charts::FillRect;
using app::charts::FillRoundedRect;
using app::charts::StrokeLine;
using app::charts::StrokePath;
using app::charts::StrokeRoundedRect;

// Points per stroked piece of a long line (see StrokePath below).
constexpr size_t kStrokePiece = 128;

// A rectangle with each corner rounded by its own radius.
QPainterPath rounded(const Rect& r, const CornerRadii& c) {
  const double limit = std::min(r.width(), r.height()) / 2;
  auto clamp = [&](double v) { return std::clamp(v, 0.0, std::max(limit, 0.0)); };
  const double tl = clamp(c.top_left), tr = clamp(c.top_right), br = clamp(c.bottom_right),
               bl = clamp(c.bottom_left);
  QPainterPath path;
  path.moveTo(r.x0 + tl, r.y0);
  path.lineTo(r.x1 - tr, r.y0);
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

// QPainter has no blur: a box with a soft edge is drawn once into a picture, kept by size,
// corner, blur and colour (the few kinds of event ticks and handles a chart draws). The
// picture holds the colour everywhere and only its alpha is blurred, so the edge fades
// without darkening. UI thread only.
const QImage& soft_box(QSize size, double radius, double blur, const QColor& colour) {
  struct Kept {
    QSize size;
    double radius;
    double blur;
    QRgb colour;
    QImage image;
  };
  static std::vector<Kept> kept;
  for (const Kept& k : kept) {
    if (k.size == size && k.radius == radius && k.blur == blur && k.colour == colour.rgba()) return k.image;
  }
  const int pad = static_cast<int>(std::ceil(blur));
  QImage image(size + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32);
  QColor clear = colour;
  clear.setAlpha(0);
  image.fill(clear);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), radius, radius);
  }
  // One box pass on the alpha: a soft edge about a pixel wide.
  const int w = image.width(), h = image.height();
  std::vector<int> alpha(static_cast<size_t>(w) * h), tmp(alpha.size());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = qAlpha(line[x]);
  }
  auto at = [&](const std::vector<int>& v, int x, int y) {
    return v[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      tmp[static_cast<size_t>(y) * w + x] = (at(alpha, x - 1, y) + at(alpha, x, y) + at(alpha, x + 1, y)) / 3;
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int a = (at(tmp, x, y - 1) + at(tmp, x, y) + at(tmp, x, y + 1)) / 3;
      line[x] = qRgba(colour.red(), colour.green(), colour.blue(), a);
    }
  }
  constexpr size_t kKept = 64;
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back({size, radius, blur, colour.rgba(), std::move(image)});
  return kept.back().image;
}

void draw(QPainter& p, const FillRect& o) {
  p.fillRect(QRectF(o.rect.x0, o.rect.y0, o.rect.width(), o.rect.height()), qcolor(o.color));
}

void draw(QPainter& p, const FillRoundedRect& o) {
  if (o.blur > 0) {
    const QSize size(static_cast<int>(std::lround(o.rect.width())),
                     static_cast<int>(std::lround(o.rect.height())));
    if (size.width() <= 0 || size.height() <= 0) return;
    const double pad = std::ceil(o.blur);
    p.drawImage(QPointF(o.rect.x0 - pad, o.rect.y0 - pad),
                soft_box(size, o.radii.top_left, o.blur, qcolor(o.color)));
    return;
  }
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
  p.drawPath(rounded(inset, app::charts::uniform_radii(std::max(o.radius - 0.5, 0.0))));
}

void draw(QPainter& p, const StrokeLine& o) {
  QPen pen(qcolor(o.color));
  pen.setWidthF(o.width);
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
  if (!o.dash.empty() && o.width > 0) {
    // Qt counts dash lengths in pen widths.
    QVector<qreal> pattern;
    for (double d : o.dash) pattern << std::max(d, 0.01) / o.width;
    if (pattern.size() % 2 == 1) pattern << pattern.back();
    pen.setDashPattern(pattern);
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The cost of Qt's antialiased stroke grows faster than the line's length: measured, a
  // 2,500-point line costs several times what the same line costs in pieces. A solid open
  // line is stroked in pieces, each beginning with the last segment of the one before so
  // the join between them is drawn; a dash pattern would restart at every piece, so dashed
  // and closed lines are stroked whole.
  if (!o.closed && o.dash.empty() && o.points.size() > kStrokePiece + 1) {
    QPolygonF piece;
    piece.reserve(static_cast<qsizetype>(kStrokePiece + 2));
    for (size_t start = 0; start + 1 < o.points.size(); start += kStrokePiece) {
      const size_t end = std::min(o.points.size(), start + kStrokePiece + 1);
      piece.clear();
      for (size_t i = start == 0 ? 0 : start - 1; i < end; ++i)
        piece << QPointF(o.points[i].x, o.points[i].y);
      p.drawPolyline(piece);
    }
    return;
  }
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
  p.setPen(qcolor(visibility::painted_color(o.text, o.color)));
  const QFontMetricsF fm(font);
  p.drawText(QPointF(o.top_left.x, o.top_left.y + fm.ascent()), QString::fromStdString(o.text));
}

void draw(QPainter& p, const Clip& o) {
  if (!o.rect) {
    p.setClipping(false);
    return;
  }
  p.setClipRect(QRectF(o.rect->x0, o.rect->y0, o.rect->width(), o.rect->height()));
}
}  // namespace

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
    if (!app::charts::is_finite(op)) continue;
    std::visit([&](const auto& o) { draw(painter, o); }, op);
  }
  painter.restore();
}

}  // namespace vek::app::ui::charts
