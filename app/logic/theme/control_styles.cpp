/*
 * Builds style records for small shared controls from theme tokens and fixed pixel sizes. Each
 * call fills a new record and keeps nothing, so a record made before a theme change holds the old
 * colours until its function is called again.
 */
#include "app/logic/theme/control_styles.h"

#include "app/logic/theme/colors.h"
#include "app/logic/theme/store.h"

namespace vek::app::theme {

StyleRecord switch_track_style(bool on) {
  StyleRecord s;
  s.width = Length::px(32);
  s.height = Length::px(18);
  s.radius = 9;
  s.cursor = Cursor::Pointer;
  if (on) {
    s.background = color(ThemeToken::TextAccent);
    s.set_border(1, color(ThemeToken::TextAccent));
    // Hover replaces the fill alone; size, radius and border stay as set above.
    s.hover.edit().background = color(ThemeToken::BorderFocus);
  } else {
    s.background = color(ThemeToken::BgElevated);
    s.set_border(1, color(ThemeToken::BorderDefault));
    s.hover.edit().background = color(ThemeToken::BgHover);
  }
  return s;
}

StyleRecord switch_knob_style(bool on, double on_left) {
  StyleRecord s;
  s.position = Position::Absolute;
  s.inset.top = 2;
  s.inset.left = on ? on_left : 2;
  s.width = Length::px(14);
  s.height = Length::px(14);
  // Half of the 14 px side, which makes the square a circle; change them together.
  s.radius = 7;
  s.background = color(on ? ThemeToken::TextInverse : ThemeToken::TextSecondary);
  return s;
}

StyleRecord tooltip_text_style() {
  // One copy of the theme serves the size, the fill and the text, so all three agree.
  const Theme t = current();
  const Color bg = elevated_background(t);
  StyleRecord s;
  s.font_size = static_cast<float>(t.fonts.size_caption * t.fonts.scale);
  // The contrast is measured against `bg`, so the fill below must stay that same colour.
  s.color = ensure_contrast(color(t, ThemeToken::TextPrimary), bg, 7.0);
  s.set_padding(8, 4);
  s.background = bg;
  s.set_border(1, color(t, ThemeToken::BorderSubtle));
  s.radius = 5;
  return s;
}

StyleRecord segmented_group_style() {
  StyleRecord s;
  s.row_gap = 0;
  s.column_gap = 0;
  s.padding = Edges{2, 2, 2, 2};
  s.radius = 6;
  s.background = color(ThemeToken::BgSurface);
  s.set_border(1, color(ThemeToken::BorderDefault));
  return s;
}

StyleRecord caption_secondary_style() {
  const Theme t = current();
  StyleRecord s;
  s.font_size = static_cast<float>(t.fonts.size_caption * t.fonts.scale);
  s.color = color(t, ThemeToken::TextSecondary);
  return s;
}

}  // namespace vek::app::theme
