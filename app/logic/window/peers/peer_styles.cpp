/*
 * Builds each look as a fresh style record, starting from an empty one or from a small helper and
 * setting the fields it needs. Colours and fonts are looked up at each call and nothing is cached,
 * so a record kept across a theme change holds the old values. The helpers full, caption and field
 * carry the common parts, and a change to one reaches each style built on it.
 */
#include "app/logic/window/peers/peer_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::peers {

namespace {
using theme::AlignItems;
using theme::Cursor;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// Both gaps are set, so the spacing is the same in a row, in a column and between wrapped lines.
void gaps(StyleRecord& s, double g) {
  s.row_gap = g;
  s.column_gap = g;
}

StyleRecord full(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  gaps(s, gap);
  return s;
}

StyleRecord caption() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  return s;
}

// The ticker and tag name inputs share this and differ in width alone.
StyleRecord field(double width) {
  StyleRecord s = caption();
  s.width = Length::px(width);
  s.set_padding(8, 4);
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 6;
  s.color = theme::color(T::TextPrimary);
  return s;
}
}  // namespace

StyleRecord body_stack_style() { return full(12); }

StyleRecord editor_stack_style() {
  StyleRecord s;
  gaps(s, 8);
  // Start lets the children keep their own width although the stack spans its parent.
  s.align_items = AlignItems::Start;
  s.width = Length::percent(100);
  return s;
}

StyleRecord chip_row_style() {
  StyleRecord s;
  gaps(s, 6);
  s.align_items = AlignItems::Center;
  // A full list of twelve chips may not fit on one line; the row gap then separates the lines.
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

StyleRecord entry_row_style() {
  StyleRecord s;
  gaps(s, 12);
  // Start, not Center: the input's side grows downwards when suggestions open, and centring would
  // move its neighbour down with it.
  s.align_items = AlignItems::Start;
  return s;
}

StyleRecord input_stack_style() {
  StyleRecord s;
  gaps(s, 2);
  s.align_items = AlignItems::Start;
  return s;
}

StyleRecord ticker_input_style() { return field(180); }

StyleRecord bordered_chip_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  gaps(s, 2);
  s.padding = {3, 8, 3, 8};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 12;
  s.background = theme::color(T::BgSurface);
  return s;
}

StyleRecord chip_remove_style() {
  StyleRecord s;
  s.font_size = 9;
  s.color = theme::color(T::TextTertiary);
  s.cursor = Cursor::Pointer;
  s.padding.left = 4;
  // Only the colour is set for hovering, so the mark keeps its size and place under the pointer.
  s.hover.edit().color = theme::color(T::TextNegative);
  return s;
}

StyleRecord suggestion_row_style() {
  StyleRecord s = full(8);
  s.align_items = AlignItems::Center;
  s.set_padding(8, 5);
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

StyleRecord suggestion_symbol_style() {
  StyleRecord s = caption();
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(T::TextPrimary);
  // A symbol 40 wide still takes 56, so with the row's gap of 8 whatever follows starts at 64 and
  // lines up from row to row. A symbol wider than 56 pushes it further.
  s.min_width = Length::px(56);
  return s;
}

StyleRecord bordered_list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 6;
  return s;
}

StyleRecord suggestions_box_style() {
  StyleRecord s;
  // A fixed width, so long names do not stretch the box; it is 40 wider than the ticker input.
  s.width = Length::px(220);
  return s;
}

StyleRecord caption_secondary_note_style() {
  StyleRecord s = caption();
  s.color = theme::color(T::TextSecondary);
  s.padding = {8, 8, 8, 8};
  return s;
}

StyleRecord save_as_tag_button_style() {
  StyleRecord s = caption();
  s.set_padding(10, 4);
  s.cursor = Cursor::Pointer;
  s.radius = 4;
  s.set_border(1, theme::direct_color(T::BorderDefault));
  s.color = theme::color(T::TextSecondary);
  s.hover.edit().color = theme::direct_color(T::TextPrimary);
  return s;
}

StyleRecord naming_row_style() {
  StyleRecord s;
  gaps(s, 6);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord tag_name_input_style() { return field(140); }

StyleRecord create_button_style() {
  StyleRecord s = caption();
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.set_padding(10, 4);
  s.cursor = Cursor::Pointer;
  s.radius = 4;
  // The usual roles are swapped: a text colour fills the button and a background colour draws its
  // label.
  s.background = theme::color(T::TextAccent);
  s.color = theme::direct_color(T::BgPrimary);
  return s;
}

StyleRecord cancel_button_style() {
  StyleRecord s = caption();
  s.color = theme::color(T::TextSecondary);
  s.hover.edit().color = theme::color(T::TextSecondary);
  s.cursor = Cursor::Pointer;
  s.padding.left = 6;
  s.padding.right = 6;
  return s;
}

StyleRecord scatter_card_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  return s;
}

StyleRecord scatter_section_style() { return full(6); }

StyleRecord caption_row_style() { return full(0); }

StyleRecord comparison_row_style() {
  StyleRecord s = full(16);
  s.align_items = AlignItems::Start;
  return s;
}

StyleRecord comparison_column_style() { return full(16); }

StyleRecord table_side_style() {
  StyleRecord s;
  // A basis of 0 leaves the whole row to be shared by the grow factors, 3 here to 2 in
  // scatter_side_style. A row 1000 wide with a gap of 16 leaves 984, which gives 590.4 and 393.6.
  s.flex_basis = Length::px(0);
  s.flex_grow = 3;
  // Without a minimum of 0 a flex item does not shrink below its content, and a wide table would
  // push the scatter side out.
  s.min_width = Length::px(0);
  return s;
}

StyleRecord scatter_side_style() {
  StyleRecord s;
  s.flex_basis = Length::px(0);
  s.flex_grow = 2;
  // The 2 in 5 share reaches 280 in a row 716 wide, (716 - 16) * 2 / 5; in a narrower row this
  // side stays at 280 and the table gives way.
  s.min_width = Length::px(280);
  return s;
}

StyleRecord axis_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  // Wrapped lines sit closer together than neighbours on one line, 2 against 4.
  s.row_gap = 2;
  s.column_gap = 4;
  return s;
}

StyleRecord metric_chip_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  gaps(s, 2);
  return s;
}

}  // namespace vek::app::peers
