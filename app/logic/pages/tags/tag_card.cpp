/*
 * Turns a tag's computed summary and member rows into what its card shows: short texts with their
 * tones, the row order, the median P/E and the card's width, along with the style records it is
 * drawn with. The text functions keep no state and work from their arguments alone. The style
 * functions that use colours or fonts read the active theme when called, so a record built before
 * a theme change keeps the old look until it is built again. card_member_order arranges rows for
 * display, while median_pe takes them in any order because it sorts its own list of ratios.
 */
#include "app/logic/pages/tags/tag_card.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/unicode.h"

namespace vek::app::tags {

using core::theme::ThemeToken;

std::string member_count_text(const MemberSummary& s) {
  std::string text = std::to_string(s.member_count) + (s.member_count == 1 ? " member" : " members") +
                     " \u00b7 " + std::to_string(s.held_count) + " held";
  // The weight is left out when it is empty, is the no-figure mark, or still waits for exchange
  // rates. Five members with three held and no known weight read "5 members · 3 held", without a
  // loose "of portfolio".
  if (s.held_count != 0 && !s.weight.empty() && s.weight != core::num_fmt::kNoFigure && !s.rates_wait)
    text += " \u00b7 " + s.weight + " of portfolio";
  return text;
}

std::vector<ChipText> card_change_parts(const MemberSummary& s) {
  // While rates wait, the reason stands in for both figures, so the result has one part instead of
  // two. Callers must go by its size.
  if (s.rates_wait) return {{*s.rates_wait, ThemeToken::TextSecondary}};
  return {{s.day_change, day_change_tone(s)}, {s.day_change_pct, day_change_pct_tone(s)}};
}

std::optional<ChipText> mover_chip(const MemberSummary& s) {
  // Points into the summary, which is enough because the chip's text is built before the function
  // returns.
  const MemberMove* pick = nullptr;
  // Sizes are compared without their sign: with a best of 2.00 and a worst of -5.10, 5.10 is the
  // larger and the worst is picked. The strict comparison is what gives a tie to the best.
  if (s.best && s.worst)
    pick = s.worst->day_change_percent.abs() > s.best->day_change_percent.abs() ? &*s.worst : &*s.best;
  else if (s.best)
    pick = &*s.best;
  else if (s.worst)
    pick = &*s.worst;
  if (!pick) return std::nullopt;
  return ChipText{pick->ticker + " " + pick->day_change_pct,
                  theme::figure_tone(pick->day_change_pct, !pick->day_change_percent.is_negative())};
}

std::string earnings_chip_text(const MemberEarnings& next) {
  return next.ticker + " \u00b7 " + components::relative_day_text(next.days_until);
}

std::string median_pe_chip_text(const core::Decimal& median) {
  return "Median P/E " + core::money_fmt::multiple_text(median);
}

std::vector<MemberRow> card_member_order(std::vector<MemberRow> rows) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(rows.size());
  // Each ticker is lower-cased once here and paired with its row's index, so the sort moves small
  // keys and not whole rows.
  for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(core::unicode::to_lower(rows[i].ticker), i);
  // The comparison reads the held flags through the indexes, so the rows must stay in place until
  // the sort is done. Unheld "b", held "C" and held "a" come out as "a", "C", "b".
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (rows[a.second].held != rows[b.second].held) return rows[a.second].held;
    return a.first < b.first;
  });
  std::vector<MemberRow> out;
  out.reserve(rows.size());
  // Each index occurs once among the keys, so no row is moved from twice.
  for (const auto& [lowered, i] : keys) out.push_back(std::move(rows[i]));
  return out;
}

std::string member_change_text(const MemberRow& row) {
  return row.day_change_pct.empty() ? std::string(kNoFigure) : row.day_change_pct;
}

double card_width(double w) {
  if (w <= 0) return 320;
  // A column takes 320 px and a 16 px gap, 336 together; adding 16 to the width makes up for the
  // last column having no gap. A width of 1000 gives floor(1016 / 336) = 3 columns, and one of
  // 2000 gives 6, cut to 4 below.
  const double n = std::floor((w + 16) / 336);
  const double columns = n == 0 ? 1 : std::min(n, 4.0);
  // For 1000 px and 3 columns this is floor((1000 - 32) / 3) = 322. Rounding down keeps a full row
  // from being wider than the list. The lower bound matters in a narrow list: at 300.5 px the card
  // stays 300.5 wide instead of 300.
  return std::max(std::floor((w - 16 * (columns - 1)) / columns), std::min(w, 320.0));
}

