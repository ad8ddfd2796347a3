#include "app/logic/kit/security/styles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt.h"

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

constexpr uint16_t kBold = 700;

StyleRecord fixed_text(double size, core::theme::Color colour) {
  StyleRecord s;
  s.font_size = static_cast<float>(size);
  s.color = colour;
  return s;
}

StyleRecord caption_text(const Theme& t, core::theme::Color colour) {
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = colour;
  return s;
}

void set_gaps(StyleRecord& s, double row, double column) {
  s.row_gap = row;
  s.column_gap = column;
}

void full_width(StyleRecord& s) { s.width = Length::percent(100); }

void box(StyleRecord& s, double width, double height) {
  s.width = Length::px(width);
  s.height = Length::px(height);
}

std::string mono_family(const Theme& t) { return theme::resolve_font_family(t.fonts.mono, "monospace"); }

// A marker over a track: its point at `percent` of the track's width, pulled
// back by `pull` (half its width) and lifted by `lift`; display none while
// hidden, so it takes no place and is not drawn.
StyleRecord marker(double width, double height, double percent, research::MarkerTrack track, double lift,
                   core::theme::Color colour, bool shown) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  box(s, width, height);
  s.inset.left = track.width * percent / 100 - width / 2;
  s.inset.top = track.top - lift;
  s.background = colour;
  if (!shown) s.display = Display::None;
  return s;
}

StyleRecord dot(double percent, research::MarkerTrack track, double lift, bool shown) {
  StyleRecord s = marker(8, 8, percent, track, lift, theme::color(T::TextAccent), shown);
  s.radius = 4;
  return s;
}

StyleRecord tick(double percent, research::MarkerTrack track, double lift, bool shown) {
  return marker(2, 10, percent, track, lift, theme::color(T::TextSecondary), shown);
}

StyleRecord chart_box(double height) {
  StyleRecord s;
  full_width(s);
  s.height = Length::px(height);
  return s;
}

}  // namespace

StyleRecord card_frame_style() { return components::card_style({}); }

StyleRecord option_chip_style(bool active) { return components::chip_style({}, active); }

StyleRecord caption_label_secondary_style() { return fixed_text(10, theme::color(T::TextSecondary)); }
StyleRecord small_label_secondary_style() { return fixed_text(11, theme::color(T::TextSecondary)); }

StyleRecord legend_dot_style(core::theme::Color colour) {
  StyleRecord s;
  box(s, 8, 8);
  s.radius = 2;
  s.background = colour;
  s.flex_shrink = 0;
  return s;
}

StyleRecord icon_box_style() {
  StyleRecord s;
  box(s, 12, 12);
  s.color = theme::color(T::TextTertiary);
  return s;
}

StyleRecord left_inset_style() {
  StyleRecord s;
  s.margin.left = 8;
  return s;
}

StyleRecord fixed_width_220_style() {
  StyleRecord s;
  s.width = Length::px(220);
  return s;
}

StyleRecord notes_column_style() {
  StyleRecord s;
  full_width(s);
  set_gaps(s, 6, 6);
  return s;
}

StyleRecord tight_stack_style() {
  StyleRecord s;
  set_gaps(s, 1, 1);
  return s;
}

StyleRecord compact_stack_style() {
  StyleRecord s;
  set_gaps(s, 2, 2);
  s.align_items = AlignItems::Start;
  return s;
}

StyleRecord module_column_style(double span) {
  StyleRecord s;
  s.flex_basis = Length::px(0);
  s.flex_grow = span;
  s.min_width = Length::px(0);
  set_gaps(s, 12, 12);
  return s;
}

StyleRecord scatter_box_style(bool point_hovered) {
  StyleRecord s = chart_box(240);
  if (point_hovered) s.cursor = Cursor::Pointer;
  return s;
}

StyleRecord chart_box_140_style() { return chart_box(140); }
StyleRecord chart_box_120_style() { return chart_box(120); }
StyleRecord chart_box_210_style() {
  StyleRecord s = chart_box(210);
  s.flex_shrink = 0;
  return s;
}
StyleRecord chart_box_180_style() { return chart_box(180); }

StyleRecord price_history_chart_style() {
  StyleRecord s = chart_box(180);
  s.flex_shrink = 0;
  return s;
}

