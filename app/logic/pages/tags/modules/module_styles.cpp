/*
 * Builds each look as a fresh style record returned by value, so a caller can change its copy
 * without touching another's. Small private builders stack up: one sets the gaps, the next adds
 * full width, and the table's row frame adds padding, centring and a bottom border. The header and
 * the member rows both start from that frame, which keeps their columns in line. Text sizes are
 * looked up in the current theme at each call rather than held here.
 */
#include "app/logic/pages/tags/modules/module_styles.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/read_in_place.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::tags {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Sets both gaps, so the spacing is the same whether the container lays out as a row, a column or
// wraps.
StyleRecord module_gapped(double gap) {
  StyleRecord s;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord full(double gap) {
  StyleRecord s = module_gapped(gap);
  s.width = Length::percent(100);
  return s;
}

// Shared by the header and the member rows: a change to the padding or gap here moves both
// together, and has to agree with kMembersPadding (12) and kMembersGap (8), the figures declared
// for the table's row.
StyleRecord table_row_frame() {
  StyleRecord s = full(8);
  s.padding = theme::Edges{8, 12, 8, 12};
  s.align_items = theme::AlignItems::Center;
  s.border_bottom = theme::BorderSide{1, theme::color(ThemeToken::BorderSubtle)};
  return s;
}

float body_size() {
  return theme::read_current(
      [](const core::theme::Theme& t) { return theme::scaled_size(t, t.fonts.size_body); });
}
}  // namespace

theme::StyleRecord members_header_style() { return table_row_frame(); }

theme::StyleRecord member_row_style(const std::optional<size_t>& selected, size_t index) {
  // The frame has to come first, since the left inset below is read back from the padding it sets.
  StyleRecord s = table_row_frame();
  s.cursor = theme::Cursor::Pointer;
  // The walked row's bar stands in the inset, so the cells stay under the header's.
  s.padding.left = *s.padding.left - theme::kWalkedBarWidth;
  // With no selection no row matches, not even row 0.
  const bool walked = selected && *selected == index;
  theme::mark_walked_row(s, walked);
  // The walked row gets no hover background, so pointing at it does not replace its selected look.
  if (!walked) s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

theme::StyleRecord member_ticker_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = body_size();
  s.font_weight = theme::read_current([](const core::theme::Theme& t) { return t.fonts.weight_strong; });
  s.color = theme::color(ThemeToken::TextPrimary);
  return s;
}

theme::StyleRecord member_name_style(double width) {
  StyleRecord s;
  // Not a width, which would pin it: at least `width`, then what the row leaves.
  s.min_width = Length::px(width);
  s.flex_grow = 1;
  s.flex_shrink = 0;
  s.font_size = body_size();
  s.color = theme::color(ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord held_badge_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.font_size = theme::caption_size();
  s.color = theme::color(ThemeToken::TextAccent);
  s.padding = theme::Edges{1, 5, 1, 5};
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  s.radius = 3;
  return s;
}

theme::StyleRecord range_track_style() {
  StyleRecord s;
  // The same 60 px as kMembersRangeWidth; the dot's travel in range_dot_row_style is worked out
  // from it too.
  s.width = Length::px(60);
  s.height = Length::px(4);
  s.background = theme::color(ThemeToken::BgHover);
  s.radius = 2;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord range_dot_row_style(double position) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(6);
  s.align_items = theme::AlignItems::Center;
  // 54 is the 60 px track less the 6 px dot, so the dot stays inside at both ends: position 0.5
  // pads 27 px, and 1 pads 54 px with the dot covering 54 to 60. A price outside the range, say
  // 1.2, is clamped to 1 and also gives 54.
  s.padding = theme::Edges{0, 0, 0, std::clamp(position, 0.0, 1.0) * 54};
  return s;
}

theme::StyleRecord range_dot_style() {
  StyleRecord s;
  s.width = Length::px(6);
  s.height = Length::px(6);
  s.min_width = Length::px(6);
  s.flex_shrink = 0;
  // Half of the 6 px side, which makes the square a circle.
  s.radius = 3;
  s.background = theme::color(ThemeToken::TextAccent);
  return s;
}

theme::StyleRecord members_cell_style(double width, bool end) {
  StyleRecord s;
  // Width, least and most are all pinned to one value, so long content cannot widen the cell and
  // push its column out of line with the header.
  s.width = Length::px(width);
  s.min_width = Length::px(width);
  s.max_width = Length::px(width);
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  if (end) s.justify_content = theme::JustifyContent::End;
  return s;
}

theme::StyleRecord members_value_text_style(core::theme::Color colour) {
  StyleRecord s;
  s.font_size = body_size();
  s.color = colour;
  return s;
}

theme::StyleRecord members_ticker_cell_style(double width) {
  StyleRecord s = members_cell_style(width, false);
  // Space between the ticker and the badge beside it.
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

theme::StyleRecord members_table_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord performance_column_style() { return full(8); }

theme::StyleRecord range_chips_style() {
  StyleRecord s = module_gapped(2);
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord earnings_row_style() {
  StyleRecord s = full(6);
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord notes_body_style() { return full(6); }

theme::StyleRecord note_row_style() {
  StyleRecord s = full(2);
  s.padding = theme::Edges{4, 0, 4, 0};
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

theme::StyleRecord note_header_style() {
  StyleRecord s = full(6);
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::tags
