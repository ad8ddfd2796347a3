/*
 * Builds the style records for a form's colour choices: a text chip for picking no colour, and a
 * bordered frame around a round dot for each tag colour. The chip and the frame take their colours
 * from the theme current at the call, so a record built earlier keeps the old ones.
 */
#include "app/logic/pages/import_review/account_fields.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::import_review {

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;
}  // namespace

theme::StyleRecord auto_color_chip_style(bool no_color) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.set_padding(6, 2);
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  if (no_color) {
    s.color = theme::color(t, T::TextPrimary);
    s.background = theme::color(t, T::BgHover);
  } else {
    s.color = theme::color(t, T::TextSecondary);
  }
  return s;
}

theme::StyleRecord color_swatch_style(bool chosen) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.padding = theme::Edges{2, 2, 2, 2};
  s.radius = 8;
  s.cursor = theme::Cursor::Pointer;
  // The border stays 1 px wide in both states and only its colour changes, so choosing a swatch
  // does not move its neighbours.
  s.set_border(1, theme::color(t, chosen ? T::BorderStrong : T::BgSurface));
  return s;
}

theme::StyleRecord color_swatch_dot_style(core::TagColor tag) {
  StyleRecord s;
  s.width = Length::px(12);
  s.height = Length::px(12);
  // Half the 12 px side, which turns the square into a circle.
  s.radius = 6;
  s.background = theme::tag_color(tag);
  return s;
}

}  // namespace vek::app::import_review