StyleRecord drawer_heading_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(13, theme::direct_color(t, T::TextPrimary));
  s.font_weight = t.fonts.weight_title;
  return s;
}

StyleRecord drawer_price_style() {
  StyleRecord s = fixed_text(24, theme::direct_color(T::TextPrimary));
  s.font_weight = kBold;
  return s;
}

StyleRecord drawer_ticker_style() {
  StyleRecord s = fixed_text(18, theme::direct_color(T::TextPrimary));
  s.font_weight = kBold;
  return s;
}

StyleRecord drawer_name_style() { return fixed_text(12, theme::color(T::TextSecondary)); }

StyleRecord company_paragraph_style() {
  StyleRecord s = fixed_text(12, theme::color(T::TextSecondary));
  s.line_height = 1.4;
  return s;
}

StyleRecord empty_message_style() {
  StyleRecord s = fixed_text(11, theme::color(T::TextSecondary));
  s.padding.top = 8;
  s.padding.bottom = 8;
  return s;
}

StyleRecord subsection_heading_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(11, theme::color(t, T::TextSecondary));
  s.font_weight = t.fonts.weight_strong;
  return s;
}

StyleRecord drawer_close_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(12, theme::color(t, T::TextSecondary));
  s.cursor = Cursor::Pointer;
  s.set_padding(8, 4);
  s.radius = 4;
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::direct_color(t, T::TextPrimary);
  hover.background = theme::color(t, T::BgHover);
  return s;
}

StyleRecord details_link_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(12, theme::color(t, T::TextAccent));
  s.cursor = Cursor::Pointer;
  s.hover.edit().color = theme::direct_color(t, T::TextPrimary);
  return s;
}

StyleRecord note_preview_style() {
  const Theme t = theme::current();
  StyleRecord s;
  s.margin.left = 13;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.color = theme::color(t, T::TextSecondary);
  s.italic = true;
  return s;
}

StyleRecord lot_header_label_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(10, theme::color(t, T::TextSecondary));
  s.font_weight = t.fonts.weight_strong;
  return s;
}

StyleRecord return_tile_style() {
  const Theme t = theme::current();
  StyleRecord s;
  set_gaps(s, 2, 2);
  s.flex_grow = 1;
  s.flex_basis = Length::px(0);
  s.set_padding(8, 6);
  s.background = theme::color(t, T::BgSurface);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 6;
  return s;
}

