/*
 * Fills style records for small views from fixed sizes and the active theme, starting from an
 * empty record or from one the caller passes in. Colours are looked up during the call, so a
 * record shows a later theme only once it is built again. The hint tooltip is built in layers: the
 * floating card first, then its own width limit and wrapping.
 */
#include "app/logic/kit/components/small_views.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::color;
using theme::Length;
using theme::StyleRecord;

}  // namespace

StyleRecord caption_label_style() {
  StyleRecord s;
  s.font_size = 10.0F;
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = color(ThemeToken::TextSecondary);
  s.margin.left = 2;
  s.margin.right = 4;
  return s;
}

StyleRecord vertical_rule_style() {
  StyleRecord s;
  s.width = Length::px(1);
  s.height = Length::px(18);
  s.margin.left = 6;
  s.margin.right = 6;
  s.background = color(ThemeToken::BorderSubtle);
  // Without this a crowded flex row could squeeze the 1 px rule away.
  s.flex_shrink = 0;
  return s;
}

// Background, border and radius replace what the caller had set; the other fields pass through.
StyleRecord card_style(StyleRecord style) {
  style.background = color(ThemeToken::BgSurface);
  style.set_border(1, color(ThemeToken::BorderSubtle));
  style.radius = 10;
  return style;
}

StyleRecord popover_card_style(StyleRecord style) {
  // One theme snapshot serves size, background and text, so the contrast is worked out against the
  // very background that is set.
  const theme::Theme t = theme::current();
  const theme::Color bg = theme::elevated_background(t);
  style.font_size = theme::scaled_size(t, t.fonts.size_caption);
  style.set_padding(8, 4);
  style.background = bg;
  style.color = theme::ensure_contrast(color(t, ThemeToken::TextPrimary), bg, 7.0);
  style.set_border(1, color(t, ThemeToken::BorderSubtle));
  style.radius = 4;
  style.z_index = 2000;
  return style;
}

StyleRecord hint_tooltip_style() {
  StyleRecord s = popover_card_style({});
  s.max_width = theme::Length::px(kHintTooltipMaxWidth);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord tooltip_text_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = color(t, ThemeToken::TextPrimary);
  s.set_padding(8, 4);
  s.background = color(t, ThemeToken::BgElevated);
  s.set_border(1, color(t, ThemeToken::BorderSubtle));
  s.radius = 5;
  return s;
}

StyleRecord tight_row_style() {
  StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  return s;
}

StyleRecord sized_box_style(float width, float height) {
  StyleRecord s;
  s.width = Length::px(width);
  s.height = Length::px(height);
  return s;
}

StyleRecord column_width_style(double width) {
  StyleRecord s;
  s.width = Length::px(width);
  // The minimum matters as well as the width: a flex row may shrink an item below its width, but
  // not below its minimum.
  s.min_width = Length::px(width);
  return s;
}

}  // namespace vek::app::components
