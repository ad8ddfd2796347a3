/*
 * Builds the note editor's style records, returned by value, from theme values and the arguments.
 * The helpers at the top give a base record with gaps, centring, full width, click feedback or a
 * fixed round size; the public functions nest these and then set fields, so a later assignment
 * wins over the helper's. Some public styles are bases for others: the date and web-address inputs
 * start from field_input_style, and the link button's label reuses the add-property label. Several
 * sizes depend on each other across functions, above all in the property rows.
 */
#include "app/logic/pages/notes/editor/editor_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/attachment_styles.h"
#include "app/logic/pages/notes/style_parts.h"

namespace vek::app::notes {

namespace {
using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;
using theme::StyleRecord;

// Sets both gaps, so the same base serves a row, a column and the lines of a wrapped row.
StyleRecord gaps(double gap) {
  StyleRecord s;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord centred(double gap) {
  auto s = gaps(gap);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord with_full_width(StyleRecord s) {
  s.width = Length::percent(100);
  return s;
}

// Replaces the whole hover record, so a caller's own hover changes must be made after this call.
StyleRecord clickable(StyleRecord s) {
  s.cursor = Cursor::Pointer;
  s.hover = theme::hover_background_style();
  return s;
}

// The minimum sizes and the zero shrink factor stop a crowded row from squeezing the shape, and a
// radius of half the side makes it a circle: side 14 gives radius 7. Hover is left alone, so that
// callers can show it as a ring.
StyleRecord sized(StyleRecord s, double side) {
  s.width = Length::px(side);
  s.height = Length::px(side);
  s.min_width = Length::px(side);
  s.min_height = Length::px(side);
  s.radius = side / 2;
  s.flex_shrink = 0;
  s.cursor = Cursor::Pointer;
  return s;
}

// A tag colour's swatch: ringed in TextPrimary (the theme's own) while chosen, else ringed
// in TextSecondary only under the pointer.
StyleRecord colour_swatch(uint8_t color, bool selected, double side) {
  auto s = sized(StyleRecord{}, side);
  const auto all = core::TagColor::all();
  // The remainder keeps the index inside the list whatever number is passed: a value equal to the
  // list's size wraps round to the first colour.
  s.background = theme::tag_color(all[color % all.size()]);
  if (selected) {
    s.set_border(2, theme::direct_color(T::TextPrimary));
  } else {
    s.hover.edit().set_border(2, theme::color(T::TextSecondary));
  }
  return s;
}
}  // namespace

theme::StyleRecord editor_root_style(bool compact) {
  auto s = with_full_width(gaps(10));
  // The compact form returns before any height is set, so its height follows its content. The full
  // form fills its parent, and the zero minimum height lets it become shorter than its content
  // instead of overflowing.
  if (compact) {
    s.padding = theme::Edges{10, 10, 10, 10};
    return s;
  }
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  s.padding.bottom = 14;
  return s;
}

theme::StyleRecord header_band_style() {
  auto s = with_full_width({});
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  return s;
}

theme::StyleRecord header_column_style(bool readable) {
  auto s = with_full_width(gaps(10));
  s.flex_shrink = 0;
  s.padding = theme::Edges{20, 28, std::nullopt, 28};
  // Without a value from header_max_width no limit is set, and the column keeps the full width.
  if (const auto max = header_max_width(readable)) s.max_width = Length::px(*max);
  return s;
}

theme::StyleRecord title_input_style() {
  const auto t = theme::current();
  auto s = with_full_width({});
  s.padding.top = 4;
  s.padding.bottom = 4;
  s.font_size = theme::scaled_size(t, t.fonts.size_page_title);
  s.font_weight = t.fonts.weight_title;
  s.color = theme::direct_color(T::TextPrimary);
  s.background = theme::direct_color(T::BgPrimary);
  // Border and outline are zero both at rest and in focus, so the title reads as plain text while
  // it is edited.
  s.set_border(0, theme::direct_color(T::BgPrimary));
  auto& focus = s.focus.edit();
  focus.set_border(0, theme::direct_color(T::BgPrimary));
  focus.outline_width = 0;
  return s;
}

theme::StyleRecord error_line_style() {
  auto s = with_full_width({});
  s.font_size = small_size();
  s.color = theme::color(T::TextNegative);
  return s;
}

theme::StyleRecord outside_notice_style() {
  auto s = with_full_width(gaps(8));
  s.set_padding(10, 8);
  s.radius = 6;
  s.background = theme::color(T::BgWarning);
  s.set_border(1, theme::direct_color(T::TextWarning));
  return s;
}

theme::StyleRecord outside_notice_text_style() {
  auto s = with_full_width({});
  s.font_size = small_size();
  s.color = theme::color(T::TextPrimary);
  // Wrapping keeps a long notice fully readable in a narrow panel.
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord outside_answers_style() { return with_full_width(centred(8)); }

theme::StyleRecord body_area_style(bool compact, BodyPadding padding) {
  auto s = with_full_width({});
  // The compact body ignores the padding argument and does not grow. In the full layout the body
  // takes the height that its siblings leave, but asks for at least 160 px.
  if (compact) return s;
  s.flex_grow = 1;
  s.min_height = Length::px(160);
  s.padding.left = padding.left;
  s.padding.right = padding.right;
  return s;
}

theme::StyleRecord footer_style() {
  auto s = with_full_width(centred(8));
  s.flex_shrink = 0;
  s.padding.top = 4;
  return s;
}

theme::StyleRecord cancel_button_style() {
  auto s = clickable({});
  s.set_padding(12, 5);
  s.radius = 4;
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextSecondary);
  s.set_border(1, theme::direct_color(T::BorderDefault));
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord save_button_style() {
  const auto t = theme::current();
  StyleRecord s;
  s.set_padding(12, 5);
  s.radius = 4;
  s.font_size = theme::caption_size();
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(T::TextInverse);
  s.background = theme::color(T::TextAccent);
  s.cursor = Cursor::Pointer;
  // Repeats the resting fill, so the button stays in the accent colour under the pointer.
  s.hover.edit().background = theme::color(T::TextAccent);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord properties_box_style() {
  auto s = with_full_width({});
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord properties_header_style() {
  auto s = with_full_width(centred(8));
  s.set_padding(8, 6);
  s.radius = 6;
  // The whole row lights up under the pointer, but the pointer cursor is set on the toggle inside
  // it, by properties_toggle_style.
  s.hover = theme::hover_background_style();
  return s;
}

theme::StyleRecord properties_toggle_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Lets the toggle become narrower than its content. Without this a long summary would push
  // against the rest of the header row instead of being shortened.
  s.min_width = Length::px(0);
  s.cursor = Cursor::Pointer;
  return s;
}

theme::StyleRecord properties_toggle_row_style() { return with_full_width(centred(8)); }

theme::StyleRecord disclosure_arrow_style() {
  StyleRecord s;
  // A fixed width that does not shrink keeps what follows the arrow in place, whichever glyph is
  // shown.
  s.width = Length::px(12);
  s.flex_shrink = 0;
  s.font_size = small_size();
  s.color = theme::color(T::TextTertiary);
  return s;
}

theme::StyleRecord properties_caption_style() {
  const auto t = theme::current();
  StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = small_size();
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(T::TextSecondary);
  return s;
}

theme::StyleRecord colour_dot_style(std::optional<uint8_t> color) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  s.min_width = Length::px(8);
  s.radius = 4;
  s.flex_shrink = 0;
  const auto all = core::TagColor::all();
  // No colour and colour 0 are different: nullopt shows the EventNote colour, while 0 shows the
  // first tag colour. Numbers past the end wrap round as they do for the swatches.
  s.background = color ? theme::tag_color(all[*color % all.size()]) : theme::color(T::EventNote);
  return s;
}

theme::StyleRecord summary_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Growing fills the free width, and the zero minimum lets the text shrink far enough for the
  // ellipsis to appear.
  s.min_width = Length::px(0);
  s.font_size = small_size();
  s.color = theme::color(T::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord add_property_style() {
  auto s = clickable(centred(6));
  s.flex_shrink = 0;
  s.color = theme::color(T::TextAccent);
  s.set_padding(8, 3);
  s.radius = 6;
  return s;
}

theme::StyleRecord add_property_label_style() {
  StyleRecord s;
  s.font_size = small_size();
  s.color = theme::color(T::TextAccent);
  return s;
}

theme::StyleRecord properties_scroll_style() {
  auto s = with_full_width({});
  // This is a limit and not a height: a short list of properties takes just the room it needs, and
  // a long one stops at 300 px.
  s.max_height = Length::px(300);
  return s;
}

theme::StyleRecord compact_properties_style() {
  auto s = with_full_width(gaps(10));
  s.padding = theme::Edges{std::nullopt, 8, 8, 8};
  return s;
}

theme::StyleRecord compact_dates_row_style() {
  auto s = with_full_width(gaps(12));
  // Lines up the lower edges of items that differ in height.
  s.align_items = AlignItems::End;
  return s;
}

theme::StyleRecord range_group_style() {
  auto s = gaps(3);
  s.flex_shrink = 0;
  s.align_items = AlignItems::Start;
  return s;
}

theme::StyleRecord compact_block_style() { return with_full_width(gaps(5)); }

theme::StyleRecord pill_style() {
  auto s = clickable({});
  s.font_size = small_size();
  s.color = theme::color(T::TextAccent);
  s.set_padding(8, 3);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 10;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord pill_row_style() { return centred(6); }

theme::StyleRecord compact_swatch_row_style() {
  auto s = centred(6);
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.column_gap = 6;
  // Wrapped lines of swatches stand 8 px apart, wider than the 6 px that centred gave both gaps.
  s.row_gap = 8;
  return s;
}

theme::StyleRecord compact_swatch_style(uint8_t color, bool selected) {
  return colour_swatch(color, selected, 18);
}

theme::StyleRecord auto_pill_style(bool selected) {
  auto s = clickable({});
  s.font_size = small_size();
  s.color = theme::color(T::TextSecondary);
  s.set_padding(6, 2);
  s.radius = 9;
  s.flex_shrink = 0;
  // Selection changes the colour of the border and not its width, so choosing the pill does not
  // resize it.
  s.set_border(1, selected ? theme::direct_color(T::TextPrimary) : theme::color(T::BorderSubtle));
  return s;
}

theme::StyleRecord properties_panel_style() {
  auto s = with_full_width({});
  s.padding.bottom = 4;
  return s;
}

theme::StyleRecord date_value_style() {
  auto s = with_full_width(centred(8));
  // Two 200 px date boxes with an 8 px gap already need 408 px. In a narrower panel the end-date
  // group, which does not shrink, moves to the next line as one piece.
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord date_box_style() {
  StyleRecord s;
  s.width = Length::px(200);
  // Width, minimum width and the zero shrink factor together hold the box at 200 px, however
  // little room the row has.
  s.min_width = Length::px(200);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord end_date_group_style() {
  auto s = centred(8);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord range_arrow_style() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextTertiary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord range_toggle_style(bool on) {
  auto s = clickable({});
  s.font_size = small_size();
  s.set_padding(6, 2);
  s.radius = 6;
  s.color = theme::color(on ? T::TextAccent : T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord chip_value_style() {
  auto s = with_full_width(centred(6));
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord link_button_style(bool open) {
  auto s = clickable(centred(5));
  s.color = theme::color(T::TextAccent);
  s.set_padding(8, 3);
  s.set_border(1, theme::color(open ? T::TextAccent : T::BorderSubtle));
  s.radius = 10;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord link_button_label_style() { return add_property_label_style(); }

theme::StyleRecord url_line_style(bool open) {
  auto s = with_full_width({});
  // The 150 px inset is the sum of a property row's 10 px side padding, its 132 px name column and
  // its 8 px gap, so the line starts where the values above it start. Change it together with
  // property_row_style and property_name_column_style.
  s.padding = theme::Edges{std::nullopt, 10, 8, 150};
  // A closed line takes no space at all, its padding included.
  if (!open) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord colour_value_style() { return centred(12); }

theme::StyleRecord swatch_row_style() {
  auto s = centred(6);
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord swatch_style(uint8_t color, bool selected) { return colour_swatch(color, selected, 14); }

theme::StyleRecord auto_swatch_style(bool selected) {
  // No background is set, which tells this swatch apart from the coloured ones. Its ring is there
  // at rest as well, 1 px wide, since without a fill nothing else would show it.
  auto s = sized({}, 14);
  if (selected) {
    s.set_border(2, theme::direct_color(T::TextPrimary));
  } else {
    s.set_border(1, theme::color(T::BorderStrong));
    s.hover.edit().set_border(1, theme::color(T::TextSecondary));
  }
  return s;
}

theme::StyleRecord labeled_field_style() { return with_full_width(gaps(3)); }

theme::StyleRecord property_row_style() {
  auto s = with_full_width(centred(8));
  s.min_height = Length::px(28);
  s.padding = theme::Edges{2, 10, 2, 10};
  // The divider belongs to the top of the row, so the first row is also set off from what stands
  // above it.
  s.border_top = theme::BorderSide{1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord property_name_column_style() {
  auto s = centred(8);
  // Held fixed so that the values of all rows start at the same place; url_line_style counts on
  // this width.
  s.width = Length::px(132);
  s.min_width = Length::px(132);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord property_icon_style() {
  StyleRecord s;
  s.width = Length::px(13);
  s.height = Length::px(13);
  s.min_width = Length::px(13);
  s.min_height = Length::px(13);
  s.flex_shrink = 0;
  s.color = theme::color(T::TextTertiary);
  return s;
}

theme::StyleRecord property_value_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord field_input_style() {
  auto s = note_text_field_style();
  // Clears the outline alone; whatever else note_text_field_style sets for focus stays in force.
  s.focus.edit().outline_width = 0;
  return s;
}

theme::StyleRecord date_field_style() { return with_full_width(centred(6)); }

theme::StyleRecord date_input_style() {
  auto s = field_input_style();
  s.flex_grow = 1;
  // Lets the input shrink below its natural width, so that it gives way to its neighbours in the
  // date field's row.
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord url_entry_row_style() { return with_full_width(centred(6)); }

theme::StyleRecord url_input_style() {
  auto s = field_input_style();
  s.width = Length::percent(100);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

}  // namespace vek::app::notes
