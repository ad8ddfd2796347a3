/*
 * Turns the flows, trades, movers and dividends data into the tiles, cell texts, column charts and
 * style records of the page's widgets. A figure is written as text first, and its tone is then
 * mostly chosen from that text, so a value that rounds to zero is not coloured as a gain or a
 * loss. Amounts pass through shared formatters that apply the mask last. Styles are built from the
 * current theme on each call and nothing is kept between calls; small helpers add growth or a
 * fixed width to a base record.
 */
#include "app/logic/pages/performance/widgets/bodies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"
#include "core/num_fmt.h"
#include "core/unicode.h"

namespace vek::app::performance::widgets {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Mono caption text in the colour: the cells of the lists.
StyleRecord mono_caption(core::theme::Color colour) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = colour;
  return s;
}

StyleRecord caption_emphasis(core::theme::Color colour) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = colour;
  return s;
}

// Grows along a column too: the toolkit grows a column's child by its percent height.
StyleRecord grows(StyleRecord s) {
  s.flex_grow = 1;
  // This replaces any height already in the record, so a caller that wants its own must set it
  // afterwards.
  s.height = Length::percent(100);
  return s;
}

// Width and minimum are equal and shrinking is off, so cells of one column line up from row to row
// whatever their neighbours hold.
StyleRecord fixed_width(StyleRecord s, double width) {
  s.width = Length::px(width);
  s.min_width = Length::px(width);
  s.flex_shrink = 0;
  return s;
}

// A side's figure in its side's colour, neutral when it reads zero ("$0.00" deposited).
Tile toned_tile(std::string label, std::string text, bool gain) {
  // Taken before the text is moved into the tile.
  const ThemeToken tone = theme::figure_tone(text, gain);
  return {std::move(label), std::move(text), tone};
}

Tile net_tile(const core::Decimal& net, core::Currency currency, bool hidden) {
  std::string text = money_text(net, true, hidden, currency);
  const ThemeToken tone = theme::figure_tone(text, net.signum() >= 0);
  return {"Net", std::move(text), tone};
}

// One group per month: [inflow, −outflow] under the two series names.
charts::ColumnChart in_out_chart(const FlowsData& data, std::string in_name, std::string out_name) {
  charts::ColumnChart c;
  // Outflows are held as positive amounts and negated for drawing: 500 in and 200 out give the
  // pair 500 and -200, one bar on each side of zero.
  for (const MonthFlow& m : data.months)
    c.groups.push_back({month_label(m.year, m.month), {m.inflow.to_double(), -m.outflow.to_double()}, {}});
  // Names and colours match the values by position, inflow first.
  c.series = {std::move(in_name), std::move(out_name)};
  c.colours = {theme::color(ThemeToken::TextPositive), theme::color(ThemeToken::TextNegative)};
  c.kind = charts::ChartValueKind::money(data.currency);
  return c;
}
}  // namespace

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

std::string money_text(const core::Decimal& amount, bool signed_text, bool masked, core::Currency currency) {
  // Formatted without its sign, which is put in front of the currency symbol afterwards: -12.5
  // dollars gives "-$12.50", or "$12.50" when no sign is asked for.
  std::string text = core::Money{amount.abs(), currency}.fmt();
  // By the sign of the value as written: one that reads zero has none.
  if (signed_text && !core::money_fmt::reads_zero(text)) {
    if (amount.signum() > 0) text = "+" + text;
    if (amount.signum() < 0) text = "-" + text;
  }
  return masked ? visibility::mask_amount(text) : text;
}

std::string section_header_text(std::string_view title) { return core::unicode::to_upper(title); }

std::string month_label(int32_t year, uint32_t month) {
  // A month outside 1 to 12 is shown as the twelfth, so the lookup gets a valid month: 0 and 13
  // both become 12.
  const std::string_view name =
      components::month_abbreviation(std::chrono::month(month >= 1 && month <= 12 ? month : 12));
  // The whole year, as a chart's month ticks write it: "Jan 25" would read as a day.
  return std::string(name) + " " + std::to_string(year);
}

std::string_view movers_empty_text(const MoversData& data) {
  return data.history_loading ? kMoversLoading : kNoMovers;
}

std::string mover_headline(const Mover* mover) {
  if (!mover) return std::string(core::num_fmt::kNoFigure);
  // Returns are fractions: 0.123 becomes 12.3 before formatting. The value keeps its own sign
  // here, unlike in the list rows.
  return mover->name + " " + core::money_fmt::signed_percent(mover->window_return * 100, 1).text;
}

