/*
 * Turns a company overview and its stored periods into texts keyed by statistic id, picks the
 * statistics the header shows and gives the strip its looks. The texts are laid down in layers: a
 * dash for each catalog id, then the trailing figures, which need periods only, then the figures
 * of a matching overview. header_stat_text looks a tile's id up in that map. The small formatting
 * helpers decide how a missing value reads, and the key statistics card uses them too, so both
 * places write a figure alike.
 */
#include "app/logic/pages/security/header_stats.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/catalog/key_stats.h"
#include "app/logic/window/customize/helpers.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/multiples.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"
#include "core/num_fmt.h"
#include "core/unicode.h"

namespace vek::app::security {

namespace {
// Calls `f` only when there is a value. Zero is a value and gets formatted; only an absent one
// becomes the dash.
template <class F>
std::string or_dash(const std::optional<core::Decimal>& v, F f) {
  return v ? f(*v) : std::string(core::num_fmt::kNoFigure);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and later calls do not ask the catalog again.
const std::vector<catalog::CatalogOption>& stat_options() {
  static const std::vector<catalog::CatalogOption> options = catalog::key_stat_options().items;
  return options;
}
}  // namespace

std::string money_or_dash(const std::optional<core::Decimal>& v, core::Currency currency) {
  return or_dash(v, [&](const auto& d) { return core::money_fmt::format_money(d, currency); });
}
std::string compact_money_or_dash(const std::optional<core::Decimal>& v, core::Currency currency) {
  return or_dash(v, [&](const auto& d) { return core::money_fmt::format_money_compact(d, currency); });
}
std::string multiple_or_dash(const std::optional<core::Decimal>& v) {
  return or_dash(v, [](const core::Decimal& m) { return core::money_fmt::multiple_text(m); });
}
// Two places always, so the stats beside each other read alike ("0.50%" by
// "1.35%").
std::string pct_or_dash(const std::optional<core::Decimal>& v) {
  return or_dash(v, [](const core::Decimal& f) { return core::money_fmt::pct_text(f, 2); });
}
std::string signed_pct_or_dash(const std::optional<core::Decimal>& v) {
  return or_dash(v, [](const core::Decimal& f) { return core::money_fmt::signed_pct_text(f, 2); });
}
std::string plain_or_dash(const std::optional<core::Decimal>& v) {
  return or_dash(v, core::money_fmt::plain_2dp);
}
// Passes the optional straight on instead of using or_dash, so compact_value itself decides how a
// missing count reads.
std::string count_or_dash(const std::optional<core::Decimal>& v) { return core::money_fmt::compact_value(v); }
std::string range_or_dash(const std::optional<core::Decimal>& low, const std::optional<core::Decimal>& high,
                          core::Currency currency) {
  if (!low || !high) return std::string(core::num_fmt::kNoFigure);
  // Prices, as the header's price beside them reads.
  return core::money_fmt::format_price(*low, currency) + " \u2013 " +
         core::money_fmt::format_price(*high, currency);
}

std::string header_stat_text(const StatTexts& texts, std::string_view id) {
  // Looks up with find because the map is const and an unknown id must not add an entry; the key
  // is copied to a string since the map compares strings only.
  const auto it = texts.find(std::string(id));
  if (it == texts.end()) return std::string(core::num_fmt::kNoFigure);
  return it->second;
}

StatTexts header_stat_values(const std::optional<SecurityRef>& selected,
                             const core::CompanyOverview* overview,
                             std::span<const core::FundamentalPeriod> periods, core::Date today) {
  const std::string key = selected ? core::unicode::ascii_upper(selected->symbol) : std::string();
  // `snap` is filled only when the symbols agree, and it is a completed copy: the caller's
  // overview stays as it was. For a selected "abc", an overview of "ABC" counts, while one of
  // "XYZ" leaves `snap` empty.
  std::optional<core::CompanyOverview> snap;
  if (overview && core::unicode::ascii_upper(overview->symbol) == key)
    snap = core::fundamentals::fill_latest_quarter(*overview, periods);
  std::optional<core::TrailingFundamentals> trailing;
  // Without periods there is nothing to add up, so `trailing` stays empty and both trailing texts
  // remain dashes.
  if (!periods.empty()) trailing = core::multiples::trailing_at(periods, today);
  const core::Currency cur = snap ? snap->currency : core::Currency::USD;

  StatTexts out;
  // The dashes go in first so that the early return below still gives a text for each catalog id,
  // and a later assignment only replaces one.
  for (const catalog::CatalogOption& o : stat_options()) out[o.id] = "\u2014";
  // Two things can be missing here, the trailing record as a whole or the one figure in it; both
  // end as a dash.
  out["ebitda_ttm"] = compact_money_or_dash(trailing ? trailing->ebitda : std::nullopt, cur);
  out["revenue_ttm"] = compact_money_or_dash(trailing ? trailing->revenue : std::nullopt, cur);
  // Everything after this needs the overview. With periods but an overview of another symbol, the
  // result holds the two trailing texts, written in USD, and dashes for the rest.
  if (!snap) return out;
  const core::CompanyOverview& o = *snap;
  // The share count is a whole number in the overview and is turned into a decimal so it can share
  // count_or_dash with the average volume.
  const std::optional<core::Decimal> shares =
      o.shares_outstanding ? std::optional(core::Decimal::from_u64(*o.shares_outstanding)) : std::nullopt;
  out["mkt_cap"] = compact_money_or_dash(o.market_cap, cur);
  out["pe"] = multiple_or_dash(o.pe_ratio);
  // Earnings per share is an amount in the company's currency, as the price beside it is.
  out["eps"] = money_or_dash(o.eps, cur);
  out["div_yield"] = pct_or_dash(o.dividend_yield);
  out["fwd_pe"] = multiple_or_dash(o.forward_pe);
  out["ev_ebitda"] = multiple_or_dash(o.ev_to_ebitda);
  out["profit_margin"] = signed_pct_or_dash(o.profit_margin);
  out["roe"] = signed_pct_or_dash(o.return_on_equity);
  out["beta"] = plain_or_dash(o.beta);
  out["week52_range"] = range_or_dash(o.week52_low, o.week52_high, cur);
  out["avg_volume"] = count_or_dash(o.avg_volume);
  out["shares_out"] = count_or_dash(shares);
  out["open"] = money_or_dash(o.open, cur);
  out["prev_close"] = money_or_dash(o.prev_close, cur);
  out["day_range"] = range_or_dash(o.day_low, o.day_high, cur);
  return out;
}

std::vector<HeaderStatItem> visible_header_stats(const std::vector<data::config::MetricPref>& prefs) {
  std::vector<HeaderStatItem> out;
  // The strings are moved out of each option, so selected_options has to hand over a list of its
  // own; a shared one would be left emptied.
  for (catalog::CatalogOption& o : key_stats::selected_options(prefs))
    out.push_back({std::move(o.id), std::move(o.label)});
  return out;
}

void open_header_stats_chooser(const customize::ModuleGridContext& ctx, double x, double y) {
  customize::show_toggle_menu(ctx);
  ctx.menu_anchor.set(state::WindowPoint{x, y});
}

theme::StyleRecord header_stats_strip_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

theme::StyleRecord header_stats_tiles_slot_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  // A flex item normally refuses to become narrower than its content. The zero minimum lifts that,
  // so the tiles wrap inside the slot instead of pushing the strip's other parts out.
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord header_stats_pill_style() {
  // The theme is read once and used for the border and both hover colours, so the three agree.
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.set_padding(10, 4);
  s.set_border(1, theme::color(t, core::theme::ThemeToken::BorderSubtle));
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  theme::StyleRecord& hover = s.hover.edit();
  hover.color = theme::direct_color(t, core::theme::ThemeToken::TextPrimary);
  hover.background = theme::color(t, core::theme::ThemeToken::BgHover);
  return s;
}

theme::StyleRecord header_stats_pill_icon_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(10);
  s.height = theme::Length::px(10);
  s.color = theme::color(core::theme::ThemeToken::TextSecondary);
  return s;
}

theme::StyleRecord header_stat_tiles_style(bool full_width) {
  theme::StyleRecord s;
  s.row_gap = 18;
  s.column_gap = 18;
  s.align_items = theme::AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  // The row spans its container either way, so this only decides on which side the leftover width
  // of a line falls.
  s.justify_content = full_width ? theme::JustifyContent::Start : theme::JustifyContent::End;
  s.width = theme::Length::percent(100);
  return s;
}

theme::StyleRecord header_stats_bar_style(bool full_width) {
  theme::StyleRecord s;
  // Full width leaves the height unset, so the bar is as tall as its tiles. Otherwise it takes the
  // width its neighbours leave, and the zero minimum lets it shrink beside them.
  if (full_width) {
    s.width = theme::Length::percent(100);
  } else {
    // The band's whole height, so a second line of tiles has room.
    s.flex_grow = 1;
    s.min_width = theme::Length::px(0);
    s.height = theme::Length::percent(100);
  }
  return s;
}

}  // namespace vek::app::security
