/*
 * Builds a fresh style record on each call from theme colours, theme text sizes and fixed
 * measures. Two local helpers carry the shared looks, a full-width centred row and a small
 * clickable text, and most other functions start from one of them or from sized_text and then
 * override fields. State such as selected, active or shown arrives as an argument and picks
 * between variants. Rows and lines fill the fixed line height, so paddings and gaps here have to
 * fit within it.
 */
#include "app/logic/pages/notes/list/note_list_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/style_parts.h"

namespace vek::app::notes {

namespace {
using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Display;
using theme::Edges;
using theme::Length;
using theme::StyleRecord;

// Sets no direction, so both gaps get the same value and the spacing holds between items and
// between wrapped lines alike.
StyleRecord full_row(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

// Text that reacts to the pointer; callers choose the colour and may add a border, as the new
// button does.
StyleRecord hover_button(T colour) {
  StyleRecord s = sized_text(theme::caption_size(), theme::color(colour));
  s.set_padding(8, 4);
  s.radius = 4;
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}
}  // namespace

// A row with a byline needs a taller line. The line's height has to agree with what the row shows,
// because the row fills the line instead of growing with its text.
double note_row_line_height(bool byline) { return kNoteRowLineHeight + (byline ? kNoteRowBylineHeight : 0); }

theme::StyleRecord note_list_pane_style(bool collapsed, bool narrow) {
  StyleRecord s;
  s.height = Length::percent(100);
  // Lets the pane become shorter than its content, so that the list inside scrolls.
  s.min_height = Length::px(0);
  s.border_right = {1, theme::color(T::BorderSubtle)};
  // Collapsed is tested first and wins over narrow; a hidden pane needs no width.
  if (collapsed) {
    s.display = Display::None;
  } else if (!narrow) {
    // Held at 340 by its bounds rather than a fixed width: a fixed width would make the
    // pane's least height its natural one, and the list asks for many rows.
    s.min_width = Length::px(340);
    s.max_width = Length::px(340);
    // Together with the equal bounds this keeps the pane at 340 when its neighbours compete for
    // room.
    s.flex_shrink = 0;
  } else {
    s.width = Length::percent(100);
    s.background = theme::direct_color(T::BgPrimary);
  }
  return s;
}

theme::StyleRecord note_list_top_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = Edges{12, 12, 12, 12};
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

theme::StyleRecord note_list_header_style() { return full_row(8); }

theme::StyleRecord note_list_title_style() {
  // One copy of the theme supplies both size and weight, so the two belong to the same theme.
  const auto t = theme::current();
  auto s = sized_text(theme::scaled_size(t, t.fonts.size_large), theme::direct_color(T::TextPrimary));
  s.font_weight = t.fonts.weight_title;
  // The title takes the spare width, which pushes whatever follows it to the far end of the
  // header.
  s.flex_grow = 1;
  return s;
}

theme::StyleRecord note_list_new_button_style() {
  auto s = hover_button(T::TextAccent);
  s.set_border(1, theme::color(T::BorderSubtle));
  return s;
}

theme::StyleRecord note_list_close_button_style() { return hover_button(T::TextTertiary); }

theme::StyleRecord note_list_search_row_style() { return full_row(6); }

theme::StyleRecord note_list_search_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Without a zero minimum the field could refuse to shrink below its natural width and push its
  // neighbour out of the row.
  s.min_width = Length::px(0);
  s.set_padding(8, 5);
  s.font_size = theme::caption_size();
  s.color = theme::direct_color(T::TextPrimary);
  s.background = theme::direct_color(T::BgPrimary);
  s.set_border(1, theme::direct_color(T::BorderDefault));
  s.radius = 4;
  // Focus recolours a border of unchanged width, so the field does not shift, and drops the
  // outline so that only one frame is drawn.
  auto& focus = s.focus.edit();
  focus.set_border(1, theme::color(T::BorderFocus));
  focus.outline_width = 0;
  return s;
}

theme::StyleRecord note_list_filter_row_style() {
  auto s = full_row(4);
  // Filters that do not fit on one line continue on the next, 4 apart in both directions.
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord note_list_filter_button_style(bool active) {
  StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = theme::caption_size();
  s.set_padding(8, 5);
  s.radius = 4;
  s.cursor = Cursor::Pointer;
  // Both states draw a border of 1, so switching keeps the button's size. Only the inactive one
  // gets a hover background.
  if (active) {
    s.color = theme::color(T::TextAccent);
    s.set_border(1, theme::color(T::TextAccent));
  } else {
    s.color = theme::color(T::TextSecondary);
    s.set_border(1, theme::direct_color(T::BorderDefault));
    s.hover.edit().background = theme::color(T::BgHover);
  }
  return s;
}

theme::StyleRecord note_list_scroll_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_grow = 1;
  // Growth gives the area the height left over, and the zero minimum lets it be shorter than its
  // rows, which is what makes it scroll.
  s.min_height = Length::px(0);
  return s;
}

theme::StyleRecord note_list_line_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  // The 4 comes out of the line's own height: a line of 84 leaves 80 for the note's row.
  s.padding = Edges{0, 8, 4, 8};
  return s;
}

