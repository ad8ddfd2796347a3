#include "app/logic/pages/notes/attachment_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::notes {

namespace {
namespace attachment_styles_detail {

using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;
using theme::StyleRecord;

float small_size() {
  const auto t = theme::current();
  return theme::scaled_size(t, t.fonts.size_small);
}
float caption_size() {
  const auto t = theme::current();
  return theme::scaled_size(t, t.fonts.size_caption);
}

StyleRecord centred_row(double gap) {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.column_gap = gap;
  s.row_gap = gap;
  return s;
}

StyleRecord small_button(T text, T background) {
  StyleRecord s;
  s.set_padding(8, 4);
  s.radius = 4;
  s.font_size = small_size();
  s.color = theme::color(text);
  s.background = theme::color(background);
  s.cursor = Cursor::Pointer;
  s.flex_shrink = 0;
  return s;
}

}  // namespace attachment_styles_detail
}  // namespace

namespace attachment_sty = attachment_styles_detail;

theme::StyleRecord attachment_chip_style() {
  auto s = attachment_sty::centred_row(6);
  s.set_padding(8, 3);
  s.set_border(1, theme::color(attachment_sty::T::BorderSubtle));
  s.radius = 10;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord attachment_chip_glyph_style() {
  attachment_sty::StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = attachment_sty::small_size();
  s.color = theme::color(attachment_sty::T::TextSecondary);
  return s;
}

theme::StyleRecord attachment_chip_name_style() {
  attachment_sty::StyleRecord s;
  s.max_width = attachment_sty::Length::px(180);
  s.min_width = attachment_sty::Length::px(0);
  s.font_size = attachment_sty::small_size();
  s.color = theme::direct_color(attachment_sty::T::TextPrimary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.cursor = attachment_sty::Cursor::Pointer;
  return s;
}

theme::StyleRecord attachment_row_style() {
  auto s = attachment_sty::centred_row(8);
  s.width = attachment_sty::Length::percent(100);
  s.set_padding(6, 4);
  s.radius = 4;
  s.hover = theme::hover_background_style();
  return s;
}

theme::StyleRecord attachment_row_badge_style() {
  attachment_sty::StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = attachment_sty::small_size();
  s.color = theme::color(attachment_sty::T::TextSecondary);
  s.set_padding(5, 1);
  s.set_border(1, theme::color(attachment_sty::T::BorderSubtle));
  s.radius = 3;
  return s;
}

theme::StyleRecord attachment_row_name_style() {
  attachment_sty::StyleRecord s;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = attachment_sty::Length::px(0);
  s.font_size = attachment_sty::caption_size();
  s.color = theme::color(attachment_sty::T::TextAccent);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.cursor = attachment_sty::Cursor::Pointer;
  return s;
}

theme::StyleRecord attachment_remove_style() {
  attachment_sty::StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = attachment_sty::caption_size();
  s.color = theme::color(attachment_sty::T::TextTertiary);
  s.cursor = attachment_sty::Cursor::Pointer;
  s.hover.edit().color = theme::color(attachment_sty::T::TextNegative);
  return s;
}

theme::StyleRecord attachment_rows_style() {
  attachment_sty::StyleRecord s;
  s.width = attachment_sty::Length::percent(100);
  s.row_gap = 2;
  return s;
}

theme::StyleRecord attachment_chips_style() {
  attachment_sty::StyleRecord s;
  s.width = attachment_sty::Length::percent(100);
  s.min_width = attachment_sty::Length::px(0);
  s.align_items = attachment_sty::AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

theme::StyleRecord attachment_error_style() {
  attachment_sty::StyleRecord s;
  s.font_size = attachment_sty::small_size();
  s.color = theme::color(attachment_sty::T::TextNegative);
  return s;
}

theme::StyleRecord note_text_field_style() {
  attachment_sty::StyleRecord s;
  s.set_padding(8, 5);
  s.font_size = attachment_sty::caption_size();
  s.color = theme::direct_color(attachment_sty::T::TextPrimary);
  s.background = theme::direct_color(attachment_sty::T::BgPrimary);
  s.set_border(1, theme::color(attachment_sty::T::BorderDefault));
  s.radius = 4;
  auto& focus = s.focus.edit();
  focus.set_border(1, theme::color(attachment_sty::T::BorderFocus));
  focus.outline_width = 1;
  return s;
}

theme::StyleRecord attachment_url_field_style() {
  auto s = note_text_field_style();
  s.width = attachment_sty::Length::percent(100);
  s.flex_grow = 1;
  s.min_width = attachment_sty::Length::px(0);
  return s;
}

theme::StyleRecord delete_note_button_style() {
  attachment_sty::StyleRecord s;
  s.set_padding(10, 5);
  s.radius = 4;
  s.font_size = attachment_sty::caption_size();
  s.color = theme::color(attachment_sty::T::TextNegative);
  s.cursor = attachment_sty::Cursor::Pointer;
  s.hover = theme::hover_background_style();
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord delete_confirm_row_style() { return attachment_sty::centred_row(6); }

theme::StyleRecord delete_confirm_prompt_style() { return theme::small_secondary_text_style(); }

theme::StyleRecord delete_confirm_button_style() {
  return attachment_sty::small_button(attachment_sty::T::TextInverse, attachment_sty::T::TextNegative);
}

theme::StyleRecord delete_keep_button_style() {
  auto s = attachment_sty::small_button(attachment_sty::T::TextSecondary, attachment_sty::T::BgHover);
  s.background.reset();
  s.hover = theme::hover_background_style();
  return s;
}

}  // namespace vek::app::notes
