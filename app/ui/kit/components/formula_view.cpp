/*
 * Draws a parsed formula by asking the layout for placed rules, strokes and glyphs and painting
 * them in that order. The size hint and the paint both go through current_layout, which measures
 * with the same glyph_font that painting uses, so the room asked for fits what is drawn. No layout
 * is cached: a theme change asks for a new size and a repaint, and each then computes afresh.
 * math_view chooses between this widget and a plain label.
 */
#include "app/ui/kit/components/formula_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "app/logic/kit/theme/store.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {
namespace {

namespace lc = app::components;

QFont glyph_font(const QFont& base, double size, bool italic) {
  // Sizes under 1 px are raised to 1, since Qt refuses a point size of zero or less; 16 px becomes
  // 16 * 72 / 96 = 12 pt.
  QFont f = base;
  // Point size at the 96 dpi logical resolution, so fractional pixel sizes survive.
  f.setPointSizeF(std::max(size, 1.0) * 72.0 / 96.0);
  f.setItalic(italic);
  return f;
}

}  // namespace

FormulaView::FormulaView(lc::MathNode node, double size, QWidget* parent)
    : QWidget(parent), node_(std::move(node)), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The effect holds a guarded pointer, so a run after the widget is destroyed returns early.
  QPointer<FormulaView> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard] {
      app::theme::track();
      if (!guard) return;
      guard->updateGeometry();
      guard->update();
    });
  });
}

lc::FormulaLayout FormulaView::current_layout() const {
  const QFont base = font();
  // Untracked, so an effect that happens to ask for a size does not come to depend on what the
  // layout reads.
  return reactive::untrack([&] {
    return lc::layout_formula(node_, size_, [&](std::string_view text, double size, bool italic) {
      const QFontMetricsF m(glyph_font(base, size, italic));
      const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
      // The third value is the gap between the line's top and the top of its capitals: ascent 15
      // and cap height 11 give 4.
      return lc::GlyphSize{m.horizontalAdvance(s), m.height(), m.ascent() - m.capHeight()};
    });
  });
}

QSize FormulaView::sizeHint() const {
  const lc::FormulaLayout l = current_layout();
  // Rounded up, so a width of 40.2 asks for 41 px and the last glyph is not cut.
  return {static_cast<int>(std::ceil(l.width)), static_cast<int>(std::ceil(l.height))};
}

void FormulaView::paintEvent(QPaintEvent*) {
  const lc::FormulaLayout l = current_layout();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  for (const lc::FormulaRule& r : l.rules)
    p.fillRect(QRectF(r.rect.x0, r.rect.y0, r.rect.width(), r.rect.height()), toolkit::to_qcolor(r.ink));
  for (const lc::FormulaStroke& st : l.strokes) {
    QPainterPath path;
    for (size_t i = 0; i < st.points.size(); ++i) {
      const QPointF q(st.points[i].x, st.points[i].y);
      if (i == 0)
        path.moveTo(q);
      else
        path.lineTo(q);
    }
    QPen pen(toolkit::to_qcolor(st.ink), st.width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    p.strokePath(path, pen);
  }
  for (const lc::FormulaGlyph& g : l.glyphs) {
    const QFont f = glyph_font(font(), g.size, g.italic);
    p.setFont(f);
    p.setPen(toolkit::to_qcolor(g.ink));
    // drawText wants the baseline but the layout gives the top left corner: a top of 10 with an
    // ascent of 12 draws at y = 22.
    p.drawText(QPointF(g.top_left.x, g.top_left.y + QFontMetricsF(f).ascent()),
               QString::fromStdString(g.text));
  }
}

QWidget* math_view(std::string_view text, double size) {
  if (auto node = lc::parse_formula(text)) return new FormulaView(std::move(*node), size);
  auto* raw = new toolkit::TextLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  toolkit::bind(raw, [size] { return lc::raw_formula_style(size); });
  return raw;
}

}  // namespace vek::app::ui::components
