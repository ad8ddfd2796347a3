/*
 * Builds each style record afresh on every call, keeping nothing in between. Local helpers hold
 * the shared shapes (a gap, a centred full-width row, a bordered surface, a caption button), and
 * many of the public functions start from one of them and set what differs. Exposure segments and
 * day tiles also depend on figures passed in: a segment's place comes from running shares and a
 * tile's tint from its TileLook. Sizes that have to agree across functions, such as the height of
 * the bar and its segments, need changing together.
 */
#include "app/logic/pages/tags/detail/detail_styles.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::tags {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Sets both gaps, so the same record serves a row, a column and a wrapping row, where the second
// gap separates the lines.
StyleRecord gapped(double gap) {
  StyleRecord s;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord full_row(double gap) {
  StyleRecord s = gapped(gap);
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  return s;
}

// Both colours are looked up here and stored as plain values, so a record kept across a theme
// switch would still show the old ones.
StyleRecord bordered_surface(double radius) {
  StyleRecord s;
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  s.radius = radius;
  s.background = theme::color(ThemeToken::BgSurface);
  return s;
}

StyleRecord caption_button(ThemeToken text) {
  StyleRecord s = bordered_surface(6);
  s.font_size = theme::caption_size();
  s.color = theme::color(text);
  s.padding = theme::Edges{6, 12, 6, 12};
  s.cursor = theme::Cursor::Pointer;
  // Without this a crowded row could squeeze the button below the width of its caption.
  s.flex_shrink = 0;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

// Scales the colour's own alpha instead of replacing it: an alpha of 80 at intensity 0.5 becomes
// 40, and the other channels stay as they are. The clamp has to come before the cast, because
// converting a double outside the range of uint8_t is undefined.
theme::Color scaled_alpha(theme::Color c, float intensity) {
  const double a = std::round(static_cast<double>(c.a) * static_cast<double>(intensity));
  c.a = static_cast<uint8_t>(std::clamp(a, 0.0, 255.0));
  return c;
}
}  // namespace

theme::StyleRecord detail_header_style() {
  StyleRecord s = gapped(4);
  s.width = Length::percent(100);
  // The edges run top, right, bottom, left, so the 8 is the space between the content and the rule
  // beneath it.
  s.padding = theme::Edges{0, 0, 8, 0};
  s.border_bottom = theme::BorderSide{1, theme::color(ThemeToken::BorderSubtle)};
  return s;
}

theme::StyleRecord detail_header_row_style() { return full_row(12); }

theme::StyleRecord detail_dot_style(core::TagColor color) {
  StyleRecord s;
  s.width = Length::px(14);
  s.height = Length::px(14);
  s.min_width = Length::px(14);
  // Half of the 14 px side, which makes the square a circle. The minimum width and the zero shrink
  // keep it round beside a long tag name.
  s.radius = 7;
  s.flex_shrink = 0;
  s.background = theme::tag_color(color);
  return s;
}

theme::StyleRecord detail_actions_style() {
  StyleRecord s = gapped(8);
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord toolbar_button_style() { return caption_button(ThemeToken::TextPrimary); }
theme::StyleRecord danger_button_style() { return caption_button(ThemeToken::TextNegative); }

theme::StyleRecord detail_toolbar_style() { return full_row(8); }

theme::StyleRecord summary_strip_style() {
  StyleRecord s = bordered_surface(8);
  s.width = Length::percent(100);
  // The gaps differ, so gapped does not fit here: 12 px separates wrapped lines and 24 px the
  // figures within a line.
  s.row_gap = 12;
  s.column_gap = 24;
  s.align_items = theme::AlignItems::Center;
  // A narrow page wraps the figures instead of widening the page.
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.padding = theme::Edges{12, 16, 12, 16};
  return s;
}

theme::StyleRecord summary_stat_style() {
  StyleRecord s = gapped(3);
  // Spare width on a line is shared out among its figures, so they spread over the strip.
  s.flex_grow = 1;
  return s;
}

theme::StyleRecord summary_figure_row_style() {
  StyleRecord s;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord empty_card_style() {
  StyleRecord s = bordered_surface(8);
  s.width = Length::percent(100);
  s.padding = theme::Edges{32, 32, 32, 32};
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord add_security_column_style() {
  StyleRecord s = gapped(14);
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord detail_body_style() {
  StyleRecord s = gapped(16);
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord detail_skeleton_style() {
  StyleRecord s = gapped(12);
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord exposure_style() {
  StyleRecord s = gapped(8);
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord exposure_bar_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // Absolutely placed segments take no room in the layout, so the bar has to state its own height.
  s.height = Length::px(kExposureBarHeight);
  s.radius = 4;
  s.background = theme::color(ThemeToken::BgHover);
  return s;
}

// The width is the difference between two rounded edges, not a rounded width. On a 101 px bar,
// shares of 75 and 25 give edges at 0, 76 (from 75.75) and 101, so the segments are 76 and 25 px
// wide and meet exactly. This holds only if `before` is the sum of the percents already drawn,
// added in drawing order, so that neighbours compute the same edge.
theme::StyleRecord exposure_segment_style(double before, double percent, size_t colour_index,
                                          double bar_width) {
  // Edges rounded from the running share, so the segments meet without gaps.
  const auto edge = [bar = std::max(0.0, bar_width)](double share) {
    // A running sum that drifts to 100.0000001 is held at the bar's end, and a negative bar width
    // counts as 0.
    return std::round(bar * std::clamp(share, 0.0, 100.0) / 100.0);
  };
  const double left = edge(before);
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.left = left;
  s.inset.top = 0;
  s.width = Length::px(edge(before + percent) - left);
  s.height = Length::px(kExposureBarHeight);
  s.background = theme::series_color(colour_index);
  return s;
}

theme::StyleRecord exposure_legend_style() {
  StyleRecord s = gapped(14);
  s.width = Length::percent(100);
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord exposure_entry_style() {
  StyleRecord s = gapped(5);
  s.align_items = theme::AlignItems::Center;
  return s;
}

// Takes the index its segment takes, ExposureShare's colour_index, so that a legend entry and its
// part of the bar match in colour.
theme::StyleRecord exposure_swatch_style(size_t colour_index) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  s.min_width = Length::px(8);
  s.radius = 2;
  s.flex_shrink = 0;
  s.background = theme::series_color(colour_index);
  return s;
}

theme::StyleRecord day_tiles_style() {
  StyleRecord s = gapped(6);
  s.width = Length::percent(100);
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord day_tile_style(const TileLook& look) {
  StyleRecord s = gapped(2);
  s.width = Length::px(96);
  // With the 6 px gap between lines this makes the 70 px per line that card_body_height counts for
  // the "heat" card; change them together.
  s.height = Length::px(64);
  s.min_width = Length::px(96);
  s.flex_shrink = 0;
  s.padding = theme::Edges{8, 8, 8, 8};
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  // The hover border keeps the 1 px width and changes only its colour, so a tile does not shift
  // under the pointer.
  s.hover.edit().set_border(1, theme::color(ThemeToken::BorderFocus));
  // Neutral leaves the intensity out: it is 0 there, and scaling by it would make the background
  // fully transparent.
  switch (look.tone) {
    case TileTone::Up: s.background = scaled_alpha(theme::color(ThemeToken::BgGain), look.intensity); break;
    case TileTone::Down: s.background = scaled_alpha(theme::color(ThemeToken::BgLoss), look.intensity); break;
    case TileTone::Neutral: s.background = theme::color(ThemeToken::BgSurface); break;
  }
  return s;
}

// Takes the tone alone, since the text is not faded by intensity: a small move has a faint tile
// but its figure keeps the full text colour.
theme::StyleRecord day_tile_change_style(TileTone tone) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(tone == TileTone::Up     ? ThemeToken::TextPositive
                         : tone == TileTone::Down ? ThemeToken::TextNegative
                                                  : ThemeToken::TextSecondary);
  return s;
}

}  // namespace vek::app::tags
