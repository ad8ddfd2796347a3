/*
 * Builds the style records for setting rows and works out which file a setting's value comes from.
 * The source picks the badge's text and colour, and a placeholder of equal width stands in where
 * no badge is shown. Private builders hold what the rows, notes and number inputs have in common,
 * and the public functions mostly add sizes to them. Colours are looked up in the active theme
 * when a function runs, so a style has to be built again to follow a theme change.
 */
#include "app/logic/pages/settings/rows.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::settings {

namespace {

using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// Used by the badge and by its placeholder, which is what keeps controls aligned between rows with
// and without a badge.
constexpr double kBadgeWidth = 70;
// Serves as the fixed control's width, the filling control's minimum and the width of the select
// field, so the field exactly fills a fixed control box.
constexpr double kControlWidth = 240;
constexpr double kLabelWidth = 200;
constexpr double kNoteWidth = 560;

// The base of the setting rows. The column gap separates items on one line; the row gap only shows
// once a row wraps, as setting_row_style allows.
StyleRecord row_with_padding(double vertical) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  s.padding.top = vertical;
  s.padding.bottom = vertical;
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

// A bottom of 0 leaves that padding as the caption style has it instead of overwriting it.
StyleRecord note(double top, double bottom) {
  StyleRecord s = theme::caption_secondary_style();
  s.padding.top = top;
  if (bottom > 0) s.padding.bottom = bottom;
  s.max_width = Length::px(kNoteWidth);
  s.text_overflow = theme::TextOverflow::Wrap;  // wraps within its cap, and below it on a narrow page
  return s;
}

// The small and medium number inputs differ only in the width passed here.
StyleRecord input(double width) {
  StyleRecord s;
  s.width = Length::px(width);
  s.set_padding(8, 6);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 6;
  s.background = theme::color(T::BgSurface);
  s.color = theme::color(T::TextPrimary);
  return s;
}

}  // namespace

// The order of the two tests decides the answer for a key held by both files: local.toml wins.
// With the tests swapped, such a key would be credited to user.toml.
ValueSource value_source(const core::config::LayeredConfig& on_disk, std::string_view key) {
  if (core::config::get_dotted(on_disk.local, key)) return ValueSource::Local;
  if (core::config::get_dotted(on_disk.user, key)) return ValueSource::User;
  return ValueSource::Default;
}

std::string_view value_source_badge_text(ValueSource source) {
  switch (source) {
    case ValueSource::User: return "user.toml";
    case ValueSource::Local: return "local.toml";
    // Leaves the switch for the empty text below, which callers can take as the sign to use the
    // placeholder instead of a badge.
    case ValueSource::Default: break;
  }
  return {};
}

// Default gets the accent colour too, but its badge text is empty, so that colour has no text to
// apply to.
theme::ThemeToken value_source_badge_token(ValueSource source) {
  return source == ValueSource::Local ? T::TextPositive : T::TextAccent;
}

std::string value_source_tooltip_text(std::string_view default_text) {
  return "default: " + std::string(default_text);
}

