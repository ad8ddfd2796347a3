/*
 * Turns the logic layer's SVG text and styles into two widgets and a raster image; of the three
 * results only the tooltip label goes on following its style after it is built.
 */
#include "app/ui/kit/components/pictures.h"

#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::components {

namespace {

// Makes a deep copy, so the result does not depend on how long the viewed text lives.
QByteArray bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

toolkit::SvgIcon* disclosure_chevron(bool expanded) {
  auto* icon = new toolkit::SvgIcon(bytes(app::components::chevron_svg(expanded)));
  // Read once and untracked: an effect that builds the chevron does not run again when the style's
  // inputs change, and an icon already built keeps its look.
  icon->set_layer(0, reactive::untrack([] { return app::components::chevron_style(); }));
  return icon;
}

QImage brand_mark_image(app::components::MarkVariant variant) {
  const int side = app::components::kBrandMarkSide;
  return toolkit::render_svg(bytes(app::components::brand_mark_svg(variant)), QSize(side, side), Qt::black)
      .convertToFormat(QImage::Format_RGBA8888);
}

toolkit::TextLabel* tooltip_text(const QString& text) {
  auto* label = new toolkit::TextLabel(text);
  toolkit::bind(label, [] { return app::theme::contrast_tooltip_style(); });
  return label;
}

}  // namespace vek::app::ui::components
