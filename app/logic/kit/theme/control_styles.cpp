/*
 * Builds style records for a switch and for a segmented control's frame, looking up colours in the
 * active theme during the call, so a record built before a theme change keeps the old colours.
 * Track and knob are separate records tied only by `on`, so a caller must pass both the same
 * value.
 */
#include "app/logic/kit/theme/control_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"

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
    // The hover layer gets a fill only; it names no border.
    s.hover.edit().background = color(ThemeToken::BorderFocus);
  } else {
    s.background = color(ThemeToken::BgElevated);
    s.set_border(1, color(ThemeToken::BorderStrong));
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
  s.radius = 7;
  s.background = color(on ? ThemeToken::TextInverse : ThemeToken::TextSecondary);
  return s;
}

StyleRecord segmented_group_style() {
  StyleRecord s;
  s.row_gap = 0;
  s.column_gap = 0;
  s.padding = Edges{2, 2, 2, 2};
  s.radius = 6;
  s.background = color(ThemeToken::BgSurface);
  s.set_border(1, color(ThemeToken::BorderStrong));
  return s;
}

}  // namespace vek::app::theme
