/*
 * Turns the active theme and a few passed-in facts (column look, widths, selection, hover, scroll)
 * into style records for the table's parts. The functions keep no state: each fills a new record
 * or the one handed to it, so a call after a change gives the current look. Header and data cells
 * both get their widths from column_width_style, and the group, cash and sum lines share
 * line_frame, which keeps them lined up. Colours come from theme::color or from stored, which
 * looks at the palette's own entry alone.
 */
#include "app/logic/kit/components/table/styles.h"

#include <array>
#include <cstdint>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/read_in_place.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/records.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// The palette's own entry, without the fallback chain (the table's styles read it too).
theme::Color stored(const theme::Theme& t, ThemeToken token) {
  // A token the palette lacks becomes kFallbackGrey, so callers have a colour to use in either
  // case.
  return core::theme::token_color(t, token).value_or(theme::kFallbackGrey);
}

}  // namespace

StyleRecord body_text_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.color = stored(t, ThemeToken::TextPrimary);
  return s;
}

}  // namespace vek::app::components

namespace vek::app::components::table {

namespace {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

void bottom_rule(StyleRecord& s, theme::Color colour) {
  s.border_bottom.width = 1;
  s.border_bottom.color = colour;
}

// The minimum repeats the width because a flex item may otherwise be shrunk below it. A row in a
// narrower view then runs past the edge instead of squeezing its cells.
void fixed_width(StyleRecord& s, double width) {
  s.width = Length::px(width);
  s.min_width = Length::px(width);
}

// Size, weight and colour of a line's text.
StyleRecord line_text(double size, std::optional<uint16_t> weight, theme::Color colour) {
  StyleRecord s;
  s.font_size = theme::read_current([&](const theme::Theme& t) { return theme::scaled_size(t, size); });
  // With no weight given the field stays empty, so the record states no weight of its own.
  s.font_weight = weight;
  s.color = colour;
  return s;
}

StyleRecord line_frame(double row_width, double row_height, theme::Color rule) {
  StyleRecord s;
  fixed_width(s, row_width);
  s.height = Length::px(row_height);
  s.padding.left = 12;
  s.padding.right = 12;
  s.align_items = theme::AlignItems::Center;
  bottom_rule(s, rule);
  return s;
}

// Asked for every cell of every row a table builds or measures: the theme is read in place.
StyleRecord cell_text(StyleRecord s, const ColumnLook& column, theme::Color colour) {
  s = column_width_style(std::move(s), column);
  s.set_padding(kCellPadding, 8);
  s.font_size =
      theme::read_current([](const theme::Theme& t) { return theme::scaled_size(t, t.fonts.size_body); });
  s.color = colour;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.align_items = theme::AlignItems::Center;
  // Only right-aligned columns set this; for the others a justification already in the incoming
  // record stays as it was.
  if (column.align_right) s.justify_content = theme::JustifyContent::End;
  return s;
}

}  // namespace

StyleRecord column_width_style(StyleRecord s, bool flex, double width) {
  if (flex) {
    // A zero basis shares the row's free width evenly, whatever the cells contain. Two flex
    // columns with 300 px between them get 150 each; if one has a minimum of 200, it takes 200 and
    // leaves 100 to the other.
    s.flex_basis = Length::px(0);
    s.flex_grow = 1;
    s.flex_shrink = 1;
    s.min_width = Length::px(width);
  } else {
    // Width, minimum and maximum agree and the cell neither grows nor shrinks, so a long text
    // cannot widen its column; the cell styles end it with an ellipsis.
    s.width = Length::px(width);
    s.min_width = Length::px(width);
    s.max_width = Length::px(width);
    s.flex_shrink = 0;
    s.flex_grow = 0;
  }
  return s;
}

StyleRecord column_width_style(StyleRecord s, const ColumnLook& column) {
  s = column_width_style(std::move(s), column.flex, column.width);
  // Only the minimum of the fixed branch is left in force, so a measured column of width 80 is at
  // least 80 and can be given more. column_look never sets both flags; the second test keeps a
  // flex column's sizing untouched if a look built elsewhere does.
  if (column.measured && !column.flex) {
    s.width.reset();
    s.max_width.reset();
  }
  return s;
}

StyleRecord header_cell_style(const ColumnLook& column, bool sorted) {
  const theme::Theme t = theme::current();
  StyleRecord s = column_width_style({}, column);
  // The 8 at the sides equals kCellPadding, so a header's text starts and ends at the same x as
  // the texts in the cells below it.
  s.set_padding(8, 10);
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_strong;
  // The other columns' names are read too: secondary, never the faint tone.
  s.color = sorted ? stored(t, ThemeToken::TextPrimary) : theme::color(t, ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.align_items = theme::AlignItems::Center;
  if (column.align_right) s.justify_content = theme::JustifyContent::End;
  if (column.sortable) s.cursor = theme::Cursor::Pointer;
  return s;
}

StyleRecord cell_text_style(StyleRecord s, const ColumnLook& column, theme::Color colour, bool bold) {
  s = cell_text(std::move(s), column, colour);
  // Without `bold` the weight is not reset: one set in the incoming record stays.
  if (bold) s.font_weight = theme::read_current([](const theme::Theme& t) { return t.fonts.weight_strong; });
  return s;
}

// Gives the same result as cell_text_style with `bold` false.
StyleRecord plain_cell_style(StyleRecord s, const ColumnLook& column, theme::Color colour) {
  return cell_text(std::move(s), column, colour);
}

StyleRecord header_bar_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::percent(100);
  // A zero minimum lets the bar be narrower than the row of cells inside it, whose width
  // header_row_style fixes.
  s.min_width = Length::px(0);
  s.flex_shrink = 0;
  s.background = theme::color(t, ThemeToken::BgSecondary);
  bottom_rule(s, stored(t, ThemeToken::BorderDefault));
  return s;
}

double least_inset_row_width(const std::vector<ColumnSize>& columns) {
  // With insets of 4, columns that need 300 at their least make a row of 308.
  return least_row_width(columns) + 2 * kRowInset;
}

StyleRecord header_row_style(double row_width) {
  StyleRecord s;
  // The insets count as part of row_width, so the cells share row_width less 8, the same width
  // column_amount_box passes to column_spans.
  fixed_width(s, row_width);
  s.padding.left = kRowInset;
  s.padding.right = kRowInset;
  return s;
}

StyleRecord sticky_header_style(double sticky_width) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.position = theme::Position::Absolute;
  // Padding on a parent does not shift an absolutely placed box, so the inset is repeated here for
  // the sticky headers to land exactly on the cells they cover.
  s.inset.left = kRowInset;
  s.inset.top = 0;
  fixed_width(s, sticky_width);
  s.background = theme::color(t, ThemeToken::BgSecondary);
  bottom_rule(s, stored(t, ThemeToken::BorderDefault));
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord row_base_style(StyleRecord s, double row_height) {
  const theme::Theme t = theme::current();
  s.width = Length::percent(100);
  s.height = Length::px(row_height);
  s.padding.left = kRowInset;
  s.padding.right = kRowInset;
  bottom_rule(s, theme::color(t, ThemeToken::BorderSubtle));
  s.align_items = theme::AlignItems::Center;
  s.hover.edit().background = theme::color(t, ThemeToken::BgHover);
  return s;
}

StyleRecord row_style(bool selected, double row_width, double row_height) {
  StyleRecord s = row_base_style({}, row_height);
  // Replaces the full width set by row_base_style, so a row wider than the view keeps its columns
  // in place under sideways scroll.
  fixed_width(s, row_width);
  // The bar of the row the keys reached stands in the inset, so the cells stay in place and
  // it tells that row apart from the one under the pointer.
  s.padding.left = kRowInset - theme::kWalkedBarWidth;
  // An unselected row has the border too, only transparent: bar and reduced padding add up to
  // kRowInset in both states, so selecting a row shifts nothing. This needs kWalkedBarWidth to be
  // no larger than kRowInset, or the padding turns negative.
  s.border_left = {theme::kWalkedBarWidth, selected ? theme::walked_bar_color() : theme::Color{0, 0, 0, 0}};
  if (selected) {
    const theme::Color bg = theme::color(ThemeToken::BgSelected);
    s.background = bg;
    // Overrides the BgHover that row_base_style has already put into the hover style, so this must
    // come after that call.
    s.hover.edit().background = bg;
  }
  return s;
}

StyleRecord anchored_row_style(bool selected, double row_width, double row_height) {
  StyleRecord s = row_style(selected, row_width, row_height);
  // With no inset set, the row stays where it was but becomes the box against which the absolute
  // overlay of sticky_cells_style is placed.
  s.position = theme::Position::Relative;
  return s;
}

StyleRecord sticky_cells_style(bool selected, bool hovered, double scroll_x, double sticky_width,
                               double row_height) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.left = sticky_left(scroll_x);
  s.inset.top = 0;
  fixed_width(s, sticky_width);
  s.height = Length::px(row_height);
  // Selected is tested before hovered to agree with row_style, where selection wins under the
  // pointer. BgPrimary is painted explicitly because an unselected row has no background of its
  // own to copy. `hovered` is passed in since the row's hover colour lies beneath this box.
  s.background = theme::color(selected  ? ThemeToken::BgSelected
                              : hovered ? ThemeToken::BgHover
                                        : ThemeToken::BgPrimary);
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord centred_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {48, 48, 48, 48};
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord group_row_style(double row_width, double row_height) {
  const theme::Theme t = theme::current();
  StyleRecord s = line_frame(row_width, row_height, theme::color(t, ThemeToken::BorderSubtle));
  s.background = theme::color(t, ThemeToken::BgSecondary);
  return s;
}

StyleRecord cash_row_style(double row_width, double row_height) {
  return line_frame(row_width, row_height, theme::color(ThemeToken::BorderSubtle));
}

StyleRecord sum_row_style(double row_width, double row_height) {
  return line_frame(row_width, row_height, stored(theme::current(), ThemeToken::BorderDefault));
}

std::optional<ColumnSpan> column_amount_box(const std::vector<ColumnSize>& columns, size_t column,
                                            double row_width) {
  // This also turns away an empty column list, so spans[0] below is not reached without columns.
  if (column >= columns.size()) return std::nullopt;
  const std::vector<ColumnSpan> spans = column_spans(columns, row_width - 2 * kRowInset);
  // Spans are measured from the first cell, so the left inset is added back to get row
  // coordinates. With spans 0 to 100, 100 to 180 and 180 to 240, column 2 ends at 4 + 180 + 60 =
  // 244 and its box starts at 4 + 100 = 104, making it 140 wide. Column 0 has no column before it
  // and gets just its own cell.
  const double end = kRowInset + spans[column].left + spans[column].width;
  const double start = kRowInset + (column == 0 ? 0 : spans[0].left + spans[0].width);
  return ColumnSpan{start, end - start};
}

StyleRecord column_amount_style(const ColumnSpan& box, double row_height) {
  StyleRecord s = body_text_style();
  s.position = theme::Position::Absolute;
  s.inset.left = box.left;
  s.inset.top = 0;
  fixed_width(s, box.width);
  s.height = Length::px(row_height);
  s.padding.right = kCellPadding;
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::End;
  return s;
}

StyleRecord group_label_style() {
  const theme::Theme t = theme::current();
  return line_text(t.fonts.size_small, t.fonts.weight_strong, stored(t, ThemeToken::TextPrimary));
}

StyleRecord group_badge_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = line_text(t.fonts.size_caption, std::nullopt, theme::color(t, ThemeToken::TextSecondary));
  s.set_padding(6, 1);
  s.margin.left = 8;
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 4;
  return s;
}

