/*
 * Builds the style records of the widgets' small pieces and works out where bar fills sit. A few
 * private helpers set the common ground (monospace or plain text, a pinned width, a label that
 * gives way, a chip, a full-width box), and the public functions start from one of them or from an
 * empty record and override fields. Records are returned by value, so changing one result touches
 * no other, but changing a helper reaches every style built on it. The bar functions use no theme
 * and must give a drawable span for any double.
 */
#include "app/logic/pages/overview_grid/styles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::overview_grid {

namespace {
using theme::AlignItems;
using theme::Cursor;
using theme::Edges;
using theme::JustifyContent;
using theme::Length;
using theme::TextOverflow;

// Takes the theme as an argument so that the caller's family and colours come from the same copy.
std::string mono_family(const core::theme::Theme& t) {
  return theme::resolve_font_family(t.fonts.mono, "monospace");
}

// Monospace text of a fixed size in the tone.
StyleRecord mono(float size, Token tone) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = mono_family(t);
  s.font_size = size;
  s.color = theme::color(t, tone);
  return s;
}

// Only the weight is added, so a strong value keeps the family, size and colour rules of the
// ordinary monospace text.
StyleRecord mono_strong(float size, Token tone) {
  StyleRecord s = mono(size, tone);
  s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

// Sets no font family, unlike the monospace helpers.
StyleRecord plain(float size, Token tone) {
  StyleRecord s;
  s.font_size = size;
  s.color = theme::color(tone);
  return s;
}

// Turning shrinking off makes the width hold in a narrow row, so cells stay aligned from one row
// to the next and the flexible label gives up the space.
void fixed_width(StyleRecord& s, double width) {
  s.width = Length::px(width);
  s.flex_shrink = 0;
}

// The counterpart of a pinned cell. The zero minimum matters: a flex item otherwise refuses to
// become narrower than its content, and the text would push its neighbours out before any ellipsis
// showed.
void ellipsis_fill(StyleRecord& s) {
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = Length::px(0);
  s.text_overflow = TextOverflow::Ellipsis;
}

// Shared by toggle and range chips, so both kinds look the same. Selection changes only colours,
// never padding or font, and so a chip keeps its size when it is picked.
StyleRecord chip_record(bool selected) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = mono_family(t);
  s.font_size = 10.5F;
  s.set_padding(7, 2);
  s.radius = 4;
  s.cursor = Cursor::Pointer;
  if (selected) {
    s.background = theme::color(t, Token::BgSelected);
    s.color = theme::color(t, Token::TextPrimary);
  } else {
    s.color = theme::color(t, Token::TextSecondary);
    // Only an unselected chip reacts to the pointer; a selected one already has the primary
    // colour.
    s.hover.edit().color = theme::color(t, Token::TextPrimary);
  }
  return s;
}

StyleRecord full_width_record() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}
}  // namespace

StyleRecord widget_list_row_style() {
  StyleRecord s = full_width_record();
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  s.padding = theme::Edges{4, 2, 4, 2};
  s.min_height = theme::Length::px(28);
  s.border_bottom = {1, theme::color(Token::BorderSubtle)};
  return s;
}

// Builds on the plain list row, so a change to that row's height, gaps or rule also reaches
// clickable rows.
StyleRecord security_row_style() {
  StyleRecord s = widget_list_row_style();
  s.radius = 5;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(Token::BgHover);
  return s;
}

StyleRecord row_amount_style() { return mono(11.5F, Token::TextPrimary); }

// The End justification lines up the right edges of figures of different lengths, which works
// across rows only if callers pass the same width for a column.
StyleRecord mono_cell_end_style(Token tone, double width) {
  StyleRecord s = mono(11.5F, tone);
  fixed_width(s, width);
  s.justify_content = theme::JustifyContent::End;
  return s;
}

StyleRecord mono_symbol_cell_style(double width) {
  StyleRecord s = mono_strong(11.5F, Token::TextPrimary);
  fixed_width(s, width);
  return s;
}

StyleRecord widget_secondary_label_style() {
  StyleRecord s = plain(11, Token::TextSecondary);
  ellipsis_fill(s);
  return s;
}

// Here the size comes from the theme through scaled_size, where most texts in these widgets use
// fixed pixels.
StyleRecord widget_empty_label_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.color = theme::color(t, Token::TextSecondary);
  s.padding.top = 12;
  s.padding.bottom = 12;
  // A message longer than a small card is wide goes on in a second line.
  s.text_overflow = theme::TextOverflow::Wrap;
  // Lets the label become narrower than its text, without which it would not need to wrap.
  s.min_width = theme::Length::px(0);
  return s;
}

