/*
 * Paints pictures over a view's own drawing: SVG text is coloured, rasterised and kept between
 * paints, while a still image is scaled afresh at each paint.
 */
#include "app/ui/kit/toolkit/svg_icon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vek::app::ui::toolkit {

QImage render_svg(const QByteArray& document, QSize size, const QColor& colour) {
  QByteArray doc = document;
  // The hex name carries no alpha, so the painter's opacity applies it instead: half-transparent
  // red becomes #ff0000 drawn at about 0.5.
  const QColor opaque(colour.red(), colour.green(), colour.blue());
  doc.replace("currentColor", opaque.name(QColor::HexRgb).toLatin1());
  QSvgRenderer renderer(doc);
  if (!renderer.isValid() || size.isEmpty()) return {};
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(colour.alphaF());
  renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  return img;
}

SvgIcon::SvgIcon(QByteArray document, QWidget* parent)
    : View(Axis::Row, parent), document_(std::move(document)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SvgIcon::paintEvent(QPaintEvent* event) {
  View::paintEvent(event);
  const QRect area = contentsRect();
  const QColor colour = text_colour();
  // A null image measures 0×0, so the first paint of a non-empty area always renders.
  if (cached_.size() != area.size() || cached_colour_ != colour) {
    cached_ = render_svg(document_, area.size(), colour);
    cached_colour_ = colour;
  }
  if (cached_.isNull()) return;
  QPainter p(this);
  p.drawImage(area.topLeft(), cached_);
}

ImageView::ImageView(QImage image, QWidget* parent) : View(Axis::Row, parent), image_(std::move(image)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ImageView::set_image(QImage image) {
  image_ = std::move(image);
  // Requests a repaint only; the box keeps its size whatever the new image measures.
  update();
}

void ImageView::paintEvent(QPaintEvent* event) {
  View::paintEvent(event);
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Fills the whole rectangle without keeping proportions: 100×50 in a 40×40 box is squeezed to
  // 40×40.
  p.drawImage(QRectF(contentsRect()), image_);
}

}  // namespace vek::app::ui::toolkit
