/*
 * Builds the style records for the security drawer: its headings, rows, tiles, chips, pills and
 * the 52-week bar. The functions keep nothing between calls; they read the active theme, and the
 * gain pill also reads whether amounts are hidden. A returned record is a finished value, so a
 * caller has to ask again after either of those changes. Selection, sign and position come in as
 * arguments and pick the colours or the width.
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

// The security drawer's modules and lot tables.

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

StyleRecord drawer_heading_style() {
  // One copy of the theme serves both the colour and the weight, so the two cannot come from
  // different themes.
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

// A company's name longer than the drawer ends in an ellipsis beside Close, where its one-line
// width widened the drawer's column past the drawer's edge.
StyleRecord drawer_name_style() {
  StyleRecord s = fixed_text(12, theme::color(T::TextSecondary));
  s.text_overflow = theme::TextOverflow::Ellipsis;
  // Lets the name become narrower than its text; without it the text's full width would hold the
  // column open and the ellipsis would have no cause to appear.
  s.min_width = theme::Length::px(0);
  return s;
}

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
  // The hover record holds only what changes under the pointer; padding and radius stay with the
  // base record, so the button does not move when hovered.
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
  // The size follows the theme's small text through scaled_size, unlike the drawer texts built by
  // fixed_text with a number of their own.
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
  // A zero basis with growth 1 shares the row equally between the tiles as long as their contents
  // fit, instead of giving a longer figure a wider tile.
  s.flex_basis = Length::px(0);
  s.set_padding(8, 6);
  s.background = theme::color(t, T::BgSurface);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 6;
  return s;
}

// Sets both gaps to the same value, so the spacing holds whether the children run down or across.
// The record names no direction; that is left to the element that uses it.
StyleRecord drawer_stack_style(double gap) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord drawer_wrap_row_style(double gap) {
  // Starts from the stack's width and gaps, so a change to drawer_stack_style reaches the wrapping
  // rows too. With equal gaps, wrapped lines stand as far apart as neighbours on one line.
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
  // Only the bottom edge gets a line, 1 px wide, and the padding above keeps the header's contents
  // 10 px clear of it.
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
  // Each row carries its own rule underneath, so a table's last row ends in a line as well.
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

// Takes the change as a fraction: 0.0123 is shown as 1.23%. Text and fill both follow the one sign
// worked out here, so they cannot disagree.
StyleRecord change_pill_style(const core::Decimal& change) {
  const Theme t = theme::current();
  // By the percent it shows: one that reads 0.00% is neither a gain nor a loss.
  const std::optional<core::Decimal> percent = change.checked_mul(core::Decimal(100));
  // The sign is that of the percent at two decimals: a change of 0.00004 is 0.004%, reads 0.00%
  // and gets the neutral fill. When multiplying by 100 gives no result, the sign of the raw change
  // is used instead.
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
  // The chosen chip already has the primary text colour and a fill, so it gets no hover change.
  // The others only brighten their text under the pointer.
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
  // Exactly the option equal to the current method is bold and filled with BgSelected. The
  // remaining options take BgHover under the pointer, a different token, so pointing at one does
  // not make it look chosen.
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
  // The tone passes through masked_tone, so the label's colour follows the hidden state just as
  // the fill in gain_pill_style does. Both have to be rebuilt when amounts are hidden or shown; a
  // coloured label on a neutral pill would still tell gain from loss.
  return fixed_text(11, theme::color(visibility::masked_tone(theme::change_tone(sign))));
}

StyleRecord gain_pill_style(int sign) {
  // A masked gain keeps no gain or loss fill either.
  if (visibility::amounts_hidden() || sign == 0)
    return theme::pill_style(2.4, theme::color(T::BgHover), true);
  // Zero has been handled above, so whatever is not negative here is a gain.
  return theme::pill_style(2.4, theme::color(sign < 0 ? T::BgLoss : T::BgGain), true);
}

StyleRecord week52_track_style() {
  StyleRecord s;
  full_width(s);
  // The track is 4 px high with radius 2, which rounds its ends fully; week52_fill_style uses the
  // same radius to match.
  s.height = Length::px(4);
  s.background = theme::color(T::BgHover);
  s.radius = 2;
  return s;
}

StyleRecord week52_fill_style(double position) {
  // NaN is tested first because clamp would hand it back unchanged and the width would be NaN.
  // Other values are held to the track: 0.25 fills 25%, 1.3 fills 100% and -0.2 fills nothing.
  const double share = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
  StyleRecord s;
  s.width = theme::Length::percent(share * 100);
  s.background = theme::color(core::theme::ThemeToken::TextAccent);
  s.radius = 2;
  return s;
}

}  // namespace vek::app::security
