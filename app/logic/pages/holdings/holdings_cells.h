#pragma once
// What the holdings table's cells show: each column's parameters, the text and tone of a
// figure, which columns roll and flash, mask or give way to the "FX" badge, the spinner of
// a quote being refetched, the text and look of a rolling cell at the current frame, a
// row's figures rolling on one clock, the research figures, the 52-week bar, the tag chips'
// search word and the trend line's tail, colour and hover text.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/amount.h"
#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/components/sparkline.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/support/config/holdings_columns.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "core/config/sections.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

enum class CellTone : uint8_t { Primary, Secondary, Positive, Negative };

// One column of the holdings table, the same for every row.
struct HoldingsColumnSpec {
  config::HoldingsColumn column = config::HoldingsColumn::Ticker;
  std::string title;
  double width = 100;
  bool flexible = false;  // at least `width`, sharing the free width
  // A flexible column's width when the row is short of room: the name gives way (cut, its
  // whole text on hover) so the figures keep to the window. 0: it keeps `width`.
  double least = 0;
  bool right_aligned = false;
  bool bold = false;
  bool sortable = false;
  bool descending_first = false;
  bool sticky = false;  // stays at the left edge while the table scrolls sideways
  // A figure column: as wide as its widest text needs, `width` at least.
  bool measured = false;
  friend bool operator==(const HoldingsColumnSpec&, const HoldingsColumnSpec&) = default;
};

// How far the name gives way before the row overflows: a short name still reads whole.
inline constexpr double kNameLeast = 120;

// The column's look from its row in the column table.
HoldingsColumnSpec holdings_column_spec(config::HoldingsColumn column);
components::table::ColumnLook column_look(const HoldingsColumnSpec& spec);

// The figure shown in a column: the ticker empty on value-only rows, the currency's code,
// the day's percent signed with two decimals and "%" (empty when absent), the row's text
// for the other figures, empty for the columns drawn otherwise (tags, trend, research).
std::string cell_text(config::HoldingsColumn column, const state::HoldingRow& row);
// What marks a cost that is not every share's: the cell opens the row's basis note over it.
inline constexpr std::string_view kBasisMark = " *";

// The figure behind a column's text (see state::HoldingFigures); none for a text that shows
// no number and for the columns of texts.
std::optional<core::Decimal> cell_figure(config::HoldingsColumn column, const state::HoldingRow& row);
// The same rounded as the cell's text writes it: what a person sees change.
std::optional<core::Decimal> written_figure(config::HoldingsColumn column, const state::HoldingRow& row);

// A column's measure of its cells: the cell's style for each tone, made once, since a long
// list asks for every row's want.
struct CellWant {
  HoldingsColumnSpec spec;
  std::array<theme::StyleRecord, 4> styles;  // by CellTone
};
CellWant cell_want_of(const HoldingsColumnSpec& spec);
// What a figure column's cell needs across for the row: its text in the cell's font and the
// cell's padding, so no amount is cut. 0 for a column that is not measured.
double cell_want(const CellWant& want, const state::HoldingRow& row,
                 const components::table::MeasureWidth& measure);

// Columns whose text is an amount: they roll and are masked.
bool is_amount_column(config::HoldingsColumn column);
// The money columns that show "FX" while the row's currency has no exchange rate.
bool shows_fx_placeholder(config::HoldingsColumn column);
// The price and the day change: marked while the row's quote is refetched.
bool is_live_column(config::HoldingsColumn column);
// Amount and live columns, and the gain's percent, which moves with the gain.
bool is_rolling_column(config::HoldingsColumn column);

// Secondary for an FX-blocked figure of a row without a rate, then the day and gain
// directions, then the quieter columns; Primary otherwise.
CellTone cell_tone(config::HoldingsColumn column, const state::HoldingRow& row);
CellTone direction_tone(state::ChangeDirection direction);

// A figure in its tone, bold when the column says so.
theme::StyleRecord value_cell_base_style(const HoldingsColumnSpec& spec, CellTone tone);

inline constexpr std::array<std::string_view, 10> kSpinnerFrames = {"⠋", "⠙", "⠹", "⠸", "⠼",
                                                                    "⠴", "⠦", "⠧", "⠇", "⠏"};
std::string_view spinner_frame(uint64_t tick);

// The securities whose quotes are being refetched: every one while a whole refresh runs,
// told without listing them (a large portfolio's list changes with every snapshot), else
// those named.
struct RefreshingQuotes {
  bool every = false;
  std::set<std::string> ids;
  bool contains(const std::string& security_id) const { return every || ids.count(security_id) != 0; }
  friend bool operator==(const RefreshingQuotes&, const RefreshingQuotes&) = default;
};

// What the live columns watch: the window's clock tick and the securities being refetched.
struct LiveQuote {
  reactive::Signal<uint64_t> tick;
  reactive::Signal<RefreshingQuotes> refreshing;
};

// The flash of one rolling cell (its roll is its row's); a new cell starts with none shown.
struct ValueCellState {
  std::shared_ptr<animation::FlashAnimation> flash = std::make_shared<animation::FlashAnimation>();
};

// Starts the flash of a cell whose roll is its row's: it follows the figure as the cell
// writes it, and a figure that goes missing keeps the one seen before.
void value_cell_flash(std::function<std::optional<core::Decimal>()> figure, const ValueCellState& state);
// A flash dropped mid-way gives its frame request back.
void release_flash_on_cleanup(const ValueCellState& state);

