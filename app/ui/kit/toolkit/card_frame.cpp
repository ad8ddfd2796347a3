/*
 * Paints a box as a shadow, a background and borders, and blurs a shadow picture only when no kept
 * one matches. paint_box asks the caller's ShadowCache, which tries its own last picture, then a
 * list shared between caches, and only then draws a solid rounded shape and blurs its alpha.
 * CardFrame just hands its look to View as a style layer.
 */
#include "app/ui/kit/toolkit/card_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vek::app::ui::toolkit {

namespace {

// Three box blurs approximate a Gaussian of the same radius on the alpha channel.
void blur_alpha(QImage& img, int radius) {
  if (radius <= 0) return;
  const int w = img.width(), h = img.height();
  std::vector<int> a(static_cast<size_t>(w) * h), tmp(a.size());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * w + x] = qAlpha(line[x]);
  }
  // Each box reaches r pixels to both sides: radius 12 gives r = 6 and a window of 13 pixels.
  // Radius 1 would halve to 0 and blur nothing, hence the floor of 1.
  const int r = std::max(1, radius / 2);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      int sum = 0;
      for (int x = -r; x <= r; ++x) sum += a[static_cast<size_t>(y) * w + std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        tmp[static_cast<size_t>(y) * w + x] = sum / (2 * r + 1);
        // Slides the window by one pixel, adding the value that enters and taking off the one that
        // leaves, so the cost does not grow with r. Clamped indexes repeat the edge pixel, keeping
        // 2r + 1 values in the sum.
        sum += a[static_cast<size_t>(y) * w + std::min(x + r + 1, w - 1)] -
               a[static_cast<size_t>(y) * w + std::max(x - r, 0)];
      }
    }
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int y = -r; y <= r; ++y) sum += tmp[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + x];
      for (int y = 0; y < h; ++y) {
        a[static_cast<size_t>(y) * w + x] = sum / (2 * r + 1);
        sum += tmp[static_cast<size_t>(std::min(y + r + 1, h - 1)) * w + x] -
               tmp[static_cast<size_t>(std::max(y - r, 0)) * w + x];
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = line[x];
      line[x] = qRgba(qRed(c), qGreen(c), qBlue(c), a[static_cast<size_t>(y) * w + x]);
    }
  }
}

bool uniform_border(const app::theme::StyleRecord& s) {
  const auto& t = s.border_top;
  for (const auto* side : {&s.border_right, &s.border_bottom, &s.border_left}) {
    if (side->width != t.width || side->color != t.color) return false;
  }
  return true;
}

}  // namespace

namespace {
// The last shadows drawn, shared by every box of the same size and look: a list of equal
// cards blurs one picture, not one per card. UI thread only.
struct SharedShadow {
  ShadowKey key;
  QImage image;
};
constexpr size_t kSharedShadows = 32;

std::vector<SharedShadow>& shared_shadows() {
  static std::vector<SharedShadow> shadows;
  return shadows;
}
}  // namespace

// renders_ counts changes of key, including those the shared list answers without drawing. The
// reference is to this cache's own member, so a call with another key changes the picture behind
// it.
const QImage& ShadowCache::image(const ShadowKey& key) {
  if (key_ && *key_ == key) return image_;
  key_ = key;
  ++renders_;
  auto& shared = shared_shadows();
  for (const SharedShadow& s : shared) {
    if (s.key == key) {
      image_ = s.image;
      return image_;
    }
  }
  // A 100 by 40 box with blur 7.5 gets pad 8 and a 116 by 56 picture, the shape starting at (8,
  // 8). paint_box repeats this rounding to line the picture up with the box.
  const int pad = static_cast<int>(std::ceil(key.blur));
  image_ = QImage(key.size + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32);
  image_.fill(Qt::transparent);
  {
    // The block ends the painter before blur_alpha touches the pixels.
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor solid = key.colour;
    p.setBrush(solid);
    p.drawRoundedRect(QRectF(pad, pad, key.size.width(), key.size.height()), key.radius, key.radius);
  }
  blur_alpha(image_, pad);
  // The oldest entry goes first, however often it was used; caches that took its picture keep
  // their own QImage.
  if (shared.size() == kSharedShadows) shared.erase(shared.begin());
  shared.push_back({key, image_});
  return image_;
}

void paint_box(QPainter& p, const QRectF& rect, const app::theme::StyleRecord& style,
               const BoxColours& colours, ShadowCache& shadows) {
  const double radius = style.radius.value_or(0);
  p.setRenderHint(QPainter::Antialiasing);
  if (style.shadow && style.shadow->color.a > 0) {
    const auto& sh = *style.shadow;
    const QImage& img = shadows.image({rect.size().toSize(), radius, sh.blur, to_qcolor(sh.color)});
    const int pad = static_cast<int>(std::ceil(sh.blur));
    p.drawImage(QPointF(rect.x() - pad + sh.offset_x, rect.y() - pad + sh.offset_y), img);
  }
  if (colours.background.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(colours.background);
    p.drawRoundedRect(rect, radius, radius);
  }
  if (uniform_border(style)) {
    const double w = style.border_top.width.value_or(0);
    if (w > 0 && colours.border.alpha() > 0) {
      QPen pen(colours.border, w);
      pen.setJoinStyle(Qt::MiterJoin);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // A pen is centred on its path: with w = 1 and radius 8, insetting by 0.5 and rounding by
      // 7.5 keeps the stroke inside rect.
      const QRectF r = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
      const double rr = std::max(0.0, radius - w / 2);
      p.drawRoundedRect(r, rr, rr);
    }
    return;
  }
  p.setPen(Qt::NoPen);
  // Differing sides are straight strips that ignore the radius; left and right come last and cover
  // the corners they share with top and bottom.
  auto side = [&](const app::theme::BorderSide& b, const QRectF& r) {
    if (!b.width || *b.width <= 0 || !b.color) return;
    p.fillRect(r, to_qcolor(*b.color));
  };
  side(style.border_top, QRectF(rect.left(), rect.top(), rect.width(), style.border_top.width.value_or(0)));
  const double bw = style.border_bottom.width.value_or(0);
  side(style.border_bottom, QRectF(rect.left(), rect.bottom() - bw, rect.width(), bw));
  side(style.border_left,
       QRectF(rect.left(), rect.top(), style.border_left.width.value_or(0), rect.height()));
  const double rw = style.border_right.width.value_or(0);
  side(style.border_right, QRectF(rect.right() - rw, rect.top(), rw, rect.height()));
}

CardFrame::CardFrame(double radius, core::theme::Color background, core::theme::Color border,
                     std::optional<app::theme::BoxShadow> shadow, Axis axis, QWidget* parent)
    : View(axis, parent) {
  app::theme::StyleRecord s;
  s.radius = radius;
  s.background = background;
  s.set_border(1, border);
  s.shadow = shadow;
  // bind writes layer 0 unless told otherwise, so a style bound to the card leaves this layer in
  // place.
  set_layer(-1, std::move(s));
}

}  // namespace vek::app::ui::toolkit
