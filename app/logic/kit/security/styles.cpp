/*
 * Builds the style records for the security views' cards, chips, labels, stacks, chart boxes and
 * module card, and lists sample styles in one table. Most builders start from an empty record, set
 * a few properties through the style_parts helpers and return it by value, so callers share no
 * mutable state. Colours are looked up during the call, which means a style must be run again to
 * pick up a new theme. sampled_styles stores functions rather than finished records for the same
 * reason.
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

// The shared closures of the security views, the module card and the sampled styles.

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

}  // namespace

StyleRecord card_frame_style() { return components::card_style({}); }

// The flag is a plain value, so running this again gives the same active state even after a
// selection changes. A chip that has to follow a selection needs bound_chip_style, which reads the
// signal.
StyleRecord option_chip_style(bool active) { return components::chip_style({}, active); }

// The 10 px size bypasses scaled_size and stays the same at any theme scale, which is why this
// style and the 11 px one carry false in the sampled_styles table.
StyleRecord caption_label_secondary_style() { return fixed_text(10, theme::color(T::TextSecondary)); }
StyleRecord small_label_secondary_style() { return fixed_text(11, theme::color(T::TextSecondary)); }

StyleRecord legend_dot_style(core::theme::Color colour) {
  StyleRecord s;
  box(s, 8, 8);
  s.radius = 2;
  s.background = colour;
  // Keeps the dot 8 px wide when a long label beside it uses up the row.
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

// Row and column gaps are both set, so the spacing holds whether the children run down or across.
StyleRecord tight_stack_style() {
  StyleRecord s;
  set_gaps(s, 1, 1);
  return s;
}

StyleRecord compact_stack_style() {
  StyleRecord s;
  set_gaps(s, 2, 2);
  // Children keep their own width here instead of being stretched across the stack.
  s.align_items = AlignItems::Start;
  return s;
}

// With a zero basis, width is shared purely by span: columns of 8 and 4 with 1200 px to share get
// 800 and 400.
StyleRecord module_column_style(double span) {
  StyleRecord s;
  s.flex_basis = Length::px(0);
  s.flex_grow = span;
  // Lets the column become narrower than its content; without it a wide table or chart could push
  // the columns out of their span ratio.
  s.min_width = Length::px(0);
  set_gaps(s, 12, 12);
  return s;
}

StyleRecord scatter_box_style(bool point_hovered) {
  StyleRecord s = chart_box(240);
  // With no point hovered the cursor stays unset, so the box does not impose one of its own.
  if (point_hovered) s.cursor = Cursor::Pointer;
  return s;
}

// The 140, 120 and 180 boxes leave shrinking at the record's default, so a column short of height
// may squeeze them. The 210 box and the price history chart turn it off.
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
  // This is the one difference from chart_box_180_style: the chart keeps its 180 px when its
  // column runs short of height. The two heights are separate numbers, so changing one leaves the
  // other as it is.
  s.flex_shrink = 0;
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
  // edit() gives access to the nested hover record, and just the background is set there, so the
  // other properties look the same while hovered.
  s.hover.edit().background = theme::color(T::BgHover);
  // The record is moved into the call and the returned one carries the transition, so any further
  // property has to be set before this line.
  return animation::transition_style(std::move(s));
}

StyleRecord module_header_controls_style() {
  StyleRecord s;
  // Zero minimum width, shrinking and wrapping work together: in a narrow header the controls give
  // up width and break onto another line instead of pushing past the card's edge.
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  s.align_items = AlignItems::Center;
  s.flex_wrap = FlexWrap::Wrap;
  // Only the column gap is set, so controls that wrap get no added space between their lines.
  s.column_gap = 4;
  return s;
}

StyleRecord module_body_style(bool stretch) {
  StyleRecord s;
  full_width(s);
  s.min_width = Length::px(0);
  s.flex_grow = 1;
  // The first value is the top edge, 2 px less than the three others.
  s.padding = {12.0, 14.0, 14.0, 14.0};
  // With stretch the alignment is left unset, and the record's default then applies to the
  // children.
  if (!stretch) s.align_items = AlignItems::Start;
  return s;
}

// The span points into a function-local static array, so it stays valid for the rest of the
// program and the caller owns nothing. An entry's style is computed when its function pointer is
// called, so a walk after a theme switch sees the new theme.
std::span<const SampledStyle> sampled_styles() {
  // Built once, on the first call; to_array takes the length from the list, so adding an entry
  // needs no count. Styles with parameters are wrapped in lambdas that fix sample values, and
  // these must capture nothing, or they would not convert to the plain function pointer. The last
  // field has to be true exactly when the style's font size follows the theme's scale.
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
         // The braces are a MarkerTrack 200 px wide with its top at 0, so 40 % puts the dot's
         // centre 80 px from the left.
         return research::range_dot_style(40.0, {200, 0});
       },
       false},
      {"research::range_tick_style",
       [] {
         // Here the centre falls at 60 % of 200, which is 120 px.
         return research::range_tick_style(60.0, {200, 0});
       },
       false},
      {"research::history_median_tick_style",
       [] {
         // The flag is true so that the sample is a visible marker; false would give a record with
         // display none.
         return research::history_median_tick_style(true, {200, 0});
       },
       false},
      {"research::history_current_dot_style",
       [] {
         // The position is a percentage, not a fraction: 70 means 140 px along the 200 px track.
         return research::history_current_dot_style(70, true, {200, 0});
       },
       false},
      {"research::history_band_style",
       [] {
         // The band covers 25 % to 75 % of the track, so this sample runs from 50 to 150 px.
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

}  // namespace vek::app::security