// Text and border can end up in different colours: the text may be adjusted for contrast, while
// the border keeps the colour passed in.
StyleRecord value_source_badge_style(theme::Color colour) {
  StyleRecord s;
  s.font_size = 10;
  // 10 px text on the settings' page or a card: its colour aims high enough that its strokes
  // read; the outline keeps the colour itself.
  theme::Color text = colour;
  // The second pass starts from the result of the first, so the adjustment for BgPrimary carries
  // over into the one for BgSurface. Both grounds are covered because the style is not told which
  // one it will sit on.
  for (const T ground : {T::BgPrimary, T::BgSurface})
    text = theme::ensure_contrast(text, theme::color(ground), theme::kSmallTextContrast);
  s.color = text;
  s.set_padding(6, 2);
  s.set_border(1, colour);
  s.radius = 3;
  s.width = Length::px(kBadgeWidth);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord value_source_badge_style(ValueSource source) {
  return value_source_badge_style(theme::color(value_source_badge_token(source)));
}

// Must keep the badge's width and its refusal to shrink; if either differed, controls in rows
// without a badge would shift sideways.
StyleRecord value_source_placeholder_style() {
  StyleRecord s;
  s.width = Length::px(kBadgeWidth);
  s.flex_shrink = 0;
  return s;
}

StyleRecord row_style() { return row_with_padding(10); }
StyleRecord row_style_compact() { return row_with_padding(8); }

// Wrapping works together with setting_row_tail_style: the label and the tail are the two items,
// so control, gap and badge move to the next line as one piece.
StyleRecord setting_row_style() {
  StyleRecord s = row_with_padding(10);
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

// Growing makes the tail fill whichever line it lands on, which leaves room for the gap inside it
// to push the badge to the far end.
StyleRecord setting_row_tail_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.align_items = AlignItems::Center;
  s.column_gap = 12;
  return s;
}

StyleRecord row_label_style() {
  StyleRecord s = theme::body_primary_style();
  s.width = Length::px(kLabelWidth);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Wrap;  // a long label keeps its column and wraps
  return s;
}

// Growing and the tiny minimum go together: the text takes the width that is left, and its own
// length does not set a floor for the row.
StyleRecord row_value_text_style() {
  StyleRecord s = theme::body_secondary_style();
  s.flex_grow = 1;
  // A long path is cut with an ellipsis in the room left beside the label instead of
  // widening the row past its page.
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = Length::px(1);
  return s;
}

// Use the same RowWidth here and in row_gap_style for one row, since exactly one of the two should
// take the free width: the gap for Fixed, the control for Fill.
StyleRecord row_control_style(RowWidth width) {
  StyleRecord s;
  if (width == RowWidth::Fixed) {
    s.width = Length::px(kControlWidth);
    s.flex_shrink = 0;
  } else {
    s.flex_grow = 1;
    s.min_width = Length::px(kControlWidth);
  }
  return s;
}

StyleRecord row_gap_style(RowWidth width) {
  StyleRecord s;
  // The toolkit's rows even out the sizes of growing boxes rather than their extra room, so
  // a growing gap would hold a filling control at its minimum: there the control takes it.
  if (width == RowWidth::Fixed) s.flex_grow = 1;
  s.min_width = Length::px(8);
  return s;
}

StyleRecord select_field_style() {
  // One copy of the theme serves the whole record, so colours, font size and scale all come from
  // the same theme.
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::px(kControlWidth);
  s.set_padding(6, 6);
  s.background = theme::color(t, T::BgSurface);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 4;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.color = theme::color(t, T::TextPrimary);
  // The hover and focus records set only a border. It stays 1 px wide like the resting one, so the
  // change of colour does not move the text.
  StyleRecord stronger;
  stronger.set_border(1, theme::color(t, T::BorderStrong));
  s.hover = stronger;
  StyleRecord focused;
  focused.set_border(1, theme::color(t, T::BorderFocus));
  s.focus = focused;
  return s;
}

StyleRecord small_input_style() { return input(120); }
StyleRecord medium_input_style() { return input(160); }

// The arguments of these six are the space above and below. They share the 560 px cap and the
// wrapping from note, so a change there reaches every one of them.
StyleRecord section_intro_style() { return note(16, 0); }
StyleRecord section_note_tight_style() { return note(4, 0); }
StyleRecord section_note_style() { return note(8, 0); }
StyleRecord section_note_spaced_style() { return note(4, 20); }
StyleRecord section_description_style() { return note(12, 12); }
StyleRecord keyboard_description_style() { return note(8, 16); }

StyleRecord list_card_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 6;
  return s;
}

// Has no gaps between its items, unlike the setting rows, so spacing beside the name comes from
// the name's fixed width.
StyleRecord keymap_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.set_padding(12, 6);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

// Shares the label width with row_label_style, so names here and labels in setting rows take
// columns of equal width; wrapping is not requested for these names.
StyleRecord keymap_name_style() {
  StyleRecord s = theme::body_primary_style();
  s.width = Length::px(kLabelWidth);
  s.flex_shrink = 0;
  return s;
}

}  // namespace vek::app::settings
