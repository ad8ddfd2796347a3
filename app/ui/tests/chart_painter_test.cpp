// The scene painter against Qt's own stroke of the same line: a long solid line, stroked in
// pieces for speed, covers the same pixels as one polyline but for the antialiasing at the
// few points where two pieces meet.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/logic/kit/charts/scene.h"
#include "app/ui/kit/charts/painter.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::charts {
namespace {

namespace ac = app::charts;

// A jagged walk over 700 px: 2,500 points, as a long daily series draws.
std::vector<ac::Point> walk() {
  std::vector<ac::Point> out;
  double y = 200;
  uint32_t seed = 7;
  for (int i = 0; i < 2500; ++i) {
    seed = seed * 1103515245u + 12345u;
    y = std::clamp(y + static_cast<double>(static_cast<int>((seed >> 16) % 9) - 4), 20.0, 380.0);
    out.push_back({10 + i * 0.28, y});
  }
  return out;
}

QImage blank() {
  QImage image(720, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  return image;
}

QImage painted(const ac::StrokePath& path) {
  QImage image = blank();
  QPainter painter(&image);
  paint_scene(painter, ac::Scene{path});
  return image;
}

// Qt's one stroke of the whole polyline, with the pen the painter uses.
QImage reference(const ac::StrokePath& path) {
  QImage image = blank();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(QColor(path.color.r, path.color.g, path.color.b, path.color.a));
  pen.setWidthF(path.width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(4.0);
  painter.setPen(pen);
  QPolygonF poly;
  for (const ac::Point& p : path.points) poly << QPointF(p.x, p.y);
  painter.drawPolyline(poly);
  return image;
}

struct Difference {
  int pixels = 0;  // that differ at all
  int largest = 0;
};

Difference compare(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int apart = std::max(
          {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      if (apart > 0) ++d.pixels;
      d.largest = std::max(d.largest, apart);
    }
  }
  return d;
}

int lit(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qRed(image.pixel(x, y)) > 0 ? 1 : 0;
  return n;
}

TEST(ChartPainter, ALongSolidLineInPiecesCoversWhatOneStrokeCovers) {
  test_support::ensure_offscreen_application("vek-chart-painter-test");
  const ac::StrokePath line{walk(), ac::Color{230, 120, 110, 255}, 1.8, {}};
  const QImage mine = painted(line);
  const QImage theirs = reference(line);
  const Difference d = compare(mine, theirs);
  // Only the segments two pieces share differ, and only in their antialiased edge: a join
  // left out between pieces (a missing miter) or a segment dropped would differ by far more.
  EXPECT_LT(d.largest, 100);
  EXPECT_LT(d.pixels, lit(theirs) / 50);
}

TEST(ChartPainter, DashedLinesAreStrokedWhole) {
  test_support::ensure_offscreen_application("vek-chart-painter-test");
  ac::StrokePath dashed{walk(), ac::Color{110, 150, 230, 255}, 1.2, {3, 2}};
  const QImage mine = painted(dashed);
  QImage theirs = blank();
  {
    QPainter painter(&theirs);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(110, 150, 230));
    pen.setWidthF(1.2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(4.0);
    pen.setDashPattern({3 / 1.2, 2 / 1.2});
    painter.setPen(pen);
    QPolygonF poly;
    for (const ac::Point& p : dashed.points) poly << QPointF(p.x, p.y);
    painter.drawPolyline(poly);
  }
  EXPECT_EQ(compare(mine, theirs).pixels, 0) << "the dash pattern runs on unbroken";
}

}  // namespace
}  // namespace vek::app::ui::charts
