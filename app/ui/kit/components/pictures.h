#pragma once
// Small pictures other components place: the disclosure chevron, the application's mark,
// and the tooltip label.

#include <QString>

#include "app/logic/kit/components/icons.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

toolkit::SvgIcon* disclosure_chevron(bool expanded);
// The mark's picture at its stored size; empty when it cannot be drawn.
QImage brand_mark_image(app::components::MarkVariant variant);

// A label in the contrast-checked tooltip look, restyled with the theme.
toolkit::TextLabel* tooltip_text(const QString& text);

}  // namespace vek::app::ui::components
