/*
 * Builds style records from pixel constants and the theme's colours and font sizes, each one new
 * and returned by value. Styles that scale a font size take the theme once and read their colours
 * from that same copy; the others look colours up one at a time. The card hangs below the top by a
 * margin worked out from the overlay's height, so it must be styled again when that height
 * changes.
 */
#include "app/logic/window/tags/picker_styles.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/overlay_layers.h"

namespace vek::app::tags {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = theme::ThemeToken;

StyleRecord full_width() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

// With flex_shrink at 0 the box keeps its size when its row runs short of space; otherwise only
// the width would give way and a dot would turn oval.
StyleRecord fixed_box(double size) {
  StyleRecord s;
  s.width = Length::px(size);
  s.height = Length::px(size);
  s.flex_shrink = 0;
  return s;
}
}  // namespace

// The floor of 48 takes over below about 267 px: a height of 1000 gives 180, while 200 would give
// 36 and so gets 48, as does a height of 0.
double picker_card_top_margin(double overlay_height) { return std::max(0.18 * overlay_height, 48.0); }

// Returns a value only when there is something new to store: 600 against 601 gives none, 600
// against 601.5 gives 601.5. Ignoring differences up to 1 px keeps rounding in the layout from
// causing update after update.
std::optional<double> changed_height(double stored, double measured) {
  if (std::abs(measured - stored) > 1.0) return measured;
  return std::nullopt;
}

theme::StyleRecord picker_backdrop_style(bool shown) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset = {0.0, 0.0, 0.0, 0.0};
  s.z_index = window::kGlobalSearchZ;
  s.align_items = theme::AlignItems::Center;
  // Only the display mode hides it; position, inset and layer are already set, and the background
  // stays unset because nothing is drawn.
  if (!shown) {
    s.display = theme::Display::None;
    return s;
  }
  s.background = theme::color(T::BgBackdrop);
  return s;
}

theme::StyleRecord picker_card_style(double overlay_height) {
  StyleRecord s;
  s.width = Length::px(kPickerCardWidth);
  s.background = theme::color(T::BgOverlay);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 10;
  s.margin.top = picker_card_top_margin(overlay_height);
  return s;
}

theme::StyleRecord picker_header_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = full_width();
  s.set_padding(12, 8);
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, T::TextSecondary);
  s.border_bottom = {1.0, theme::color(t, T::BorderSubtle)};
  return s;
}

theme::StyleRecord picker_search_field_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = full_width();
  s.padding = {12.0, 12.0, 12.0, 12.0};
  s.font_size = theme::scaled_size(t, t.fonts.size_subtitle);
  s.background = theme::color(t, T::BgSurface);
  s.color = theme::color(t, T::TextPrimary);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 8;
  // Hover and focus repeat the resting fill, so only the border's colour tells that the field has
  // focus. That border is as wide as the resting one, so the text does not move when focus
  // arrives.
  s.hover.edit().background = theme::color(t, T::BgSurface);
  StyleRecord& focus = s.focus.edit();
  focus.background = theme::color(t, T::BgSurface);
  focus.set_border(1, theme::color(t, T::BorderFocus));
  focus.outline_width = 0;
  focus.hover.edit().background = theme::color(t, T::BgSurface);
  return s;
}

theme::StyleRecord key_chip_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, T::TextSecondary);
  s.set_padding(6, 1);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 3;
  s.background = theme::color(t, T::BgSurface);
  return s;
}

theme::StyleRecord key_hint_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 2;
  s.row_gap = 2;
  return s;
}

theme::StyleRecord hint_row_style() {
  StyleRecord s = full_width();
  s.set_padding(12, 8);
  s.row_gap = 18;
  s.column_gap = 18;
  s.align_items = theme::AlignItems::Center;
  s.border_top = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord picker_row_style(bool selected) {
  StyleRecord s = full_width();
  // The last side gives up the bar's width, so that a bar of that width and the padding together
  // still come to 10 px.
  s.padding = {10.0, 10.0, 10.0, 10.0 - theme::kWalkedBarWidth};
  s.row_gap = 8;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  s.cursor = theme::Cursor::Pointer;
  theme::mark_walked_row(s, selected);
  // Set after mark_walked_row, so this hover fill stands whatever that call put into the record.
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord picker_list_style() {
  StyleRecord s = full_width();
  s.max_height = Length::px(kPickerListMaxHeight);
  return s;
}

theme::StyleRecord picker_dot_style(double size, core::theme::Color colour) {
  StyleRecord s = fixed_box(size);
  s.radius = size / 2;
  s.background = colour;
  return s;
}

theme::StyleRecord tag_card_icon_style() {
  StyleRecord s = fixed_box(14);
  s.color = theme::color(T::TextTertiary);
  return s;
}

theme::StyleRecord label_dot_style(core::theme::Color colour) { return picker_dot_style(7, colour); }

theme::StyleRecord module_icon_style() {
  StyleRecord s;
  s.width = Length::px(16);
  s.height = Length::px(16);
  s.color = theme::color(T::TextSecondary);
  return s;
}

theme::StyleRecord coloured_icon_style(core::theme::Color colour) {
  StyleRecord s = fixed_box(12);
  s.color = colour;
  return s;
}

theme::StyleRecord label_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 2;
  s.column_gap = 2;
  return s;
}

theme::StyleRecord coloured_small_text_style(core::theme::Color colour) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.color = colour;
  return s;
}

theme::StyleRecord content_column_style(bool start, bool wrap) {
  StyleRecord s = full_width();
  s.row_gap = 16;
  s.column_gap = 16;
  // Wrapping implies alignment at the start: (false, true) sets both, (true, false) only the
  // alignment, and (false, false) leaves both at the record's defaults.
  if (start || wrap) s.align_items = theme::AlignItems::Start;
  if (wrap) s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord tag_chart_area_style() {
  StyleRecord s = full_width();
  s.height = Length::px(220);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord range_pill_style(bool active) {
  StyleRecord s;
  s.font_size = 11.0F;
  s.set_padding(10, 4);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  if (active) {
    // The chosen range is a selection, not a gain: the accent, as every selection takes.
    s.color = theme::color(T::TextAccent);
    s.background = theme::color(T::BgSelected);
  } else {
    s.color = theme::color(T::TextSecondary);
  }
  return s;
}

}  // namespace vek::app::tags