theme::Color group_dot_color(std::string_view group_key, const GroupDot& dot) {
  if (dot.kind == GroupDot::Kind::ColorKey) {
    // A colour key that does not parse falls through to the hashed colour, so the dot still gets
    // one.
    if (const auto tag = core::TagColor::parse(dot.color_key)) return theme::tag_color(*tag);
  }
  // An account's group is keyed by its id: its dot takes the colour its rows' cells take.
  return theme::color(theme::hashed_category_token(group_key));
}

StyleRecord group_dot_style(std::string_view group_key, const GroupDot& dot) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  // Half the side of 8, which makes the square a circle; the zero shrink below keeps it round when
  // a long label crowds the line.
  s.radius = 4;
  s.flex_shrink = 0;
  s.margin.right = 8;
  s.background = group_dot_color(group_key, dot);
  return s;
}

StyleRecord group_value_caption_style(bool has_leading_value) {
  const theme::Theme t = theme::current();
  StyleRecord s = line_text(t.fonts.size_caption, std::nullopt, theme::color(t, ThemeToken::TextSecondary));
  s.padding.left = has_leading_value ? 12 : 0;
  return s;
}

StyleRecord group_value_style(bool secondary) {
  const theme::Theme t = theme::current();
  return line_text(t.fonts.size_small, t.fonts.weight_strong,
                   theme::color(t, secondary ? ThemeToken::TextSecondary : ThemeToken::TextPrimary));
}

StyleRecord sum_label_style() {
  const theme::Theme t = theme::current();
  return line_text(t.fonts.size_small, t.fonts.weight_strong, theme::color(t, ThemeToken::TextSecondary));
}

StyleRecord amount_flash_style(const std::optional<animation::FlashTint>& tint) {
  const theme::Theme t = theme::current();
  StyleRecord s = line_text(t.fonts.size_small, t.fonts.weight_strong, stored(t, ThemeToken::TextPrimary));
  // Without a tint the background is set to transparent rather than left empty, so the record
  // states one both during and after a flash.
  s.background = tint ? animation::flash_background(*tint) : theme::Color{0, 0, 0, 0};
  return s;
}

std::string masked_text(std::string_view text, bool amount) {
  // Text that is no amount never reaches the visibility module, so it comes back unchanged whether
  // or not amounts are hidden.
  return amount ? visibility::mask_amount(text) : std::string(text);
}

}  // namespace vek::app::components::table
