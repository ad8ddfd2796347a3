/*
 * Builds the style records for the research tabs: chart boxes, margin rows, valuation details, and
 * the markers drawn over range and history tracks. Markers share one placement routine, which
 * turns a percent and the track's width and top into absolute offsets. The other records combine
 * small shared parts with colours from the active theme. Nothing is stored between calls, so a
 * style has to be asked for again when the theme or its arguments change.
 */
#include "app/logic/kit/security/styles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/security/style_parts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt.h"

// The containers of the research tabs, the margins, the research cards and their charts.

namespace vek::app::security {

namespace {

using theme::AlignItems;
using theme::Cursor;
using theme::Display;
using theme::FlexWrap;
using theme::Length;
using theme::StyleRecord;
using theme::Theme;
using T = core::theme::ThemeToken;
using namespace style_parts;

// A marker over a track: its point at `percent` of the track's width, pulled
// back by `pull` (half its width) and lifted by `lift`; display none while
// hidden, so it takes no place and is not drawn.
StyleRecord marker(double width, double height, double percent, research::MarkerTrack track, double lift,
                   core::theme::Color colour, bool shown) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  box(s, width, height);
  // On a 200 px track an 8 px dot at 25% starts at 50 - 4 = 46, which puts its centre on 50. The
  // percent is not clamped here: at 0 the dot starts at -4, and at 110 it starts at 216, so
  // callers keep it within 0 to 100.
  s.inset.left = track.width * percent / 100 - width / 2;
  s.inset.top = track.top - lift;
  s.background = colour;
  if (!shown) s.display = Display::None;
  return s;
}

StyleRecord dot(double percent, research::MarkerTrack track, double lift, bool shown) {
  StyleRecord s = marker(8, 8, percent, track, lift, theme::color(T::TextAccent), shown);
  // Half the 8 px side, which makes the square a circle.
  s.radius = 4;
  return s;
}

StyleRecord tick(double percent, research::MarkerTrack track, double lift, bool shown) {
  return marker(2, 10, percent, track, lift, theme::color(T::TextSecondary), shown);
}

}  // namespace

StyleRecord picker_empty_note_style() {
  const Theme t = theme::current();
  StyleRecord s = caption_text(t, theme::color(t, T::TextSecondary));
  s.padding = {8.0, 8.0, 8.0, 8.0};
  return s;
}

StyleRecord comparables_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.flex_wrap = FlexWrap::Wrap;
  set_gaps(s, 2, 4);
  return s;
}

StyleRecord metric_chart_outer_style() {
  StyleRecord s;
  full_width(s);
  // Lets the chart's container get narrower than its contents; the inner container sets the same,
  // since either one could otherwise hold the width open.
  s.min_width = Length::px(0);
  set_gaps(s, 10, 10);
  return s;
}

StyleRecord metric_chart_inner_style() {
  StyleRecord s;
  full_width(s);
  s.min_width = Length::px(0);
  set_gaps(s, 6, 6);
  return s;
}

StyleRecord growth_column_style() {
  StyleRecord s;
  set_gaps(s, 12, 12);
  s.align_items = AlignItems::Start;
  return s;
}

StyleRecord growth_group_style() {
  StyleRecord s;
  set_gaps(s, 8, 8);
  s.align_items = AlignItems::Start;
  return s;
}

StyleRecord growth_chips_style() {
  StyleRecord s;
  set_gaps(s, 6, 6);
  s.flex_wrap = FlexWrap::Wrap;
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord filings_head_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  set_gaps(s, 10, 10);
  s.padding.top = 8;
  return s;
}

StyleRecord wrapping_row_style() {
  StyleRecord s;
  s.flex_wrap = FlexWrap::Wrap;
  set_gaps(s, 2, 2);
  return s;
}

StyleRecord multiples_chart_style(double height) {
  StyleRecord s = chart_box(height);
  // The height is the caller's, while growth lets the chart take the room its siblings leave.
  s.flex_grow = 1;
  return s;
}