StyleRecord option_caption_style() {
  StyleRecord s = plain(10.5F, Token::TextSecondary);
  s.padding = theme::Edges{0, 0, 0, 0};
  return s;
}

StyleRecord stat_caption_style() { return plain(10, Token::TextSecondary); }
StyleRecord stat_value_style(Token tone) { return mono_strong(12, tone); }

// Has no fixed width, so it takes the room of its text and refuses to shrink below it.
StyleRecord mono_value_11_end_style() {
  StyleRecord s = mono(11, Token::TextPrimary);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  return s;
}

StyleRecord mono_value_10_5_end_secondary_style() {
  StyleRecord s = mono(10.5F, Token::TextSecondary);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  return s;
}

// May shrink and be cut but does not grow, so whatever follows it sits right after the text.
StyleRecord label_10_5_strong_secondary_style() {
  StyleRecord s = plain(10.5F, Token::TextSecondary);
  s.font_weight = theme::current().fonts.weight_strong;
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

StyleRecord mono_10_5_secondary_style() {
  StyleRecord s = mono(10.5F, Token::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

// Only the sides are padded; the height is left to the text and its container.
StyleRecord mono_pill_style() {
  StyleRecord s = mono(9.5F, Token::TextSecondary);
  s.padding.left = 5;
  s.padding.right = 5;
  s.radius = 7;
  s.background = theme::color(Token::BgMuted);
  s.flex_shrink = 0;
  return s;
}

// Only the colour changes on hover, so the text does not move under the pointer.
StyleRecord mono_link_10_style() {
  StyleRecord s = mono(10, Token::TextSecondary);
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  s.hover.edit().color = theme::color(Token::TextAccent);
  return s;
}

StyleRecord mono_value_sized_style(Token tone, float size) { return mono_strong(size, tone); }

// Width and height are both pinned and shrinking is off, so the clickable area stays square in a
// crowded row.
StyleRecord icon_control_style(double size) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = theme::Length::px(size);
  s.height = theme::Length::px(size);
  s.flex_shrink = 0;
  s.cursor = theme::Cursor::Pointer;
  s.color = theme::color(t, Token::TextSecondary);
  s.hover.edit().color = theme::direct_color(t, Token::TextPrimary);
  return s;
}

StyleRecord mono_text_style(float size, Token tone) { return mono(size, tone); }

// The fixed 13 px keeps the two arrows equally wide, whatever the width of their glyphs.
StyleRecord reorder_arrow_style() {
  StyleRecord s = plain(10, Token::TextTertiary);
  fixed_width(s, 13);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = theme::color(Token::TextAccent);
  return s;
}

StyleRecord secondary_fill_label_style() {
  StyleRecord s = plain(11, Token::TextSecondary);
  s.flex_grow = 1;
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

StyleRecord primary_12_label_style() { return plain(12, Token::TextPrimary); }

// Height comes from the caller so that the chip lines up with the legend rows it follows; the
// centring keeps its text in the middle of any such height.
StyleRecord more_chip_style(double height) {
  StyleRecord s = plain(10.5F, Token::TextSecondary);
  s.padding.left = 4;
  s.padding.right = 4;
  s.height = theme::Length::px(height);
  s.align_items = theme::AlignItems::Center;
  s.radius = 5;
  s.cursor = theme::Cursor::Pointer;
  // One edit of the hover record sets both colours, leaving the other fields of the hover state
  // alone.
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::color(Token::TextAccent);
  hover.background = theme::color(Token::BgHover);
  return s;
}

StyleRecord toggle_chip_style(bool selected) { return chip_record(selected); }

// The whole range is compared, so two custom ranges with different dates do not select each
// other's chip.
StyleRecord range_chip_style(const core::TimeRange& selected, const core::TimeRange& chip) {
  return chip_record(selected == chip);
}

StyleRecord note_row_style() {
  StyleRecord s = full_width_record();
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.set_padding(6, 4);
  s.margin.top = 8;
  s.margin.bottom = 2;
  s.radius = 5;
  s.background = theme::color(Token::BgMuted);
  return s;
}

StyleRecord option_chip_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 3;
  s.column_gap = 3;
  s.set_padding(7, 2);
  s.set_border(1, theme::color(t, Token::BorderSubtle));
  s.radius = 6;
  s.color = theme::color(t, Token::TextSecondary);
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::color(t, Token::TextAccent);
  // The hover border has the same 1 px width as the resting one; a different width would shift the
  // chip's content and its neighbours.
  hover.set_border(1, theme::color(t, Token::BorderFocus));
  return s;
}

// Zero basis with growth makes neighbouring cells share a row evenly rather than by the length of
// their texts.
StyleRecord stat_cell_style() {
  StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.flex_basis = theme::Length::px(0);
  s.flex_grow = 1;
  s.min_width = theme::Length::px(0);
  s.height = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = theme::AlignItems::Center;
  s.set_padding(10, 6);
  s.radius = 6;
  s.background = theme::color(Token::BgMuted);
  return s;
}

// Padding at the top alone sets the column off from whatever stands above it.
StyleRecord suggestions_column_style() {
  StyleRecord s = full_width_record();
  s.row_gap = 3;
  s.column_gap = 3;
  s.padding.top = 4;
  return s;
}

StyleRecord suggestion_line_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = full_width_record();
  s.font_size = 11;
  s.color = theme::color(t, Token::TextSecondary);
  s.set_padding(2, 3);
  s.radius = 5;
  s.cursor = theme::Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  hover.background = theme::color(t, Token::BgSelected);
  hover.color = theme::color(t, Token::TextPrimary);
  return s;
}

StyleRecord fixed_height_style(double height) {
  StyleRecord s;
  s.height = theme::Length::px(height);
  return s;
}

// Base of the dots and small icons, which add colour or radius to it.
StyleRecord square_style(double side) {
  StyleRecord s;
  s.width = theme::Length::px(side);
  s.height = theme::Length::px(side);
  s.flex_shrink = 0;
  return s;
}

StyleRecord filler_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

StyleRecord small_icon_style(core::theme::Color colour) {
  StyleRecord s = square_style(11);
  s.color = colour;
  return s;
}

StyleRecord bar_fill_style(core::theme::Color colour) {
  StyleRecord s;
  s.height = theme::Length::percent(100);
  s.radius = 2;
  s.background = colour;
  return s;
}

// 130 gives {0, 100}, -5 gives {0, 0}, and a NaN or infinite percent draws an empty bar.
BarSpan bar_fill_span(double percent) {
  const double w = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
  return {0, w};
}

// 20 gives {50, 20}, 70 is cut to {50, 50} and -70 to {0, 50}. The finite check has to come first,
// because a NaN would pass through min and end up in both fields.
BarSpan diverging_bar_span(double percent) {
  if (!std::isfinite(percent)) return {50, 0};
  const double w = std::min(std::fabs(percent), 50.0);
  return {percent >= 0 ? 50 : 50 - w, w};
}

// Takes the height left over and centres the bars in it, so a short list does not cling to the
// top.
StyleRecord bar_list_box_style() {
  StyleRecord s = full_width_record();
  s.justify_content = theme::JustifyContent::Center;
  s.flex_grow = 1;
  return s;
}

StyleRecord donut_side_legend_row_style() {
  StyleRecord s = full_width_record();
  s.height = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  return s;
}

// Shrinking is off so that a long legend cannot squeeze the band below the height asked for.
StyleRecord donut_band_style(double height) {
  StyleRecord s = full_width_record();
  s.height = theme::Length::px(height);
  s.flex_shrink = 0;
  return s;
}

StyleRecord legend_below_style() {
  StyleRecord s = full_width_record();
  s.padding.top = 6;
  return s;
}

StyleRecord gallery_max_height_style(double panel_height) {
  StyleRecord s = full_width_record();
  // A panel of 600 gives 546; one of 120 would give 66 and is raised to 80. A height that is not
  // finite also falls back to 80.
  const double cap = std::isfinite(panel_height) ? std::max(panel_height - 54, 80.0) : 80.0;
  s.max_height = theme::Length::px(cap);
  return s;
}

// A radius of half the side makes the square a circle.
StyleRecord market_session_dot_style(bool open) {
  StyleRecord s = square_style(6);
  s.radius = 3;
  s.background = theme::color(open ? Token::TextPositive : Token::TextTertiary);
  return s;
}

StyleRecord market_session_text_style() { return plain(10.5F, Token::TextSecondary); }

}  // namespace vek::app::overview_grid