std::string mover_percent_text(double window_return, bool gainers) {
  // The sign comes from the list the row stands in, not from the value: -0.034 among the losers
  // gives a magnitude of 3.4, written as -3.4.
  const double magnitude = std::abs(window_return) * 100;
  return core::money_fmt::signed_percent(gainers ? magnitude : -magnitude, 1).text;
}

std::string mover_gain_text(double gain, bool hidden, core::Currency currency) {
  char buf[64];
  // Rounded before the sign is chosen, so a gain of 0.4 becomes "0" and gets none. Taking the
  // absolute value first also rules out a "-0".
  std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(std::abs(gain)));
  // Grouped as every other amount is, so "+$3,455" sits beside "$2,187.76".
  const std::string_view sign = std::string_view(buf) == "0" ? "" : gain >= 0 ? "+" : "-";
  std::string text =
      std::string(sign) + core::money_fmt::currency_prefix(currency) + core::money_fmt::group_digits(buf);
  // Pence carry their unit after the digits, so 250 ends as "250p"; it is added before masking so
  // that the mask covers it.
  if (currency == core::Currency::GBX) text += 'p';
  return hidden ? visibility::mask_amount(text) : text;
}

core::theme::ThemeToken mover_tone(double window_return, bool gainers) {
  using core::theme::ThemeToken;
  // Judged by the same text the row shows: 0.0004 is 0.04 percent, reads as zero to one decimal
  // and stays neutral even among the gainers.
  if (core::money_fmt::reads_zero(mover_percent_text(window_return, gainers)))
    return ThemeToken::TextSecondary;
  return gainers ? ThemeToken::TextPositive : ThemeToken::TextNegative;
}

double bar_scale(std::span<const Mover> movers) {
  double scale = 0;
  // An empty list, or one with only zero or NaN returns, leaves the scale at 0, which the bar's
  // fraction handles.
  for (const Mover& m : movers)
    if (!std::isnan(m.window_return)) scale = std::max(scale, std::abs(m.window_return));
  return scale;
}

double bar_fraction(double window_return, double scale) {
  // Written as a negated test so that a NaN scale is caught along with zero.
  if (!(scale > 0)) return 0.05;
  const double f = std::abs(window_return) / scale;
  // Tested before the clamp, because clamping a NaN gives NaN back and the bar would have no
  // usable width.
  if (std::isnan(f)) return 0.05;
  // The floor keeps small movers visible: with a scale of 0.10, returns of 0.10, -0.04 and 0.002
  // give 1.0, 0.4 and 0.05, the last raised from 0.02.
  return std::clamp(f, 0.05, 1.0);
}

core::theme::Color bar_fill_colour(core::theme::Color list_colour) {
  // Scales the alpha the colour already has: 255 becomes 89 and 128 becomes 45.
  list_colour.a = static_cast<uint8_t>(std::min(255.0, std::round(list_colour.a * 0.35)));
  return list_colour;
}

std::string_view trade_side_text(bool is_buy) { return is_buy ? "BUY" : "SELL"; }

std::string trade_date_text(const core::Date& date) { return components::calendar_date_text(date); }

std::string trade_amount_text(const core::Decimal& amount, bool hidden, core::Currency currency) {
  return money_text(amount, false, hidden, currency);
}

std::string since_text(const std::optional<double>& since) {
  if (!since) return std::string(core::num_fmt::kNoFigure);
  return core::money_fmt::signed_percent(*since * 100, 1).text + " since";
}

std::vector<Tile> flows_tiles(const FlowsData& data) {
  const core::perf_widgets::FlowTotals t = core::perf_widgets::flow_totals(data.months);
  const bool hidden = data.amounts_hidden;
  // The outflow total is negated below so that the signed text shows a minus: 200 withdrawn reads
  // "-$200.00".
  return {toned_tile("Deposits", money_text(t.inflow, true, hidden, data.currency), true),
          toned_tile("Withdrawals", money_text(-t.outflow, true, hidden, data.currency), false),
          net_tile(t.net, data.currency, hidden)};
}

std::vector<Tile> trades_tiles(const FlowsData& data) {
  const core::perf_widgets::FlowTotals t = core::perf_widgets::flow_totals(data.months);
  const bool hidden = data.amounts_hidden;
  // Both sides are written without signs, since the labels tell them apart; only the net carries
  // one.
  return {toned_tile("Bought", money_text(t.inflow, false, hidden, data.currency), true),
          toned_tile("Sold", money_text(t.outflow, false, hidden, data.currency), false),
          net_tile(t.net, data.currency, hidden)};
}