namespace margins {

StyleRecord trend_sparkline_cell_style() {
  StyleRecord s;
  // The sparkline takes what the two fixed value cells leave in the row and can shrink to 40 px,
  // but no further.
  s.flex_grow = 1;
  s.min_width = Length::px(40);
  s.height = Length::px(28);
  return s;
}

namespace {
// A fixed width that never shrinks keeps the figures of successive rows in one column, and
// aligning them to the end lines up their right edges.
StyleRecord value_cell(double width) {
  StyleRecord s;
  s.width = Length::px(width);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  return s;
}
}  // namespace

StyleRecord trend_value_cell_style() { return value_cell(62); }
StyleRecord trend_change_cell_style() { return value_cell(66); }

StyleRecord chart_area_style() {
  StyleRecord s = chart_box(180);
  s.min_width = Length::px(0);
  // Keeps the chart at its 180 px when the surrounding column is short of room.
  s.flex_shrink = 0;
  return s;
}

}  // namespace margins

namespace research {

StyleRecord range_dot_style(std::optional<double> percent, MarkerTrack track) {
  // Without a percent the dot is placed at 0 but not displayed, so a missing value never shows as
  // the low end. The lift of 2 puts the 8 px dot's centre 2 px below the track's top.
  return dot(percent.value_or(0), track, 2, percent.has_value());
}

StyleRecord range_tick_style(std::optional<double> percent, MarkerTrack track) {
  // The 10 px tick lifted by 3 has its centre 2 px below the track's top, level with the dot of
  // range_dot_style. Changing a size or a lift in one means changing the other.
  return tick(percent.value_or(0), track, 3, percent.has_value());
}

// The median is drawn at the middle of the track whatever its value, so the track's scale has to
// be laid out around it. Lifted by 2, the tick is centred 3 px below the track's top.
StyleRecord history_median_tick_style(bool shown, MarkerTrack track) { return tick(50, track, 2, shown); }

StyleRecord history_current_dot_style(double percent, bool shown, MarkerTrack track) {
  // A lift of 1 centres the 8 px dot 3 px below the track's top, in line with the median tick and
  // the 6 px band.
  return dot(percent, track, 1, shown);
}

StyleRecord history_band_style(bool shown, MarkerTrack track) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  // Half the track's width, starting a quarter in: on a 200 px track the band runs from 50 to 150,
  // the middle half, with the median tick at 100.
  box(s, track.width / 2, 6);
  s.radius = 3;
  s.inset.left = track.width / 4;
  s.inset.top = track.top;
  s.background = theme::direct_color(T::BorderDefault);
  if (!shown) s.display = Display::None;
  return s;
}

StyleRecord margin_label_style(double width) {
  const Theme t = theme::current();
  StyleRecord s = caption_text(t, theme::color(t, T::TextSecondary));
  s.width = Length::px(width);
  // Keeps the given width in a tight row, so labels of equal width leave the values after them
  // aligned.
  s.flex_shrink = 0;
  return s;
}

StyleRecord margin_value_style() {
  const Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  // The monospaced family keeps digits equally wide, so values in successive rows line up.
  s.font_family = mono_family(t);
  s.color = theme::direct_color(t, T::TextPrimary);
  return s;
}

// A missing change and NaN are sorted out before the comparisons. NaN is neither equal to nor
// greater than 0, so without that test it would fall through to the negative colour.
StyleRecord margin_change_style(std::optional<double> change) {
  const Theme t = theme::current();
  // No change reads neutral; only a missing one is faint.
  const T token = !change || std::isnan(*change) ? T::TextTertiary
                  : *change == 0                 ? T::TextSecondary
                  : *change > 0                  ? T::TextPositive
                                                 : T::TextNegative;
  StyleRecord s = caption_text(t, theme::color(t, token));
  s.font_family = mono_family(t);
  return s;
}

StyleRecord transactions_link_style() {
  const Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.color = theme::color(t, T::TextAccent);
  s.cursor = Cursor::Pointer;
  s.set_padding(4, 2);
  s.radius = 4;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

StyleRecord ownership_label_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(10, theme::color(t, T::TextSecondary));
  s.font_weight = t.fonts.weight_strong;
  return s;
}

StyleRecord ownership_value_style() {
  const Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_subtitle);
  s.font_weight = t.fonts.weight_strong;
  s.font_family = mono_family(t);
  s.color = theme::direct_color(t, T::TextPrimary);
  return s;
}

StyleRecord bridge_source_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(10, theme::color(t, T::TextSecondary));
  s.cursor = Cursor::Pointer;
  // Only the text colour changes under the pointer, so the source line keeps its place and size.
  s.hover.edit().color = theme::color(t, T::TextAccent);
  return s;
}

