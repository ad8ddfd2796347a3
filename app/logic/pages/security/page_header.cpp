/*
 * Derives what the security page's header shows from one HeaderSnapshot, and builds the styles it
 * is drawn with. The text functions only read the snapshot and fall back step by step when the
 * overview, the selection or the price is missing. Price text and currency pill share one currency
 * choice, so they cannot disagree. add_tag_click is the one function that changes state, handing
 * the shown security to a target signal. The styles read the current theme at each call where they
 * need colours or fonts.
 */
#include "app/logic/pages/security/page_header.h"

#include <chrono>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::app::security {

namespace {
using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

// Sizes go through the theme's scaling, so callers pass the unscaled size.
StyleRecord themed(double size, uint16_t weight, core::theme::Color colour) {
  StyleRecord s;
  s.font_size = theme::scaled_size(theme::current(), size);
  s.font_weight = weight;
  s.color = colour;
  return s;
}

}  // namespace

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

// The overview's name wins, then the selection's own name, then its symbol; an empty name counts
// as missing at each step.
std::string header_title(const HeaderSnapshot& snap) {
  if (snap.overview && !snap.overview->name.empty()) return snap.overview->name;
  if (!snap.selection) return {};
  return snap.selection->name.empty() ? snap.selection->symbol : snap.selection->name;
}

// An overview with exchange "NYSE" and a selected symbol "ABC" read "NYSE: ABC"; without an
// exchange the symbol stands alone.
std::string header_subtitle(const HeaderSnapshot& snap) {
  const std::string symbol = snap.selection ? snap.selection->symbol : std::string();
  if (snap.overview && snap.overview->exchange) return *snap.overview->exchange + ": " + symbol;
  return symbol;
}

std::string header_trimmed_symbol(const HeaderSnapshot& snap) {
  return snap.selection ? std::string(core::unicode::trim(snap.selection->symbol)) : std::string();
}

// Rows alone are not enough: a symbol that is blank after trimming is never held.
bool header_held(const HeaderSnapshot& snap) {
  return !header_trimmed_symbol(snap).empty() && !snap.held_rows.empty();
}

core::Currency header_price_currency(const HeaderSnapshot& snap) {
  // The overview is passed as a pointer into the snapshot, null when absent, so nothing is copied
  // for the choice.
  return price_currency(snap.overview ? &*snap.overview : nullptr, snap.listed_currency, snap.base_currency);
}

std::string header_price_text(const HeaderSnapshot& snap) {
  if (snap.price_state != PriceState::Known) return "\u2014";
  return core::money_fmt::format_price(snap.last_close, header_price_currency(snap));
}

std::optional<core::Currency> header_currency_pill(const HeaderSnapshot& snap) {
  if (snap.price_state != PriceState::Known) return std::nullopt;
  const core::Currency c = header_price_currency(snap);
  // The pill appears only where the price's currency could be mistaken: a USD price under a EUR
  // base shows USD, a EUR price shows none.
  if (c == snap.base_currency) return std::nullopt;
  return c;
}

std::optional<EarningsCaption> header_earnings_caption(const HeaderSnapshot& snap, core::Date today) {
  if (!snap.overview || !snap.overview->earnings || !snap.overview->earnings->next_earnings_date)
    return std::nullopt;
  const core::Date date = *snap.overview->earnings->next_earnings_date;
  // Both dates become day counts, so months and leap years need no care: from March 1 to March 4
  // is 3. Earnings due today give 0 and keep their caption; a date already past gives none.
  const auto days = (std::chrono::sys_days(date) - std::chrono::sys_days(today)).count();
  if (days < 0) return std::nullopt;
  return EarningsCaption{date, static_cast<int64_t>(days)};
}

components::EventFlow add_tag_click(reactive::Signal<std::optional<state::SecurityTarget>> target,
                                    const HeaderSnapshot& snap) {
  // The click is stopped even when nothing can be set, so the outcome for surrounding handlers
  // does not depend on the selection.
  if (!target.is_alive() || !snap.selection) return components::EventFlow::Stop;
  target.set(state::SecurityTarget{snap.held_key, snap.selection->symbol, snap.selection->name});
  return components::EventFlow::Stop;
}

StyleRecord header_root_style() {
  StyleRecord s = theme::gap_style(16);
  s.width = Length::percent(100);
  s.align_items = AlignItems::Start;
  s.justify_content = theme::JustifyContent::SpaceBetween;
  return s;
}

StyleRecord header_left_column_style() {
  StyleRecord s = theme::gap_style(6);
  s.flex_grow = 1;
  // A flex item by default does not shrink below its content; the zero minimum lets a long title
  // give way instead of pushing the other side of the header out.
  s.min_width = Length::px(0);
  return s;
}

StyleRecord header_meta_row_style() {
  StyleRecord s = theme::gap_style(10);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord header_subtitle_style() {
  const theme::Theme t = theme::current();
  return themed(t.fonts.size_small, t.fonts.weight_emphasis, theme::color(t, ThemeToken::TextSecondary));
}

StyleRecord held_pill_style() {
  const theme::Theme t = theme::current();
  StyleRecord s =
      themed(t.fonts.size_caption, t.fonts.weight_strong, theme::color(t, ThemeToken::TextPositive));
  s.background = theme::color(t, ThemeToken::BgGain);
  s.set_padding(8, 2);
  s.radius = 4;
  // The pill keeps its width when the row runs short of space.
  s.flex_shrink = 0;
  return s;
}

StyleRecord outlined_chip_style() {
  const theme::Theme t = theme::current();
  StyleRecord s =
      themed(t.fonts.size_caption, t.fonts.weight_normal, theme::color(t, ThemeToken::TextSecondary));
  // The helper requires a weight, so the one it set is cleared again and the chip is left without
  // a weight of its own.
  s.font_weight.reset();
  s.cursor = theme::Cursor::Pointer;
  s.set_padding(8, 2);
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 4;
  s.flex_shrink = 0;
  // Hovering changes colours only, so the chip keeps its size and its neighbours do not move.
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::color(t, ThemeToken::TextPrimary);
  hover.background = theme::color(t, ThemeToken::BgHover);
  return s;
}

StyleRecord price_group_style(bool with_badge) {
  StyleRecord s = theme::gap_style(with_badge ? 12 : 8);
  // Items of different heights line up at their bottom edges, so smaller text sits low beside the
  // large price.
  s.align_items = AlignItems::End;
  return s;
}

StyleRecord header_price_style() {
  const theme::Theme t = theme::current();
  return themed(t.fonts.size_hero, t.fonts.weight_title, theme::color(t, ThemeToken::TextPrimary));
}

StyleRecord header_price_dash_style() {
  const theme::Theme t = theme::current();
  // The 0 is only a filler for the helper's weight argument and is cleared on the next line; the
  // size matches the real price, so the header's height holds when the price arrives.
  StyleRecord s = themed(t.fonts.size_hero, 0, theme::color(t, ThemeToken::TextSecondary));
  s.font_weight.reset();
  return s;
}

StyleRecord currency_slot_style() {
  StyleRecord s;
  // In a row aligned at the bottom, this padding lifts the content by 6, nearer to the baseline of
  // larger text.
  s.padding.bottom = 6;
  return s;
}

}  // namespace vek::app::security
