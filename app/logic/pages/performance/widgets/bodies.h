#pragma once
// Texts, colours, bar fractions, tiles, charts and styles of the performance widgets'
// bodies (Contributions, Top Movers, Dividends, Trades) and the pieces they share: the
// empty message, the upper-case section header, the summary tiles and their wrapping row,
// money texts and the list row. Every style reads the active theme when it runs; sizes
// given as numbers are px and ignore the theme's scale.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/column_chart.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/performance/widgets/computations.h"
#include "core/currency.h"
#include "core/theme/token.h"

namespace vek::app::performance::widgets {

inline constexpr std::string_view kNoFlows = "No deposits or withdrawals in this window";
inline constexpr std::string_view kNoMovers = "No price changes in this window";
inline constexpr std::string_view kMoversLoading = "Price history is still loading";
inline constexpr std::string_view kNoDividends = "No dividends in this window";
inline constexpr std::string_view kNoTrades = "No trades in this window";
inline constexpr std::string_view kChartHidden = "Chart hidden while amounts are private";

// What the flows and trades bodies draw (months of inflow and outflow).
struct FlowsData {
  std::vector<MonthFlow> months;
  bool amounts_hidden = false;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const FlowsData&, const FlowsData&) = default;
};

struct DividendsData {
  std::vector<MonthIncome> months;
  std::vector<PayerIncome> top_payers;
  core::Decimal window_total;
  core::Decimal trailing_12m_total;
  bool amounts_hidden = false;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const DividendsData&, const DividendsData&) = default;
};

struct TradesListData {
  std::vector<TradeRow> rows;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const TradesListData&, const TradesListData&) = default;
};

// A summary tile's texts and the colour its value asks for.
struct Tile {
  std::string title;
  std::string value;
  core::theme::ThemeToken colour = core::theme::ThemeToken::TextPrimary;
  bool direct = false;  // the theme's own table, without the chain
  friend bool operator==(const Tile&, const Tile&) = default;
};

// --- shared texts ----------------------------------------------------------------------

// The magnitude in the currency; with `signed_text` "+" above 0 and "-" below (0 bare);
// with `masked`, the mask while the window hides amounts.
std::string money_text(const core::Decimal& amount, bool signed_text, bool masked, core::Currency currency);
// The title in upper case (full Unicode mapping).
std::string section_header_text(std::string_view title);
// "Mar 2024": the month's abbreviation and the whole year; a month of 0 or above 12 reads
// "Dec".
std::string month_label(int32_t year, uint32_t month);

// --- movers ----------------------------------------------------------------------------

// The empty body's text: loading only while a held security's history is on its way.
std::string_view movers_empty_text(const MoversData& data);
// "NVDA +12.3%"; "—" without a mover.
std::string mover_headline(const Mover* mover);
// The list's sign ("+" for gainers, "-" for losers) and |return| × 100 to one place.
std::string mover_percent_text(double window_return, bool gainers);
// "+$1,235", "-€87", "+¥1,235": the gain in its currency, rounded half to even to whole
// units, grouped by thousands; masked while `hidden` and the window hides amounts.
// A gain that rounds to nothing is written without a sign ("$0").
std::string mover_gain_text(double gain, bool hidden, core::Currency currency);
// The list's colour for a mover's percent, neutral when it reads 0.0%.
core::theme::ThemeToken mover_tone(double window_return, bool gainers);
// The largest absolute return of the list (NaN skipped), 0 for none.
double bar_scale(std::span<const Mover> movers);
// |return| ÷ scale held within 0.05 and 1; 0.05 when the scale is not above 0.
double bar_fraction(double window_return, double scale);
// The list colour with its alpha × 0.35, rounded half away from zero.
core::theme::Color bar_fill_colour(core::theme::Color list_colour);

// --- trades ----------------------------------------------------------------------------

// "BUY" or "SELL".
std::string_view trade_side_text(bool is_buy);
// "Mar 05, 2024".
std::string trade_date_text(const core::Date& date);
// The amount without sign, masked while `hidden` and the window hides amounts.
std::string trade_amount_text(const core::Decimal& amount, bool hidden, core::Currency currency);
// "+12.3% since", "-4.0% since"; "—" without a return.
std::string since_text(const std::optional<double>& since);

// --- tiles and charts ------------------------------------------------------------------

// Deposits, Withdrawals (shown negative) and Net, signed.
std::vector<Tile> flows_tiles(const FlowsData& data);
// Bought, Sold (unsigned) and Net, signed.
std::vector<Tile> trades_tiles(const FlowsData& data);
// Best and Worst.
std::vector<Tile> movers_tiles(const MoversData& data);
// This window and Trailing 12M, unsigned.
std::vector<Tile> dividends_tiles(const DividendsData& data);

// One group per month: inflow up, outflow down, in the currency.
charts::ColumnChart flows_chart(const FlowsData& data);
charts::ColumnChart trades_chart(const FlowsData& data);
// One column per month with the payers as its tooltip rows.
charts::ColumnChart dividends_chart(const DividendsData& data);

// --- styles ----------------------------------------------------------------------------

// Boxes that grow in a column also take 100 % height: the toolkit grows a column's child
// along it by its percent height.
//
// The empty message's label (small tertiary) and its box: full width, grows, centred,
// 16 above and below.
theme::StyleRecord empty_message_style();
theme::StyleRecord empty_message_box_style();
// Fixed 10, strong, TextTertiary, 4 below.
theme::StyleRecord section_header_style();
// A tile: gaps 1, never shrunk. Its title is the tertiary caption.
theme::StyleRecord summary_tile_style();
// Mono small, emphasis, the colour; "—" alone in TextTertiary.
theme::StyleRecord tile_value_style(std::string_view value, const Tile& tile);
// Gaps 18, centred, wrapping.
theme::StyleRecord tile_row_style();
// Full width, centred, gaps 10, padding 4/2, at least 28 high, 1 px BorderSubtle below.
// A list row's height: the trades list places its rows at multiples of it.
inline constexpr double kListRowHeight = 28;
theme::StyleRecord list_row_style();
theme::StyleRecord body_column_style();
theme::StyleRecord movers_lists_row_style();
theme::StyleRecord dividends_content_row_style();
theme::StyleRecord mover_column_style();
theme::StyleRecord payer_rows_style();
theme::StyleRecord no_shrink_style();
theme::StyleRecord income_chart_style();
theme::StyleRecord chart_area_style();
// Full width, grows, minimum height 0: the dynamic containers of the bodies.
theme::StyleRecord fill_box_style();
// Full width, 100 % high, grows, minimum width and height 0.
theme::StyleRecord scroll_area_style();
// Full width column.
theme::StyleRecord full_width_column_style();
// Takes a column's free height, so the lists above it stay at the top.
theme::StyleRecord column_filler_style();

theme::StyleRecord mover_symbol_style();
theme::StyleRecord mover_track_style();
theme::StyleRecord mover_fill_style(core::theme::Color list_colour, double fraction);
theme::StyleRecord mover_percent_style(core::theme::Color list_colour);
theme::StyleRecord mover_gain_style();
theme::StyleRecord payer_amount_style();

theme::StyleRecord trade_side_style(bool is_buy);
theme::StyleRecord trade_symbol_style();
theme::StyleRecord trade_date_style();
theme::StyleRecord trade_amount_style();
theme::StyleRecord trade_since_style(const std::optional<double>& since);

}  // namespace vek::app::performance::widgets
