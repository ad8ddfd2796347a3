/*
 * Builds the page's style records from theme tokens, text presets and fixed sizes, a fresh record
 * on every call. Visibility is a style as well: hidden parts get `Display::None` and stay in the
 * tree. The chart and table columns both take their widths from `split_widths`, so they must be
 * given the same page width, comparing flag and table need to fit beside each other. Where a
 * preset is the starting point, the lines after it override single fields, so their order matters.
 */
#include "app/logic/pages/allocation/page_styles.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/allocation/page_state.h"

namespace vek::app::allocation {

namespace {
using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Display;
using theme::Length;
using theme::StyleRecord;

StyleRecord full_width() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

// For text whose size is set here in fixed numbers; only the colour comes from the theme.
StyleRecord fixed_text(float size, ThemeToken colour) {
  StyleRecord s;
  s.font_size = size;
  s.color = theme::color(colour);
  return s;
}

void rule_above(StyleRecord& s) {
  s.border_top.width = 1;
  s.border_top.color = theme::color(ThemeToken::BorderSubtle);
}

// Sets the four sides alike, so a border the caller gave the record earlier is overwritten, as are
// its radius and background.
void boxed(StyleRecord& s, double radius) {
  for (theme::BorderSide* side : {&s.border_top, &s.border_right, &s.border_bottom, &s.border_left}) {
    side->width = 1;
    side->color = theme::color(ThemeToken::BorderSubtle);
  }
  s.radius = radius;
  s.background = theme::color(ThemeToken::BgSurface);
}
}  // namespace

StyleRecord page_style(double width) {
  StyleRecord s = full_width();
  s.height = Length::percent(100);
  // In a flex layout an item does not normally shrink below its content; a minimum of 0 lifts
  // that, so tall content cannot push the page past the window.
  s.min_height = Length::px(0);
  const double p = page_padding(width);
  s.padding = {p, p, p, p};
  return s;
}

StyleRecord content_style(bool no_holdings) {
  StyleRecord s = full_width();
  s.flex_grow = 1;
  s.min_height = Length::px(0);
  // The opposite test to the one in `empty_box_style`: given the same flag, exactly one of the two
  // is displayed.
  if (no_holdings) s.display = Display::None;
  return s;
}

StyleRecord content_tail_style() {
  StyleRecord s = full_width();
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  return s;
}

StyleRecord empty_box_style(bool no_holdings) {
  StyleRecord s = full_width();
  s.height = Length::percent(100);
  s.flex_grow = 1;
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  if (!no_holdings) s.display = Display::None;
  return s;
}

StyleRecord page_header_row_style() {
  StyleRecord s = full_width();
  s.align_items = AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.padding.bottom = 16;
  return s;
}

StyleRecord cash_group_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.margin.right = 12;
  return s;
}

StyleRecord cash_label_style() {
  StyleRecord s = fixed_text(12, ThemeToken::TextSecondary);
  s.margin.right = 8;
  return s;
}

StyleRecord summary_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Baseline;
  s.padding.top = 8;
  s.padding.bottom = 16;
  return s;
}

StyleRecord summary_value_style() {
  StyleRecord s = theme::small_emphasis_primary_style();
  // Replaces the preset's weight, so it has to come after the preset is assigned.
  s.font_weight = theme::current().fonts.weight_strong;
  s.padding.left = 8;
  return s;
}

StyleRecord drift_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord drift_icon_style(bool over) {
  // Icon and text choose their colour by the same flag, so pass both the same `over` or the line
  // shows two tones.
  StyleRecord s = fixed_text(11, over ? ThemeToken::TextNegative : ThemeToken::TextSecondary);
  s.margin.right = 6;
  return s;
}

StyleRecord drift_text_style(bool over) {
  StyleRecord s = fixed_text(12, over ? ThemeToken::TextNegative : ThemeToken::TextSecondary);
  s.font_weight = theme::current().fonts.weight_emphasis;
  return s;
}

StyleRecord options_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

StyleRecord accounts_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding.bottom = 16;
  return s;
}

StyleRecord accounts_button_text_style() {
  StyleRecord s = theme::body_primary_style();
  s.flex_grow = 1;
  return s;
}

StyleRecord accounts_caret_style() {
  StyleRecord s = theme::body_primary_style();
  s.color = theme::color(ThemeToken::TextTertiary);
  s.padding.left = 8;
  return s;
}

StyleRecord measured_body_style() {
  StyleRecord s = full_width();
  s.flex_grow = 1;
  s.min_height = Length::px(0);
  return s;
}

