/*
 * Builds a label whose text and colour are bound separately: hiding amounts masks the text and
 * replaces only the colour of the caller's style, so its other settings stay.
 */
#include "app/ui/kit/components/masked_amount_label.h"

#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::components {

toolkit::TextLabel* masked_amount_label(std::string text, std::function<app::theme::StyleRecord()> style) {
  // A masked amount takes the neutral colour, whatever tone it shows in.
  auto* l = toolkit::label("", [style = std::move(style)] {
    app::theme::StyleRecord s = style();
    if (visibility::amounts_hidden())
      s.color = app::theme::color(visibility::masked_tone(core::theme::ThemeToken::TextPrimary));
    return s;
  });
  // The amount is captured once, so a new amount needs a new label.
  toolkit::bind_text(l, [text = std::move(text)] { return visibility::mask_amount(text); });
  return l;
}

}  // namespace vek::app::ui::components