std::optional<core::Decimal> median_pe(const std::vector<MemberRow>& rows,
                                       const CompanyOverviews& overviews) {
  std::vector<core::Decimal> ratios;
  if (overviews.empty()) return std::nullopt;
  for (const MemberRow& r : rows) {
    // Matches overviews stored under upper-case tickers. overview_inputs in tag_list.cpp looks
    // them up the same way, and the two must stay alike or the cache would miss a change in a
    // ratio used here.
    auto o = overviews.find(core::unicode::ascii_upper(r.ticker));
    if (o != overviews.end() && o->second.pe_ratio) ratios.push_back(*o->second.pe_ratio);
  }
  if (ratios.empty()) return std::nullopt;
  std::sort(ratios.begin(), ratios.end());
  const size_t mid = ratios.size() / 2;
  // An odd count has a middle value: 10, 20, 40 gives 20. An even count takes the mean of the two
  // around the middle: 10, 20, 30, 40 has mid 2 and gives (20 + 30) / 2 = 25.
  if (ratios.size() % 2 == 1) return ratios[mid];
  auto sum = ratios[mid - 1].checked_add(ratios[mid]);
  // A sum that does not fit gives no median instead of a wrong one.
  if (!sum) return std::nullopt;
  return sum->checked_div(core::Decimal(2));
}

namespace {
using theme::Length;
using theme::StyleRecord;

double caption_points() { return theme::current().fonts.size_caption; }

StyleRecord square(double side) {
  StyleRecord s;
  s.width = Length::px(side);
  s.height = Length::px(side);
  // Keeps a dot from being squeezed when a long text beside it needs the room.
  s.flex_shrink = 0;
  return s;
}
}  // namespace

theme::StyleRecord tag_card_style(double width, bool keyed) {
  theme::StyleRecord s;
  s.width = theme::Length::px(width);
  s.set_border(1, theme::color(keyed ? ThemeToken::BorderFocus : ThemeToken::BorderSubtle));
  s.radius = 12;
  s.background = theme::color(ThemeToken::BgSurface);
  theme::BoxShadow shadow;
  shadow.blur = 8;
  shadow.offset_y = 2;
  shadow.color = theme::color(ThemeToken::ShadowSoft);
  s.shadow = shadow;
  s.row_gap = 0;
  // A keyed card gets no hover border, because that would replace its focus ring while the pointer
  // is over it.
  if (!keyed) s.hover.edit().set_border(1, theme::color(ThemeToken::BorderDefault));
  return s;
}

theme::StyleRecord tag_card_body_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::px(150);
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding = theme::Edges{16, 16, 16, 16};
  s.cursor = theme::Cursor::Pointer;
  return s;
}

theme::StyleRecord tag_card_header_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

theme::StyleRecord tag_card_dot_style(core::TagColor color) {
  theme::StyleRecord s = square(10);
  s.radius = 5;
  s.background = theme::tag_color(color);
  return s;
}

theme::StyleRecord tag_card_name_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_subtitle);
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, ThemeToken::TextPrimary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  // A flex item does not normally shrink below its content. Shrinking with a minimum width of 0
  // lets a long name give way, so that the ellipsis can appear.
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord tag_card_subtitle_style() {
  theme::StyleRecord s = theme::scaled_text(caption_points(), ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord tag_card_chip_row_style() {
  theme::StyleRecord s;
  s.row_gap = 6;
  s.column_gap = 6;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord tag_card_change_row_style() {
  theme::StyleRecord s;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord tinted_caption_style(ThemeToken tone) {
  return theme::scaled_text(caption_points(), tone);
}

theme::StyleRecord tag_card_no_pin_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(0);
  return s;
}

theme::StyleRecord tag_card_toggle_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding = theme::Edges{9, 0, 9, 0};
  s.border_top = theme::BorderSide{1, theme::color(ThemeToken::BorderSubtle)};
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

theme::StyleRecord member_section_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 2;
  s.column_gap = 2;
  return s;
}

theme::StyleRecord member_divider_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::px(1);
  s.background = theme::color(ThemeToken::BorderSubtle);
  return s;
}

theme::StyleRecord member_rows_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  // The 12 px at the sides and a member row's own padding of 4 add up to the 16 px of the card's
  // body, so the rows line up with the text above while their hover background reaches a little
  // further out.
  s.padding = theme::Edges{4, 12, 8, 12};
  s.row_gap = 0;
  return s;
}

theme::StyleRecord card_member_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding = theme::Edges{4, 4, 4, 4};
  s.radius = 5;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

theme::StyleRecord held_dot_style(bool held) {
  theme::StyleRecord s = square(6);
  if (held) {
    s.radius = 3;
    s.background = theme::color(ThemeToken::TextAccent);
  } else {
    // The width stays at 6, so the tickers of held and unheld members start at the same place.
    s.height.reset();
  }
  return s;
}

std::string_view pin_icon_svg() {
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='currentColor' "
         "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
         "<path d='M9 4h6'/><path d='M10 4v6l-2.5 4h9L14 10V4'/><path d='M12 18v3'/></svg>";
}

std::string_view chevron_svg(bool expanded) {
  // With y growing downward, the open arrow has its tip at (12, 9) above ends at y 15 and points
  // up; the closed one has its tip at (12, 15) below ends at y 9 and points down.
  return expanded ? "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' "
                    "stroke='currentColor' stroke-width='2.2' stroke-linecap='round' stroke-linejoin='round'>"
                    "<path d='M18 15l-6-6-6 6'/></svg>"
                  : "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' "
                    "stroke='currentColor' stroke-width='2.2' stroke-linecap='round' stroke-linejoin='round'>"
                    "<path d='M6 9l6 6 6-6'/></svg>";
}

}  // namespace vek::app::tags
