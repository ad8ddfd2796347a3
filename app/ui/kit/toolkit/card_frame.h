#pragma once
// Painting a box: background, borders and corner radius, and a soft shadow kept as a
// pixmap until the box's size or the shadow changes (blurring on every paint is slow).
// CardFrame is a view whose look is a card: radius, border and shadow.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <optional>

#include "app/logic/kit/theme/style_record.h"
#include "app/ui/kit/toolkit/view.h"

class QPainter;

namespace vek::app::ui::toolkit {

struct ShadowKey {
  QSize size;
  double radius = 0;
  double blur = 0;
  QColor colour;
  friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

class ShadowCache {
 public:
  // The shadow image of a box of `key.size`, grown by the blur on every side.
  const QImage& image(const ShadowKey& key);
  int renders() const { return renders_; }

 private:
  std::optional<ShadowKey> key_;
  QImage image_;
  int renders_ = 0;
};

struct BoxColours {
  QColor background;
  QColor border;  // the colour of uniform borders
};

// Draws shadow, background and borders of `style` into `rect`.
void paint_box(QPainter& p, const QRectF& rect, const app::theme::StyleRecord& style,
               const BoxColours& colours, ShadowCache& shadows);

class CardFrame : public View {
  Q_OBJECT

 public:
  CardFrame(double radius, core::theme::Color background, core::theme::Color border,
            std::optional<app::theme::BoxShadow> shadow, Axis axis = Axis::Column, QWidget* parent = nullptr);
};

}  // namespace vek::app::ui::toolkit
