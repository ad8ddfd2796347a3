/*
 * Builds the style records of the information card and the trend card from the active theme, with
 * the short texts that go in them. The information card's texts share one helper that sets size
 * and contrast, and its wrappers differ only in token, ratio and size. The trend card picks its
 * colours without that contrast step. Every style function reads its input afresh and keeps no
 * state, so a theme change shows only when the style is built again.
 */
#include "app/logic/kit/components/card_styles.h"

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::color;
using theme::StyleRecord;

// The theme's own entry for the key, without the fallback chain.
theme::Color own_colour(const theme::Theme& t, ThemeToken token) {
  // A token the theme does not define gives the fallback grey, where color() may find another
  // entry.
  return core::theme::token_color(t, token).value_or(theme::kFallbackGrey);
}

// Caption text (less `smaller` px) in the colour raised to `ratio` on the tooltip surface.
StyleRecord on_elevated(ThemeToken token, double ratio, double smaller = 0) {
  // One reading of the theme serves the text colour, the size and the surface, so the contrast is
  // worked out between colours of the same theme.
  const theme::Theme t = theme::current();
  const theme::Color base = color(t, token);
  StyleRecord s;
  // `smaller` comes off after scaling, so it stays the same number of pixels at every font scale.
  s.font_size = static_cast<float>(t.fonts.size_caption * t.fonts.scale - smaller);
  s.color = theme::ensure_contrast(base, theme::elevated_background(t), ratio);
  return s;
}

}  // namespace

StyleRecord card_heading_style() { return on_elevated(ThemeToken::TextSecondary, 4.5); }

StyleRecord card_detail_style() {
  StyleRecord s = on_elevated(ThemeToken::TextPrimary, 7.0);
  s.font_family = theme::mono_family();
  return s;
}

StyleRecord card_value_style() { return on_elevated(ThemeToken::TextPrimary, 7.0); }
StyleRecord card_note_style() { return on_elevated(ThemeToken::TextSecondary, 4.5, 1); }
StyleRecord card_footnote_style() { return on_elevated(ThemeToken::TextSecondary, 4.5); }

StyleRecord info_card_style() {
  // Starts from the shared floating card look; the fields below replace its own values for width,
  // alignment and gaps.
  StyleRecord s = popover_card_style({});
  s.max_width = theme::Length::px(360);
  s.align_items = theme::AlignItems::Start;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

StyleRecord info_value_stack_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::End;
  s.row_gap = 1;
  s.column_gap = 1;
  return s;
}

StyleRecord info_row_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::SpaceBetween;
  s.align_items = theme::AlignItems::Start;
  s.row_gap = 10;
  s.column_gap = 10;
  return s;
}

std::optional<std::string> note_text(const std::optional<std::string>& a,
                                     const std::optional<std::string>& b) {
  if (a && b) return *a + " · " + *b;
  // With only one part there is no separator; when `a` is absent `b` is returned as it is, present
  // or not.
  if (a) return a;
  return b;
}

StyleRecord trend_card_value_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::mono_family();
  s.font_size = 17.0F;
  s.font_weight = t.fonts.weight_strong;
  s.color = own_colour(t, ThemeToken::TextPrimary);
  // In flex layout an item does not shrink below its content by default; zero lets a long value do
  // so.
  s.min_width = theme::Length::px(0);
  return s;
}

std::string trend_card_change_text(std::string_view change) {
  // Masking comes first, so it sees the text as the caller wrote it, parentheses included; "+5.00
  // (+1.2%)" with amounts shown becomes "+5.00 +1.2%".
  std::string masked = visibility::mask_amounts_in_text(change);
  std::string out;
  out.reserve(masked.size());
  for (char c : masked) {
    if (c != '(' && c != ')') out.push_back(c);
  }
  return out;
}

StyleRecord trend_card_change_style(bool up) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::mono_family();
  s.font_size = 11.5F;
  s.font_weight = t.fonts.weight_emphasis;
  s.color = color(t, up ? ThemeToken::TextPositive : ThemeToken::TextNegative);
  s.flex_shrink = 0;
  s.margin.left = 5;
  return s;
}

StyleRecord trend_card_caption_style(double caption_width, double line_width, double change_width) {
  const theme::Theme t = theme::current();
  const double font = t.fonts.size_caption * t.fonts.scale - 1;
  StyleRecord s;
  s.font_size = static_cast<float>(font);
  s.color = color(t, ThemeToken::TextSecondary);
  s.flex_shrink = 0;
  s.margin.left = 6;
  // The arrow (12), the change's margin (5) and the caption's own margin (6).
  const double caption = caption_width > 0 ? caption_width : font * 2.8;
  // With a caption of 28, a line of 120 and a change of 60 leave 37, so the caption shows; a line
  // of 110 leaves 27 and hides it. A width of zero means not measured yet, and the caption then
  // stays visible.
  if (line_width > 0 && change_width > 0 && line_width - change_width - 12 - 5 - 6 < caption) {
    s.display = theme::Display::None;
  }
  return s;
}

StyleRecord trend_card_style() {
  StyleRecord s;
  s.margin = theme::Edges{2, 12, 6, 12};
  s.padding = theme::Edges{12, 12, 10, 12};
  s.row_gap = 4;
  s.column_gap = 4;
  s.background = color(ThemeToken::BgSurface);
  s.set_border(1, color(ThemeToken::BorderSubtle));
  s.radius = 8;
  s.flex_shrink = 0;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = color(ThemeToken::BgHover);
  // Applied last, to the finished style with its hover background already set.
  return animation::transition_style(std::move(s));
}

}  // namespace vek::app::components
