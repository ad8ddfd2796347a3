/*
 * Builds the currency pill's style from one copy of the active theme; a caller asks again after a
 * theme switch.
 */
#include "app/logic/kit/security/pill_label.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::security {

theme::StyleRecord pill_label_style() {
  using core::theme::ThemeToken;
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, ThemeToken::TextSecondary);
  s.set_padding(6, 2);
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 6;
  // In a tight row the neighbours give way, and the pill's text stays whole.
  s.flex_shrink = 0;
  return s;
}

}  // namespace vek::app::security