theme::StyleRecord note_list_empty_style(bool shown) {
  auto s = sized_text(theme::caption_size(), theme::color(T::TextSecondary));
  s.width = Length::percent(100);
  s.padding = Edges{12, 12, 12, 12};
  // Taken out of the layout instead of being made invisible, so the padding leaves no blank band
  // above the rows.
  if (!shown) s.display = Display::None;
  return s;
}

theme::StyleRecord note_row_style(bool selected) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  s.row_gap = 4;
  s.column_gap = 4;
  s.padding = Edges{8, 8, 8, 8};
  s.radius = 6;
  s.cursor = Cursor::Pointer;
  // Selection has no hover variant, so the pointer cannot hide the selected background. The border
  // is 1 wide in both cases, which keeps the content in place when the selection moves.
  if (selected) {
    s.background = theme::color(T::BgSelected);
    s.set_border(1, theme::color(T::TextAccent));
  } else {
    s.set_border(1, theme::color(T::BorderSubtle));
    s.hover.edit().background = theme::color(T::BgHover);
  }
  return s;
}

theme::StyleRecord note_row_head_style() { return full_row(6); }

theme::StyleRecord note_row_dot_style(std::optional<core::TagColor> dot) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  // The minimum width and the zero shrink keep the dot round beside a long title; a radius of 4 is
  // half its side of 8.
  s.min_width = Length::px(8);
  s.radius = 4;
  s.flex_shrink = 0;
  // A note without a colour of its own falls back to the theme's note colour.
  s.background = dot ? theme::tag_color(*dot) : theme::color(T::EventNote);
  return s;
}

theme::StyleRecord note_row_title_style() {
  const auto t = theme::current();
  auto s = sized_text(theme::caption_size(), theme::direct_color(T::TextPrimary));
  s.font_weight = t.fonts.weight_emphasis;
  s.flex_grow = 1;
  // The ellipsis needs this: the title must be able to shrink below its text before the text can
  // be cut.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord note_row_date_style() {
  auto s = sized_text(small_size(), theme::color(T::TextSecondary));
  // The date keeps its full width, so in a tight row it is the title that gives way.
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord note_row_preview_style(bool shown) {
  auto s = sized_text(small_size(), theme::color(T::TextSecondary));
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  // A note without preview text gives the space back to the rest of the row.
  if (!shown) s.display = Display::None;
  return s;
}

theme::StyleRecord row_chip_style() {
  auto s = sized_text(small_size(), theme::color(T::TextSecondary));
  s.padding = Edges{1, 6, 1, 6};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  return s;
}

theme::StyleRecord note_row_attached_style() {
  auto s = row_chip_style();
  s.color = theme::color(T::TextSecondary);
  return s;
}

theme::StyleRecord note_row_provenance_style() {
  auto s = sized_text(small_size(), theme::color(T::TextSecondary));
  s.italic = true;
  // Bounded to the row's width so that a long line ends in an ellipsis instead of widening the
  // row.
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord filter_bar_empty_style() {
  auto s = sized_text(theme::caption_size(), theme::color(T::TextSecondary));
  s.padding = Edges{10, 10, 10, 10};
  return s;
}

theme::StyleRecord filter_bar_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = Edges{4, 0, 4, 0};
  return s;
}

theme::StyleRecord filter_bar_clear_style(bool shown) {
  auto s = sized_text(theme::caption_size(), theme::color(T::TextAccent));
  s.width = Length::percent(100);
  s.set_padding(10, 6);
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  if (!shown) s.display = Display::None;
  return s;
}

theme::StyleRecord filter_bar_scroll_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // A short list of options stays as small as its rows; a long one stops at 320.
  s.max_height = Length::px(320);
  return s;
}

theme::StyleRecord filter_bar_row_style() {
  auto s = full_row(8);
  s.set_padding(10, 6);
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord filter_bar_check_style() {
  auto s = sized_text(theme::caption_size(), theme::color(T::TextAccent));
  // A fixed column, so labels line up whether or not a row carries its mark.
  s.width = Length::px(14);
  s.min_width = Length::px(14);
  return s;
}

theme::StyleRecord filter_bar_label_style() { return theme::caption_fill_text_style(); }

theme::StyleRecord filter_bar_kind_style() {
  return sized_text(small_size(), theme::color(T::TextSecondary));
}

}  // namespace vek::app::notes