std::vector<Tile> movers_tiles(const MoversData& data) {
  // The first entry of each list is taken as its extreme, so the lists must arrive with the
  // strongest mover first. An empty list yields the no-figure text.
  return {{"Best", mover_headline(data.gainers.empty() ? nullptr : &data.gainers.front()),
           ThemeToken::TextPositive},
          {"Worst", mover_headline(data.losers.empty() ? nullptr : &data.losers.front()),
           ThemeToken::TextNegative}};
}

std::vector<Tile> dividends_tiles(const DividendsData& data) {
  const bool hidden = data.amounts_hidden;
  // The final flag on the second tile makes its value style take the direct colour lookup.
  return {toned_tile("This window", money_text(data.window_total, false, hidden, data.currency), true),
          {"Trailing 12M", money_text(data.trailing_12m_total, false, hidden, data.currency),
           ThemeToken::TextPrimary, true}};
}

charts::ColumnChart flows_chart(const FlowsData& data) {
  return in_out_chart(data, "Deposits", "Withdrawals");
}

charts::ColumnChart trades_chart(const FlowsData& data) { return in_out_chart(data, "Bought", "Sold"); }

charts::ColumnChart dividends_chart(const DividendsData& data) {
  charts::ColumnChart c;
  for (const MonthIncome& m : data.months) {
    charts::ColumnGroup g{month_label(m.year, m.month), {m.total.to_double()}, {}};
    // The payers go along as named details; the bar itself uses the month's total, which is not
    // summed from them here.
    for (const PayerIncome& p : m.payers) g.details.emplace_back(p.first, p.second.to_double());
    c.groups.push_back(std::move(g));
  }
  c.series = {"Dividends"};
  c.colours = {theme::color(ThemeToken::TextPositive)};
  c.kind = charts::ChartValueKind::money(data.currency);
  return c;
}

StyleRecord empty_message_style() { return theme::small_secondary_text_style(); }

StyleRecord empty_message_box_style() {
  StyleRecord s = grows({});
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.padding.top = 16;
  s.padding.bottom = 16;
  return s;
}

StyleRecord section_header_style() {
  StyleRecord s;
  // A fixed size that does not follow the theme's scale, unlike the caption and tile texts.
  s.font_size = 10.0F;
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(ThemeToken::TextSecondary);
  s.padding.bottom = 4;
  return s;
}

StyleRecord summary_tile_style() {
  StyleRecord s = theme::gap_style(1);
  s.flex_shrink = 0;
  return s;
}

StyleRecord tile_value_style(std::string_view value, const Tile& tile) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.font_weight = t.fonts.weight_emphasis;
  // The text is checked before the tile's tone. The best and worst tiles always carry a gain and a
  // loss tone, so without this an empty list would show its placeholder in colour.
  if (value == core::num_fmt::kNoFigure) {
    s.color = theme::color(t, ThemeToken::TextTertiary);
  } else if (value == visibility::kMask) {
    // A masked figure keeps no colour that tells which way it went.
    s.color = theme::color(t, ThemeToken::TextSecondary);
  } else {
    s.color = tile.direct ? theme::direct_color(t, tile.colour) : theme::color(t, tile.colour);
  }
  return s;
}

StyleRecord tile_row_style() {
  StyleRecord s = theme::gap_style(18);
  s.align_items = theme::AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

StyleRecord list_row_style() {
  StyleRecord s = theme::gap_style(10);
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.padding = {4, 2, 4, 2};
  // A minimum and not a height, so a row with larger scaled text can grow.
  s.min_height = Length::px(kListRowHeight);
  s.border_bottom = {1.0, theme::color(ThemeToken::BorderSubtle)};
  return s;
}

StyleRecord body_column_style() {
  StyleRecord s = theme::gap_style(8);
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  return s;
}

StyleRecord movers_lists_row_style() {
  StyleRecord s = grows(theme::gap_style(24));
  s.width = Length::percent(100);
  // A flex child does not shrink below its content by default; 0 lets long lists give way to the
  // space there is.
  s.min_height = Length::px(0);
  return s;
}

StyleRecord dividends_content_row_style() {
  StyleRecord s = grows(theme::gap_style(16));
  s.width = Length::percent(100);
  s.min_height = Length::px(0);
  return s;
}

StyleRecord mover_column_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Starting from 0, columns that grow equally share the width whatever their text: two of them in
  // a row 424 wide with a gap of 24 get 200 each.
  s.flex_basis = Length::px(0);
  s.min_width = Length::px(0);
  s.height = Length::percent(100);
  return s;
}