// Whether the row's quote is being refetched (tracked); false without live columns.
bool live_refreshing(const std::string& security_id, const std::optional<LiveQuote>& live);

// The base look with the flash's tint behind it while one runs.
theme::StyleRecord value_cell_style(const HoldingsColumnSpec& spec, CellTone tone,
                                    const ValueCellState& state);

// One row's rolling figures on one clock, shared by the row's cells: every cell reads the
// same progress at the same instant of a frame, and the gain and its percent follow from
// the value and cost as shown, so mid-roll the gain is the shown value less the shown cost.
struct RowRoll {
  using Figures = std::map<config::HoldingsColumn, core::Decimal>;
  state::HoldingRow row;  // the figures rolled to
  Figures from;           // each figure as shown when the running roll began
  std::optional<animation::Tween> running;
  bool seen = false;  // a first row arrived
  uint64_t frame = 0;
  animation::Instant at{};  // the instant the cells of `frame` read
  RowRoll() = default;
  RowRoll(const RowRoll&) = delete;
  RowRoll& operator=(const RowRoll&) = delete;
  ~RowRoll();  // a roll dropped mid-way gives its frame request back
};

// The row's figures as shown at eased progress `eased` from `from` to the row's own: each
// figure in its text's shape; the gain the shown value less the shown cost, its percent
// that gain over the shown cost. At 1 or more, or where a figure is missing at either end,
// the row's own text. The figures are the rows' own, never read back from their texts.
std::string rolled_text(config::HoldingsColumn column, const RowRoll::Figures& from,
                        const state::HoldingRow& to, double eased);

// The text of a row's rolling cell now. A new row starts the roll (200 ms class) from the
// figures on screen; the first row, an equal one and one under reduced or disabled motion
// show at once. The spinner while a live row without a stored figure is refetched (a stored
// one stays); amount columns are masked at every frame.
std::string row_rolling_text(config::HoldingsColumn column, const state::HoldingRow& row,
                             const std::optional<LiveQuote>& live, RowRoll& roll);

// The rolls of the rows on screen by row signal: the cells of one row share one.
struct RowRolls {
  std::vector<std::pair<reactive::Signal<state::HoldingRow>, std::weak_ptr<RowRoll>>> rows;
};
std::shared_ptr<RowRoll> row_roll_of(RowRolls& rolls, const reactive::Signal<state::HoldingRow>& row);

// "FX" in TextSecondary and its hover text naming the currency.
theme::StyleRecord fx_badge_style(const HoldingsColumnSpec& spec);
std::string fx_badge_tooltip(core::Currency currency);

// Whether the column shows one of the research figures (P/E, yield, revenue growth …).
bool is_research_column(config::HoldingsColumn column);
// The places a research column writes every row at, from the values of all `tickers` (the
// table's rows, filtered out or not, so a column does not change as the filter does).
uint32_t research_places(config::HoldingsColumn column, std::span<const std::string> tickers,
                         const state::OverviewCache& overviews, const GrowthMap& growth);
// Research figures at the column's places: "—" without a value, the yield as a percent
// ("1.25%", "2.00%"), the revenue growth signed ("+10%"), the multiples with one decimal at
// most ("6.0×" above "6.9×", "n/m" at or below zero).
std::string research_cell_text(config::HoldingsColumn column, std::string_view ticker,
                               const state::OverviewCache& overviews, const GrowthMap& growth,
                               uint32_t places);

// The account cell: TextSecondary, items centred, 8 px gaps; its label grows and ends in
// an ellipsis.
theme::StyleRecord account_cell_style(const HoldingsColumnSpec& spec);
theme::StyleRecord account_name_style();

// The 52-week cell and its bar: the empty track, the filled track and its fill.
theme::StyleRecord week52_cell_style();
theme::StyleRecord week52_track_style();
theme::StyleRecord week52_filled_track_style();
theme::StyleRecord week52_fill_style(double position);

// The tags cell's box, and the search a chip click writes: "#" and the name without white
// space.
theme::StyleRecord tags_cell_style();
std::string tag_search_text(std::string_view tag_name);

// The last n points as a shared list (all of them when there are no more than n).
using SparkPoints = std::shared_ptr<const state::DatedSeries>;
SparkPoints series_tail(const state::DatedSeries& series, size_t n);
// The points of a security's trend cell and their colour by the configured mode.
struct SparklineShown {
  SparkPoints points;
  core::theme::Color color;
};
SparklineShown sparkline_shown(const state::SparklineMap& cache, const std::string& security_id, size_t n,
                               core::config::SparklineColor mode);
components::SparklineData sparkline_data(const SparklineShown& shown);
// "2024-03-05 → 2024-04-03\n10.00 → 9.00 (-10.00%)"; "—" below two points.
std::string sparkline_tooltip_text(const state::SparklineMap& cache, const std::string& security_id,
                                   size_t n);
// "Mar 5, 2024" of unix seconds (days floored); "—" outside the calendar.
std::string format_utc_date(int64_t seconds);
// The trend cell's box and its empty rule (max(0.6 × width, 24) × 2).
theme::StyleRecord sparkline_cell_style(double width);
theme::StyleRecord sparkline_rule_style(double width);

}  // namespace vek::app::holdings
