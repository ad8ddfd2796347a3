/*
 * Pairs a theme-scaled font size with a token's colour; the short form takes one copy of the
 * active theme, so both come from the same theme.
 */
#include "app/logic/kit/theme/scaled_text.h"

#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::theme {

StyleRecord scaled_text(const Theme& theme, double size, ThemeToken token) {
  StyleRecord s;
  s.font_size = scaled_size(theme, size);
  s.color = color(theme, token);
  return s;
}

StyleRecord scaled_text(double size, ThemeToken token) { return scaled_text(current(), size, token); }

}  // namespace vek::app::theme