StyleRecord split_row_style() {
  StyleRecord s = full_width();
  // The gap must equal `kGap` in `split_widths`, which leaves exactly this much between the
  // columns. Wrapping is what puts the table under the chart when both are given the full width.
  s.row_gap = 24;
  s.column_gap = 24;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

SplitWidths split_widths(double page_width, bool comparing, double table_needs) {
  constexpr double kChartMin = 360, kTableMin = 340, kGap = 24;
  // The floor keeps the chart at 360 even when the page is narrower: a page of 300 leaves 260
  // inside its padding, and 360 is used.
  const double inner = std::max(page_width - 2 * page_padding(page_width), kChartMin);
  if (comparing) return {inner, 0};
  // An infinite or NaN need counts as not known and falls back to 340. Rounding up keeps a
  // fraction of a pixel from cutting the widest row.
  const double table_min =
      std::isfinite(table_needs) ? std::max(kTableMin, std::ceil(table_needs)) : kTableMin;
  // With the least table the columns need 360 + 340 + 24 = 724 inside the padding, so a page of
  // 788 is the first to show them side by side.
  if (inner < kChartMin + table_min + kGap) return {inner, inner};
  const double free = inner - kGap;
  // A page of 1000 has 936 inside and 912 free: the chart gets 547.2 and the table 364.8. If the
  // table needs 401, the chart is cut to 511. The test above guarantees that `free - table_min` is
  // at least 360, so this cut never takes the chart below its least.
  const double chart = std::min(std::max(kChartMin, free * 0.6), free - table_min);
  return {chart, free - chart};
}

StyleRecord chart_column_style(double page_width, bool comparing, double table_needs) {
  StyleRecord s;
  s.width = Length::px(split_widths(page_width, comparing, table_needs).chart);
  return s;
}

StyleRecord table_column_style(double page_width, bool comparing, double table_needs) {
  StyleRecord s;
  // Returns before the split is asked for; the chart column has the whole width while comparing.
  if (comparing) {
    s.width = Length::px(0);
    s.display = Display::None;
    return s;
  }
  s.width = Length::px(split_widths(page_width, false, table_needs).table);
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

StyleRecord column_stack_style() { return full_width(); }

StyleRecord sector_panel_style(bool hidden) {
  StyleRecord s = full_width();
  s.padding.top = 24;
  s.padding.bottom = 8;
  s.margin.top = 24;
  rule_above(s);
  if (hidden) s.display = Display::None;
  return s;
}

StyleRecord scheme_panel_style(bool hidden) {
  StyleRecord s = full_width();
  if (hidden) s.display = Display::None;
  return s;
}

StyleRecord panel_title_row_style() { return page_header_row_style(); }

StyleRecord region_note_style() {
  StyleRecord s = full_width();
  s.font_size = theme::caption_size();
  s.color = theme::color(ThemeToken::TextSecondary);
  s.padding.bottom = 12;
  return s;
}

StyleRecord chart_box_style(std::optional<double> height, double min_height) {
  StyleRecord s = full_width();
  s.background = theme::color(ThemeToken::BgPrimary);
  // The minimum is set whether or not a height is given, so a height below `min_height` does not
  // make the box smaller than that.
  if (height) s.height = Length::px(*height);
  s.min_height = Length::px(min_height);
  return s;
}

StyleRecord bar_outer_style(std::optional<double> height) {
  StyleRecord s = full_width();
  if (height) {
    s.height = Length::px(*height);
    // Centring matters only with a fixed height, which can leave room around the bars; without one
    // the box is as tall as its content.
    s.justify_content = theme::JustifyContent::Center;
  }
  return s;
}

StyleRecord trail_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.padding.bottom = 12;
  return s;
}

StyleRecord trail_separator_style() {
  StyleRecord s = theme::small_tertiary_text_style();
  s.padding.left = 6;
  s.padding.right = 6;
  return s;
}

StyleRecord trail_step_style() {
  StyleRecord s = theme::small_emphasis_primary_style();
  s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

StyleRecord grid_style() {
  StyleRecord s = full_width();
  s.row_gap = 16;
  s.column_gap = 16;
  return s;
}

StyleRecord grid_row_style() {
  StyleRecord s = full_width();
  s.row_gap = 16;
  s.column_gap = 16;
  // Cards in a row keep their own heights; stretching would draw a short card's box as tall as its
  // neighbour's.
  s.align_items = AlignItems::Start;
  return s;
}

StyleRecord chart_card_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Growing from a basis of 0 shares the row equally, whatever each card contains. A card alone in
  // the last row therefore takes its full width.
  s.flex_basis = Length::px(0);
  s.padding = {12, 12, 12, 12};
  boxed(s, 8);
  return s;
}

StyleRecord card_header_style() {
  StyleRecord s = full_width();
  s.padding.bottom = 8;
  return s;
}

StyleRecord card_amount_style() {
  StyleRecord s = theme::small_secondary_text_style();
  s.padding.top = 2;
  return s;
}

}  // namespace vek::app::allocation
