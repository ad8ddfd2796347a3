/*
 * Builds the style records of the lots and dividends blocks from fixed sizes and the current
 * theme's colours and weights. Each call makes a fresh record, so a theme change shows only once
 * the function is called again.
 */
#include "app/logic/pages/security/lots_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::security {

namespace {
using T = core::theme::ThemeToken;

// The size is stored as given, with no scaling by the theme here; fields not set keep the record's
// defaults.
theme::StyleRecord text(float size, core::theme::Color colour) {
  theme::StyleRecord s;
  s.font_size = size;
  s.color = colour;
  return s;
}
}  // namespace

theme::StyleRecord lots_account_title_style() {
  // One theme copy serves both the colour and the weight, so the two come from the same theme.
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s = text(10, theme::color(t, T::TextSecondary));
  s.font_weight = t.fonts.weight_strong;
  s.padding.top = 4;
  return s;
}

theme::StyleRecord lots_panel_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord dividend_summary_row_style() {
  // Starts from the panel row, so a change to that row's width or alignment reaches the dividend
  // summary as well.
  theme::StyleRecord s = lots_panel_row_style();
  s.padding.bottom = 2;
  return s;
}

theme::StyleRecord lot_method_row_style() {
  theme::StyleRecord s;
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

theme::StyleRecord dividend_total_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s = text(13, theme::direct_color(t, T::TextPrimary));
  s.font_weight = t.fonts.weight_strong;
  return s;
}

theme::StyleRecord dividend_received_style() {
  theme::StyleRecord s = text(11, theme::color(T::TextSecondary));
  s.margin.left = 6;
  return s;
}

theme::StyleRecord dividend_count_style() { return text(11, theme::color(T::TextSecondary)); }

}  // namespace vek::app::security
