/*
 * Turns the totals of the matching transactions into a list of tiles and pills, and gives the
 * styles they are drawn with. summary_items works in one pass: the count and span come first, then
 * each currency's figures, with the small helpers above it writing the text. A tile carries its
 * tone and whether it is masked, and summary_value_style later turns these into a colour. Nothing
 * is kept between calls.
 */
#include "app/logic/pages/transactions/summary_strip.h"

#include <array>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/transactions/columns.h"
#include "app/logic/pages/transactions/pagination.h"
#include "core/datetime.h"
#include "core/money.h"

namespace vek::app::transactions {

namespace {
// An empty abbreviation gives "?" for the month, so the year still shows.
std::string month_text(core::Date d) {
  const std::string_view name = core::month_abbreviation(d.month());
  return std::string(name.empty() ? "?" : name) + " " + std::to_string(static_cast<int>(d.year()));
}

std::string money(const core::Decimal& amount, core::Currency c) { return core::Money{amount, c}.fmt(); }

std::string with_count(const core::Decimal& amount, core::Currency c, uint64_t count) {
  return money(amount, c) + " \u00b7 " + format_count(count);
}
}  // namespace

std::string span_text(const std::optional<core::Date>& first, const std::optional<core::Date>& last) {
  if (!first || !last) return "\u2014";
  // Both year and month must match: Mar 2023 to Mar 2024 stays a range, while 3 Mar to 28 Mar 2024
  // gives "Mar 2024".
  if (first->year() == last->year() && first->month() == last->month()) return month_text(*first);
  return month_text(*first) + " \u2013 " + month_text(*last);
}

std::vector<SummaryItem> summary_items(const TransactionsSummary& summary) {
  std::vector<SummaryItem> out;
  if (summary.count == 0) return out;
  out.push_back(SummaryTile{"Transactions", format_count(summary.count), SummaryTone::Neutral, false});
  out.push_back(
      SummaryTile{"Span", span_text(summary.first_date, summary.last_date), SummaryTone::Neutral, false});
  const core::Decimal zero;
  // With a single currency each amount already names its currency through Money, so no pill is
  // added.
  const bool pills = summary.by_currency.size() > 1;
  for (const state::CurrencyTotals& t : summary.by_currency) {
    const core::Currency c = t.currency;
    if (pills) out.push_back(CurrencyPill{c});
    // The count is tested as well as the amount, so purchases that add up to zero still get their
    // tile; sales follow the same rule.
    if (t.buy_count != 0 || t.bought > zero)
      out.push_back(SummaryTile{"Bought", with_count(t.bought, c, t.buy_count)});
    if (t.sell_count != 0 || t.sold > zero)
      out.push_back(SummaryTile{"Sold", with_count(t.sold, c, t.sell_count)});
    if (t.income > zero)
      out.push_back(SummaryTile{"Income", with_count(t.income, c, t.income_count), SummaryTone::Positive});
    if (t.fees > zero) out.push_back(SummaryTile{"Fees", money(t.fees, c), SummaryTone::Negative});
    // Money in counts positive: a net deposit reads "+", a net withdrawal "-".
    if (t.other != zero) {
      const bool in = t.other > zero;
      // The sign is written here, so a negative total is negated first: -250 gives "-" and the
      // text of 250, not two minus signs.
      out.push_back(SummaryTile{"Transfers", (in ? "+" : "-") + money(in ? t.other : -t.other, c),
                                in ? SummaryTone::Positive : SummaryTone::Negative});
    }
  }
  return out;
}

// The cast relies on the enum's values -1, 0 and 1 being the sign that sign_color takes.
core::theme::Color tone_color(SummaryTone tone) { return sign_color(static_cast<int>(tone)); }

theme::StyleRecord summary_strip_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.column_gap = 24;
  s.row_gap = 8;
  s.set_padding(24, 8);
  s.border_bottom = theme::BorderSide{1, theme::color(core::theme::ThemeToken::BorderSubtle)};
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord summary_tile_style() {
  theme::StyleRecord s;
  s.row_gap = 1;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord summary_group_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 24;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord summary_caption_style() { return theme::caption_secondary_style(); }

// The span returns before masking is considered. The count is unmasked and keeps the primary
// colour of its base style; the other tiles are masked by default and have that colour replaced.
theme::StyleRecord summary_value_style(const SummaryTile& tile, bool is_span) {
  if (is_span) return theme::small_emphasis_secondary_style();
  theme::StyleRecord s = theme::small_emphasis_primary_style();
  // A masked figure keeps no tone that would tell which way the money went.
  if (tile.masked)
    s.color = visibility::amounts_hidden() ? theme::color(core::theme::ThemeToken::TextSecondary)
                                           : tone_color(tile.tone);
  return s;
}

}  // namespace vek::app::transactions