StyleRecord drawer_stack_style(double gap) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord drawer_wrap_row_style(double gap) {
  StyleRecord s = drawer_stack_style(gap);
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord drawer_header_row_style() {
  StyleRecord s;
  full_width(s);
  s.align_items = AlignItems::Center;
  s.padding.bottom = 10;
  s.border_bottom = {1.0, theme::direct_color(T::BorderDefault)};
  return s;
}

StyleRecord note_row_style() {
  StyleRecord s;
  full_width(s);
  set_gaps(s, 2, 2);
  s.padding.top = 4;
  s.padding.bottom = 4;
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

StyleRecord lot_table_row_style() {
  StyleRecord s;
  full_width(s);
  s.align_items = AlignItems::Center;
  set_gaps(s, 8, 8);
  s.padding.top = 5;
  s.padding.bottom = 5;
  s.border_bottom = {1.0, theme::direct_color(T::BorderDefault)};
  return s;
}

StyleRecord add_tag_control_style() {
  const Theme t = theme::current();
  StyleRecord s = fixed_text(11, theme::color(t, T::TextSecondary));
  s.cursor = Cursor::Pointer;
  s.set_padding(8, 2);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 4;
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::direct_color(t, T::TextPrimary);
  hover.background = theme::color(t, T::BgHover);
  return s;
}

StyleRecord change_pill_style(const core::Decimal& change) {
  const Theme t = theme::current();
  // By the percent it shows: one that reads 0.00% is neither a gain nor a loss.
  const std::optional<core::Decimal> percent = change.checked_mul(core::Decimal(100));
  const int sign = percent ? core::money_fmt::signed_percent(*percent, 2).sign : change.signum();
  StyleRecord s;
  s.font_size = 11.0F;
  s.font_weight = t.fonts.weight_strong;
  s.set_padding(6, 2);
  s.radius = 4;
  s.margin.left = 8;
  s.color = theme::color(t, theme::change_tone(sign));
  s.background = theme::color(t, sign > 0 ? T::BgGain : sign < 0 ? T::BgLoss : T::BgHover);
  return s;
}

StyleRecord range_chip_style(uint8_t selected, uint8_t code) {
  const Theme t = theme::current();
  StyleRecord s;
  s.font_size = 11.0F;
  s.cursor = Cursor::Pointer;
  s.set_padding(10, 4);
  s.radius = 4;
  if (selected == code) {
    s.color = theme::direct_color(t, T::TextPrimary);
    s.background = theme::color(t, T::BgHover);
  } else {
    s.color = theme::color(t, T::TextSecondary);
    s.hover.edit().color = theme::direct_color(t, T::TextPrimary);
  }
  return s;
}

StyleRecord lot_method_option_style(core::LotMethod selected, core::LotMethod option) {
  const Theme t = theme::current();
  StyleRecord s;
  s.font_size = 11.0F;
  s.cursor = Cursor::Pointer;
  s.set_padding(9, 3);
  s.radius = 4;
  if (selected == option) {
    s.color = theme::direct_color(t, T::TextPrimary);
    s.font_weight = kBold;
    s.background = theme::color(t, T::BgSelected);
  } else {
    s.color = theme::color(t, T::TextSecondary);
    StyleRecord& hover = s.hover.edit();
    hover.color = theme::direct_color(t, T::TextPrimary);
    hover.background = theme::color(t, T::BgHover);
  }
  return s;
}

StyleRecord gain_pill_label_style(int sign) {
  return fixed_text(11, theme::color(visibility::masked_tone(theme::change_tone(sign))));
}

StyleRecord gain_pill_style(int sign) {
  // A masked gain keeps no gain or loss fill either.
  if (visibility::amounts_hidden() || sign == 0)
    return theme::pill_style(2.4, theme::color(T::BgHover), true);
  return theme::pill_style(2.4, theme::color(sign < 0 ? T::BgLoss : T::BgGain), true);
}

StyleRecord week52_track_style() {
  StyleRecord s;
  full_width(s);
  s.height = Length::px(4);
  s.background = theme::color(T::BgHover);
  s.radius = 2;
  return s;
}

StyleRecord module_chevron_button_style() {
  StyleRecord s;
  box(s, 20, 20);
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 4;
  s.cursor = Cursor::Pointer;
  s.flex_shrink = 0;
  s.hover.edit().background = theme::color(T::BgHover);
  return animation::transition_style(std::move(s));
}

StyleRecord module_header_controls_style() {
  StyleRecord s;
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  s.align_items = AlignItems::Center;
  s.flex_wrap = FlexWrap::Wrap;
  s.column_gap = 4;
  return s;
}

StyleRecord module_body_style(bool stretch) {
  StyleRecord s;
  full_width(s);
  s.min_width = Length::px(0);
  s.flex_grow = 1;
  s.padding = {12.0, 14.0, 14.0, 14.0};
  if (!stretch) s.align_items = AlignItems::Start;
  return s;
}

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
  s.flex_grow = 1;
  return s;
}

namespace margins {

StyleRecord trend_sparkline_cell_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(40);
  s.height = Length::px(28);
  return s;
}

namespace {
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
  s.flex_shrink = 0;
  return s;
}

}  // namespace margins

namespace research {

StyleRecord range_dot_style(std::optional<double> percent, MarkerTrack track) {
  return dot(percent.value_or(0), track, 2, percent.has_value());
}

StyleRecord range_tick_style(std::optional<double> percent, MarkerTrack track) {
  return tick(percent.value_or(0), track, 3, percent.has_value());
}

StyleRecord history_median_tick_style(bool shown, MarkerTrack track) { return tick(50, track, 2, shown); }

StyleRecord history_current_dot_style(double percent, bool shown, MarkerTrack track) {
  return dot(percent, track, 1, shown);
}

StyleRecord history_band_style(bool shown, MarkerTrack track) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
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
  s.flex_shrink = 0;
  return s;
}

StyleRecord margin_value_style() {
  const Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.font_family = mono_family(t);
  s.color = theme::direct_color(t, T::TextPrimary);
  return s;
}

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
  s.hover.edit().color = theme::color(t, T::TextAccent);
  return s;
}

