/*
 * Turns a company overview into labelled rows for the key statistics card, the drawer's metrics
 * and the company profile, and gives those blocks their looks. The texts come from the header
 * statistics' helpers, where a missing figure is a dash; the card then drops sections made of
 * dashes alone, while the drawer keeps its rows. The profile has two layouts, side by side or
 * stacked. profile_side_by_side picks one from the width, and the style functions that take the
 * flag must be given the same answer to fit together.
 */
#include "app/logic/pages/security/key_stats.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/header_stats.h"
#include "core/fundamentals/fundamentals.h"
#include "core/money_fmt.h"

namespace vek::app::security {

std::vector<StatSection> key_stat_sections(const core::CompanyOverview& overview,
                                           const std::vector<core::FundamentalPeriod>* periods) {
  // Works on a copy, completed from the latest quarter when periods are given; a null pointer
  // means the overview is used as it is.
  const core::CompanyOverview o =
      periods ? core::fundamentals::fill_latest_quarter(overview, *periods) : overview;
  const core::Currency cur = o.currency;
  const std::optional<core::Decimal> shares =
      o.shares_outstanding ? std::optional(core::Decimal::from_u64(*o.shares_outstanding)) : std::nullopt;
  const std::string range = range_or_dash(o.week52_low, o.week52_high, cur);
  std::vector<StatSection> all = {
      {"Valuation",
       {{"Mkt Cap", compact_money_or_dash(o.market_cap, cur)},
        {"P/E", multiple_or_dash(o.pe_ratio)},
        {"Fwd P/E", multiple_or_dash(o.forward_pe)},
        {"P/S", multiple_or_dash(o.price_to_sales)},
        {"EV/EBITDA", multiple_or_dash(o.ev_to_ebitda)},
        {"Shares Out", count_or_dash(shares)}}},
      {"Profitability",
       {{"EPS", money_or_dash(o.eps, cur)},
        {"Profit Margin", signed_pct_or_dash(o.profit_margin)},
        {"ROE", signed_pct_or_dash(o.return_on_equity)},
        {"ROA", signed_pct_or_dash(o.return_on_assets)},
        {"Div Yield", pct_or_dash(o.dividend_yield)}}},
      {"Trading",
       {{"Open", money_or_dash(o.open, cur)},
        {"Prev Close", money_or_dash(o.prev_close, cur)},
        {"Day High", money_or_dash(o.day_high, cur)},
        {"Day Low", money_or_dash(o.day_low, cur)},
        {"52-wk Range", range},
        {"52-wk Change", signed_pct_or_dash(o.week52_change)},
        {"Avg Volume", count_or_dash(o.avg_volume)},
        {"Beta", plain_or_dash(o.beta)},
        {"Short Ratio", plain_or_dash(o.short_ratio)}}},
  };
  std::vector<StatSection> out;
  for (StatSection& s : all) {
    // Emptiness is judged by the text, so this relies on the helpers writing a missing value as
    // exactly this dash; with another sign, empty sections would stay. One figure keeps the whole
    // section: if only Beta is known, Trading still shows its nine rows, eight of them dashes.
    const bool any =
        std::any_of(s.rows.begin(), s.rows.end(), [](const auto& r) { return r.second != "\u2014"; });
    if (any) out.push_back(std::move(s));
  }
  return out;
}

// Uses the overview as handed in, with no completion from periods, so any current multiples must
// already be in it. The five rows are there even when their figures are missing.
std::vector<std::pair<std::string, std::string>> drawer_metrics(const core::CompanyOverview& o) {
  return {{"Mkt Cap", compact_money_or_dash(o.market_cap, o.currency)},
          {"P/E", multiple_or_dash(o.pe_ratio)},
          {"Div Yield", pct_or_dash(o.dividend_yield)},
          {"EPS", money_or_dash(o.eps, o.currency)},
          {"Profit Margin", signed_pct_or_dash(o.profit_margin)}};
}

// A missing fact is left out instead of shown as a dash, so the list may be empty. An empty
// industry text counts as missing, but an employee count of zero still gets its row.
std::vector<std::pair<std::string, std::string>> profile_facts(const core::CompanyOverview& overview) {
  std::vector<std::pair<std::string, std::string>> out;
  if (overview.industry && !overview.industry->empty()) out.emplace_back("Industry", *overview.industry);
  if (overview.employees)
    out.emplace_back("Employees",
                     core::money_fmt::group_thousands(core::Decimal::from_u64(*overview.employees)));
  return out;
}

std::string profile_description(const core::CompanyOverview& overview) {
  return overview.description ? *overview.description : std::string(kNoDescription);
}

theme::StyleRecord key_stats_column_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  // Wider than the gap of 6 inside stat_section_style, which is what sets the sections apart from
  // their rows.
  s.row_gap = 16;
  s.column_gap = 16;
  return s;
}

theme::StyleRecord stat_section_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

// The sum is the description's minimum width, the root's gap and the facts' minimum width: 484 is
// side by side, 483 is stacked. Change it together with those three values in the styles below, or
// the blocks wrap while still styled as a row.
bool profile_side_by_side(double width) { return width >= 280 + 24 + 180; }

theme::StyleRecord profile_root_style(bool side_by_side) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 24;
  s.column_gap = 24;
  s.align_items = theme::AlignItems::Start;
  s.flex_wrap = theme::FlexWrap::Wrap;
  // Stacked, the blocks stretch to the full width; side by side they keep their own heights and
  // line up at the top.
  if (!side_by_side) s.align_items = theme::AlignItems::Stretch;
  return s;
}

theme::StyleRecord profile_description_style(bool side_by_side) {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.color = theme::color(t, core::theme::ThemeToken::TextSecondary);
  s.line_height = 1.55;
  s.text_overflow = theme::TextOverflow::Wrap;
  // The shares apply along a row only; stacked, each takes its own height.
  if (side_by_side) {
    // With a zero basis the width is shared 2 to 1 with the facts. At 744 the gap leaves 720,
    // giving 480 and 240. At 484 it leaves 460, where a third would be about 153, so the facts
    // hold at their minimum of 180 and the description gets 280.
    s.flex_grow = 2;
    s.flex_basis = theme::Length::px(0);
    s.min_width = theme::Length::px(280);
  }
  return s;
}

theme::StyleRecord profile_facts_style(bool side_by_side) {
  theme::StyleRecord s;
  s.row_gap = 10;
  s.column_gap = 10;
  // Set only for the row: stacked, a zero basis and a growth share would act on the height
  // instead.
  if (side_by_side) {
    s.flex_grow = 1;
    s.flex_basis = theme::Length::px(0);
    s.min_width = theme::Length::px(180);
  }
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord profile_sector_block_style() {
  theme::StyleRecord s;
  s.row_gap = 4;
  s.column_gap = 4;
  s.align_items = theme::AlignItems::Start;
  s.padding.top = 2;
  s.padding.bottom = 2;
  return s;
}

}  // namespace vek::app::security