StyleRecord bridge_operator_style() {
  const Theme t = theme::current();
  StyleRecord s = caption_text(t, theme::color(t, T::TextSecondary));
  // A minimum rather than a fixed width: narrow and wide operator signs take the same 14 px, and
  // the texts after them start at one edge.
  s.min_width = Length::px(14);
  return s;
}

StyleRecord bridge_toggle_style() {
  StyleRecord s;
  full_width(s);
  s.align_items = AlignItems::Center;
  set_gaps(s, 8, 8);
  s.cursor = Cursor::Pointer;
  // The row spans the full width, so the hover fill shows that the whole line reacts and not just
  // its text.
  s.hover.edit().background = theme::color(T::BgHover);
  s.padding.top = 2;
  s.padding.bottom = 2;
  return s;
}

StyleRecord bridge_details_style() {
  StyleRecord s;
  full_width(s);
  set_gaps(s, 4, 4);
  s.padding = {12.0, 12.0, 12.0, 12.0};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  return s;
}

StyleRecord bridge_chevron_style() {
  StyleRecord s;
  box(s, 14, 14);
  s.color = theme::color(T::TextTertiary);
  return s;
}

StyleRecord history_label_style() {
  const Theme t = theme::current();
  StyleRecord s = caption_text(t, theme::direct_color(t, T::TextPrimary));
  // Labels shorter than 140 px still take that width, which lets the tracks beside them begin at
  // the same place; a longer label may grow past it.
  s.min_width = Length::px(140);
  return s;
}

StyleRecord bar_chip_style() {
  const Theme t = theme::current();
  StyleRecord s;
  s.align_items = AlignItems::Center;
  set_gaps(s, 4, 4);
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, T::TextSecondary);
  s.set_padding(10, 4);
  s.radius = 6;
  s.cursor = Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::direct_color(t, T::TextPrimary);
  hover.background = theme::color(t, T::BgHover);
  return s;
}

StyleRecord bar_row_style() {
  StyleRecord s;
  full_width(s);
  s.align_items = AlignItems::Center;
  set_gaps(s, 2, 2);
  // Chips that do not fit move to a further line inside the same row, above its bottom border.
  s.flex_wrap = FlexWrap::Wrap;
  s.padding.top = 6;
  s.padding.bottom = 6;
  s.border_bottom = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

StyleRecord tone_tint_style(ToneTint tint) {
  StyleRecord s;
  s.set_padding(4, 2);
  s.radius = 6;
  // Returns after padding and radius are set, so an untinted cell has the same size as a tinted
  // one and figures do not shift when a tint comes or goes.
  if (tint.tone == Tone::None) return s;
  // A strength that is not a number tints nothing, like a negative one.
  const double strength = std::isfinite(tint.strength) ? std::max(tint.strength, 0.0) : 0.0;
  // Infinity counts as 0 here just like NaN, and -0.5 becomes 0 too. There is no upper limit at
  // this point: a strength above 1 goes to fade as it is.
  s.background = theme::fade(theme::color(tint.tone == Tone::Gain ? T::BgGain : T::BgLoss), strength);
  return s;
}

}  // namespace research

namespace research_chart {

StyleRecord caption_style() {
  const Theme t = theme::current();
  // Fades the primary text colour instead of using the secondary token, so the caption's tone
  // moves with the theme's main text.
  StyleRecord s = caption_text(t, theme::fade(theme::color(t, T::TextPrimary), 0.4));
  s.font_weight = t.fonts.weight_strong;
  return s;
}

StyleRecord icon_button_style() {
  const Theme t = theme::current();
  StyleRecord s;
  box(s, 16, 16);
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.color = theme::color(t, T::TextSecondary);
  s.set_border(1, theme::color(t, T::BorderDefault));
  // Half the 16 px side, so the bordered button is round.
  s.radius = 8;
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

StyleRecord link_style(bool active) {
  const Theme t = theme::current();
  const core::theme::Color accent = theme::color(t, T::TextAccent);
  // An inactive link keeps the accent's hue at 0.35 and the same padding, so switching it on
  // changes its strength but not its place. The pointer cursor is set in both states, so an
  // inactive link still looks clickable.
  StyleRecord s = caption_text(t, active ? accent : theme::fade(accent, 0.35));
  s.padding.left = 8;
  s.padding.right = 8;
  s.cursor = Cursor::Pointer;
  return s;
}

StyleRecord secondary_text_style() {
  const Theme t = theme::current();
  return caption_text(t, theme::color(t, T::TextSecondary));
}

}  // namespace research_chart

}  // namespace vek::app::security