StyleRecord bridge_operator_style() {
  const Theme t = theme::current();
  StyleRecord s = caption_text(t, theme::color(t, T::TextSecondary));
  s.min_width = Length::px(14);
  return s;
}

StyleRecord bridge_toggle_style() {
  StyleRecord s;
  full_width(s);
  s.align_items = AlignItems::Center;
  set_gaps(s, 8, 8);
  s.cursor = Cursor::Pointer;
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
  if (tint.tone == Tone::None) return s;
  // A strength that is not a number tints nothing, like a negative one.
  const double strength = std::isfinite(tint.strength) ? std::max(tint.strength, 0.0) : 0.0;
  s.background = theme::fade(theme::color(tint.tone == Tone::Gain ? T::BgGain : T::BgLoss), strength);
  return s;
}

}  // namespace research

namespace research_chart {

StyleRecord caption_style() {
  const Theme t = theme::current();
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
  s.radius = 8;
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

StyleRecord link_style(bool active) {
  const Theme t = theme::current();
  const core::theme::Color accent = theme::color(t, T::TextAccent);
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

std::span<const SampledStyle> sampled_styles() {
  static const auto all = std::to_array<SampledStyle>({
      {"theme::grow_style", theme::grow_style, false},
      {"theme::zero_height_style", theme::zero_height_style, false},
      {"theme::shrinkable_grow_style", theme::shrinkable_grow_style, false},
      {"theme::accent_link_style", theme::accent_link_style, true},
      {"theme::chip_row_style", theme::chip_row_style, false},
      {"theme::column_4_style", theme::column_4_style, false},
      {"theme::column_8_style", theme::column_8_style, false},
      {"theme::column_10_style", theme::column_10_style, false},
      {"theme::column_14_style", theme::column_14_style, false},
      {"theme::centered_row_style", theme::centered_row_style, false},
      {"theme::full_centered_style", theme::full_centered_style, false},
      {"theme::fill_or_grow_style", [] { return theme::fill_or_grow_style(false); }, false},
      {"theme::pad_bottom_6_style", theme::pad_bottom_6_style, false},
      {"card_frame_style", card_frame_style, false},
      {"option_chip_style (active)", [] { return option_chip_style(true); }, true},
      {"option_chip_style", [] { return option_chip_style(false); }, true},
      {"caption_label_secondary_style", caption_label_secondary_style, false},
      {"small_label_secondary_style", small_label_secondary_style, false},
      {"legend_dot_style", [] { return legend_dot_style(theme::series_color(0)); }, false},
      {"icon_box_style", icon_box_style, false},
      {"left_inset_style", left_inset_style, false},
      {"fixed_width_220_style", fixed_width_220_style, false},
      {"notes_column_style", notes_column_style, false},
      {"tight_stack_style", tight_stack_style, false},
      {"compact_stack_style", compact_stack_style, false},
      {"module_column_style", [] { return module_column_style(6); }, false},
      {"scatter_box_style", [] { return scatter_box_style(true); }, false},
      {"chart_box_140_style", chart_box_140_style, false},
      {"chart_box_120_style", chart_box_120_style, false},
      {"chart_box_210_style", chart_box_210_style, false},
      {"chart_box_180_style", chart_box_180_style, false},
      {"price_history_chart_style", price_history_chart_style, false},
      {"drawer_heading_style", drawer_heading_style, false},
      {"drawer_price_style", drawer_price_style, false},
      {"drawer_ticker_style", drawer_ticker_style, false},
      {"drawer_name_style", drawer_name_style, false},
      {"company_paragraph_style", company_paragraph_style, false},
      {"empty_message_style", empty_message_style, false},
      {"subsection_heading_style", subsection_heading_style, false},
      {"drawer_close_style", drawer_close_style, false},
      {"details_link_style", details_link_style, false},
      {"note_preview_style", note_preview_style, true},
      {"lot_header_label_style", lot_header_label_style, false},
      {"return_tile_style", return_tile_style, false},
      {"drawer_header_row_style", drawer_header_row_style, false},
      {"note_row_style", note_row_style, false},
      {"lot_table_row_style", lot_table_row_style, false},
      {"add_tag_control_style", add_tag_control_style, false},
      {"change_pill_style (gain)", [] { return change_pill_style(core::Decimal()); }, false},
      {"change_pill_style (loss)", [] { return change_pill_style(core::Decimal(-1)); }, false},
      {"range_chip_style (selected)", [] { return range_chip_style(3, 3); }, false},
      {"range_chip_style", [] { return range_chip_style(3, 0); }, false},
      {"lot_method_option_style (selected)",
       [] { return lot_method_option_style(core::LotMethod::Fifo, core::LotMethod::Fifo); }, false},
      {"lot_method_option_style",
       [] { return lot_method_option_style(core::LotMethod::Fifo, core::LotMethod::Lifo); }, false},
      {"gain_pill_label_style", [] { return gain_pill_label_style(-1); }, false},
      {"gain_pill_style", [] { return gain_pill_style(1); }, false},
      {"week52_track_style", week52_track_style, false},
      {"module_chevron_button_style", module_chevron_button_style, false},
      {"module_header_controls_style", module_header_controls_style, false},
      {"module_body_style", [] { return module_body_style(false); }, false},
      {"picker_empty_note_style", picker_empty_note_style, true},
      {"comparables_row_style", comparables_row_style, false},
      {"metric_chart_outer_style", metric_chart_outer_style, false},
      {"metric_chart_inner_style", metric_chart_inner_style, false},
      {"growth_column_style", growth_column_style, false},
      {"growth_group_style", growth_group_style, false},
      {"growth_chips_style", growth_chips_style, false},
      {"filings_head_style", filings_head_style, false},
      {"wrapping_row_style", wrapping_row_style, false},
      {"multiples_chart_style", [] { return multiples_chart_style(200); }, false},
      {"margins::trend_sparkline_cell_style", margins::trend_sparkline_cell_style, false},
      {"margins::trend_value_cell_style", margins::trend_value_cell_style, false},
      {"margins::trend_change_cell_style", margins::trend_change_cell_style, false},
      {"margins::chart_area_style", margins::chart_area_style, false},
      {"research::range_dot_style",
       [] {
         return research::range_dot_style(40.0, {200, 0});
       },
       false},
      {"research::range_tick_style",
       [] {
         return research::range_tick_style(60.0, {200, 0});
       },
       false},
      {"research::history_median_tick_style",
       [] {
         return research::history_median_tick_style(true, {200, 0});
       },
       false},
      {"research::history_current_dot_style",
       [] {
         return research::history_current_dot_style(70, true, {200, 0});
       },
       false},
      {"research::history_band_style",
       [] {
         return research::history_band_style(true, {200, 0});
       },
       false},
      {"research::margin_label_style", [] { return research::margin_label_style(96); }, true},
      {"research::margin_value_style", research::margin_value_style, true},
      {"research::margin_change_style", [] { return research::margin_change_style(0.02); }, true},
      {"research::transactions_link_style", research::transactions_link_style, true},
      {"research::ownership_label_style", research::ownership_label_style, false},
      {"research::ownership_value_style", research::ownership_value_style, true},
      {"research::bridge_source_style", research::bridge_source_style, false},
      {"research::bridge_operator_style", research::bridge_operator_style, true},
      {"research::bridge_toggle_style", research::bridge_toggle_style, false},
      {"research::bridge_details_style", research::bridge_details_style, false},
      {"research::bridge_chevron_style", research::bridge_chevron_style, false},
      {"research::history_label_style", research::history_label_style, true},
      {"research::bar_chip_style", research::bar_chip_style, true},
      {"research::bar_row_style", research::bar_row_style, false},
      {"research::tone_tint_style", [] { return research::tone_tint_style({research::Tone::Gain, 0.5}); },
       false},
      {"research_chart::caption_style", research_chart::caption_style, true},
      {"research_chart::icon_button_style", research_chart::icon_button_style, false},
      {"research_chart::link_style", [] { return research_chart::link_style(false); }, true},
      {"research_chart::secondary_text_style", research_chart::secondary_text_style, true},
  });
  return all;
}

StyleRecord week52_fill_style(double position) {
  const double share = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
  StyleRecord s;
  s.width = theme::Length::percent(share * 100);
  s.background = theme::color(core::theme::ThemeToken::TextAccent);
  s.radius = 2;
  return s;
}

}  // namespace vek::app::security