StyleRecord payer_rows_style() {
  StyleRecord s;
  // Fixed and unshrinking, so a chart beside it takes up the change when the row narrows.
  s.width = Length::px(160);
  s.flex_shrink = 0;
  return s;
}

StyleRecord no_shrink_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  return s;
}

StyleRecord income_chart_style() {
  StyleRecord s = grows({});
  s.min_width = Length::px(0);
  // The chart may get as narrow as its row demands but keeps 120 of height.
  s.min_height = Length::px(120);
  return s;
}

StyleRecord chart_area_style() {
  StyleRecord s = grows({});
  s.width = Length::percent(100);
  s.min_height = Length::px(120);
  return s;
}

StyleRecord fill_box_style() {
  StyleRecord s = grows({});
  s.width = Length::percent(100);
  s.min_height = Length::px(0);
  return s;
}

StyleRecord scroll_area_style() {
  StyleRecord s = fill_box_style();
  // Lets the area become narrower than its content as well, so wide rows do not push the parent
  // out.
  s.min_width = Length::px(0);
  return s;
}

StyleRecord column_filler_style() {
  StyleRecord s;
  // A percent height alone is enough to fill a column, by the toolkit rule noted at the growth
  // helper.
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  return s;
}

StyleRecord full_width_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

StyleRecord mover_symbol_style() {
  return fixed_width(caption_emphasis(theme::direct_color(ThemeToken::TextPrimary)), 52);
}

StyleRecord mover_track_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.align_items = theme::AlignItems::Center;
  s.radius = 3;
  s.background = theme::color(ThemeToken::BgMuted);
  return s;
}

StyleRecord mover_fill_style(core::theme::Color list_colour, double fraction) {
  StyleRecord s;
  s.height = Length::px(10);
  // The fraction is a share of the track, so 0.4 fills 40 percent of it; it is expected to be
  // already limited to at most 1.
  s.width = Length::percent(fraction * 100);
  s.radius = 3;
  s.background = bar_fill_colour(list_colour);
  return s;
}

StyleRecord mover_percent_style(core::theme::Color list_colour) {
  StyleRecord s = mono_caption(list_colour);
  s.font_weight = theme::current().fonts.weight_emphasis;
  // Set to the end so that figures of different lengths line up on the right edge of their fixed
  // cell.
  s.justify_content = theme::JustifyContent::End;
  return fixed_width(std::move(s), 58);
}

StyleRecord mover_gain_style() {
  StyleRecord s = mono_caption(theme::color(ThemeToken::TextSecondary));
  s.justify_content = theme::JustifyContent::End;
  return fixed_width(std::move(s), 72);
}

StyleRecord payer_amount_style() {
  StyleRecord s = mono_caption(theme::color(ThemeToken::TextSecondary));
  s.justify_content = theme::JustifyContent::End;
  return s;
}

StyleRecord trade_side_style(bool is_buy) {
  return fixed_width(
      caption_emphasis(theme::color(is_buy ? ThemeToken::TextPositive : ThemeToken::TextNegative)), 36);
}

StyleRecord trade_symbol_style() {
  return fixed_width(caption_emphasis(theme::color(ThemeToken::TextPrimary)), 56);
}

StyleRecord trade_date_style() {
  return fixed_width(mono_caption(theme::color(ThemeToken::TextSecondary)), 96);
}

StyleRecord trade_amount_style() {
  StyleRecord s = mono_caption(theme::color(ThemeToken::TextSecondary));
  // The side, symbol, date and since cells take 36 + 56 + 96 + 96 = 284, and this one grows into
  // what the row has left.
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.justify_content = theme::JustifyContent::End;
  return s;
}

// The percent is formatted here exactly as in the cell's text, times 100 with one decimal;
// changing one without the other would let colour and figure disagree. With no return the faintest
// tone goes with the placeholder.
StyleRecord trade_since_style(const std::optional<double>& since) {
  // Coloured by the figure it writes: a return that reads "0.0%" is neither way.
  const ThemeToken token = !since ? ThemeToken::TextTertiary
                                  : theme::change_tone(core::money_fmt::signed_percent(*since * 100, 1).sign);
  StyleRecord s = mono_caption(theme::color(token));
  s.justify_content = theme::JustifyContent::End;
  return fixed_width(std::move(s), 96);
}

}  // namespace vek::app::performance::widgets
