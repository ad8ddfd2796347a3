#pragma once
// Pictures: an SVG document drawn in the colour of the box around it (its currentColor),
// and a still image scaled into its box.

#include <QByteArray>
#include <QImage>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::toolkit {

class SvgIcon : public View {
  Q_OBJECT

 public:
  explicit SvgIcon(QByteArray document, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QByteArray document_;
  // The last drawing, kept until the colour or the size changes.
  QImage cached_;
  QColor cached_colour_;
};

// The document rasterised at `side` × `side` in `colour` (alpha applied); an empty image
// when it does not parse.
QImage render_svg(const QByteArray& document, QSize size, const QColor& colour);

class ImageView : public View {
  Q_OBJECT

 public:
  explicit ImageView(QImage image, QWidget* parent = nullptr);
  void set_image(QImage image);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace vek::app::ui::toolkit
