/*
 * Builds the style records for a note's attachments, its text field and its delete control. Each
 * function returns a fresh record by value, so a caller can change its copy without touching
 * another element. Two local helpers hold what several looks share: a vertically centred row and a
 * small filled button. Colours come from theme tokens, never from literal values.
 */
#include "app/logic/pages/notes/attachment_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/style_parts.h"

namespace vek::app::notes {

namespace {
using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;
using theme::StyleRecord;

// The gap is set for both axes, so items keep the same distance if a caller lets the row wrap.
StyleRecord centred_row(double gap) {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.column_gap = gap;
  s.row_gap = gap;
  return s;
}

// Shared by the two answers of the delete question, so Confirm and Keep have equal padding,
// corners and text size.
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
}  // namespace

theme::StyleRecord attachment_chip_style() {
  auto s = centred_row(6);
  s.set_padding(8, 3);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 10;
  // Chips keep their natural width; when they run out of room the surrounding list wraps instead
  // of squeezing them.
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord attachment_chip_glyph_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = small_size();
  s.color = theme::color(T::TextSecondary);
  return s;
}

theme::StyleRecord attachment_chip_name_style() {
  StyleRecord s;
  s.max_width = Length::px(180);
  // A zero minimum lets the name become narrower than its text, which is what gives the ellipsis a
  // chance to appear.
  s.min_width = Length::px(0);
  s.font_size = small_size();
  s.color = theme::direct_color(T::TextPrimary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.cursor = Cursor::Pointer;
  return s;
}

theme::StyleRecord attachment_row_style() {
  auto s = centred_row(8);
  s.width = Length::percent(100);
  s.set_padding(6, 4);
  s.radius = 4;
  s.hover = theme::hover_background_style();
  return s;
}

theme::StyleRecord attachment_row_badge_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = small_size();
  s.color = theme::color(T::TextSecondary);
  s.set_padding(5, 1);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 3;
  return s;
}

theme::StyleRecord attachment_row_name_style() {
  StyleRecord s;
  // Growing takes the space the badge and the remove mark leave, and shrinking with a zero minimum
  // cuts a long name instead of pushing the remove mark out of the row.
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = Length::px(0);
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextAccent);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.cursor = Cursor::Pointer;
  return s;
}

theme::StyleRecord attachment_remove_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextTertiary);
  s.cursor = Cursor::Pointer;
  s.hover.edit().color = theme::color(T::TextNegative);
  return s;
}

theme::StyleRecord attachment_rows_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 2;
  return s;
}

theme::StyleRecord attachment_chips_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.align_items = AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

theme::StyleRecord note_text_field_style() {
  StyleRecord s;
  s.set_padding(8, 5);
  s.font_size = theme::caption_size();
  s.color = theme::direct_color(T::TextPrimary);
  s.background = theme::direct_color(T::BgPrimary);
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 4;
  auto& focus = s.focus.edit();
  // The focused border is as thick as the resting one, so only its colour changes and the text
  // inside does not shift.
  focus.set_border(1, theme::color(T::BorderFocus));
  focus.outline_width = 1;
  return s;
}

theme::StyleRecord delete_note_button_style() {
  StyleRecord s;
  s.set_padding(10, 5);
  s.radius = 4;
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextNegative);
  s.cursor = Cursor::Pointer;
  s.hover = theme::hover_background_style();
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord delete_confirm_row_style() { return centred_row(6); }

theme::StyleRecord delete_confirm_prompt_style() { return theme::small_secondary_text_style(); }

// The negative colour serves as the fill here, with inverse text on it, whereas the first delete
// button uses it for its text.
theme::StyleRecord delete_confirm_button_style() { return small_button(T::TextInverse, T::TextNegative); }

theme::StyleRecord delete_keep_button_style() {
  auto s = small_button(T::TextSecondary, T::BgHover);
  // Drops the fill the helper has set, so Keep stays plain beside the filled Confirm until the
  // pointer is over it.
  s.background.reset();
  s.hover = theme::hover_background_style();
  return s;
}

}  // namespace vek::app::notes
