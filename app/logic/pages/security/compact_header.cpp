/*
 * Turns one header snapshot into the compact header's texts and hands out fresh style records for
 * its band, column, line and row. The text functions only read the snapshot and the style
 * functions take no input, so nothing here keeps state between calls.
 */
#include "app/logic/pages/security/compact_header.h"

#include "app/logic/kit/theme/colors.h"
#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::app::security {

std::string compact_display_name(const CompactHeaderSnapshot& snap) {
  if (snap.name) return *snap.name;
  if (!snap.selection) return {};
  // An empty navigated name counts as missing and the symbol stands in; a loaded name, returned
  // above, is taken as it is.
  return snap.selection->name.empty() ? snap.selection->symbol : snap.selection->name;
}

std::optional<std::string> compact_price_text(const CompactHeaderSnapshot& snap) {
  // Any state but Known gives no text, so last_close is not formatted while the price is unknown.
  if (snap.price_state != PriceState::Known) return std::nullopt;
  return core::money_fmt::format_price(snap.last_close, snap.currency);
}

bool compact_shows_tags(const CompactHeaderSnapshot& snap) {
  // Trimming makes a symbol of blanks count as none.
  return snap.selection && !core::unicode::trim(snap.selection->symbol).empty();
}

theme::StyleRecord compact_band_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  s.background = theme::color(core::theme::ThemeToken::BgPrimary);
  s.border_bottom.width = 1;
  s.border_bottom.color = theme::color(core::theme::ThemeToken::BorderSubtle);
  return s;
}

theme::StyleRecord compact_band_column_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.max_width = theme::Length::px(1480);
  s.padding.left = 28;
  s.padding.right = 28;
  return s;
}

theme::StyleRecord compact_band_line_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 16;
  s.column_gap = 16;
  s.padding.top = 8;
  s.padding.bottom = 8;
  return s;
}

theme::StyleRecord compact_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  return s;
}

}  // namespace vek::app::security
