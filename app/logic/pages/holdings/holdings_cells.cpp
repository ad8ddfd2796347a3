/*
 * Turns a holding row into what its table cells show: text, tone, style and, for changing figures,
 * a roll from the old number to the new. Text and number are kept apart: cell_text gives the row's
 * own wording, cell_figure the exact value behind it, and the roll computes with values while
 * borrowing the wording's shape. The cells of a row share one RowRoll, which row_rolling_text both
 * advances and reads, so they agree within a frame. A running roll or flash holds a frame request
 * that has to be given back exactly once, whether it finishes, is replaced or is dropped. The
 * research, 52-week, tag and trend helpers at the end keep no state of their own.
 */
#include "app/logic/pages/holdings/holdings_cells.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/holdings/holdings_sort.h"
#include "core/currency.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/unicode.h"

namespace vek::app::holdings {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

bool ends_with(std::string_view s, std::string_view tail) {
  // The length test comes first: with a tail longer than the text the subtraction would wrap
  // around and substr would throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

using C = config::HoldingsColumn;
using Kind = config::HoldingsColumnKind;

bool one_of(C column, std::initializer_list<C> columns) {
  return std::find(columns.begin(), columns.end(), column) != columns.end();
}

Kind kind_of(C column) { return config::holdings_column_info(column).kind; }

// Width, minimum and maximum are the same and the box neither grows nor shrinks, so a cell keeps
// its column's width whatever it holds.
StyleRecord fixed_box(double width, double height, double side_padding) {
  StyleRecord s;
  s.width = s.min_width = s.max_width = Length::px(width);
  s.height = Length::px(height);
  s.flex_grow = 0;
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  s.set_padding(side_padding, 0);
  return s;
}

// The height is pinned as well as the width, so a thin bar is not stretched or squeezed by the box
// around it.
StyleRecord bar(double width, double height, double radius, ThemeToken fill) {
  StyleRecord s;
  s.width = s.min_width = s.max_width = Length::px(width);
  s.height = s.min_height = s.max_height = Length::px(height);
  s.flex_shrink = 0;
  s.background = theme::color(fill);
  s.radius = radius;
  return s;
}

// A percent text such as "+12.34%" written at another figure.
std::string percent_like(std::string_view templ, const core::Decimal& value) {
  // The sign is cut off before formatting and put back after, so format_like sees only the number
  // as its template.
  if (!ends_with(templ, "%")) return animation::format_like(templ, value);
  return animation::format_like(templ.substr(0, templ.size() - 1), value) + "%";
}

std::string text_at(C column, std::string_view templ, const core::Decimal& value) {
  return column == C::GainLossPct ? percent_like(templ, value) : animation::format_like(templ, value);
}

// The text of a column's figure alone: the cost cell may say more after its amount.
std::string figure_text(C column, const state::HoldingRow& row) {
  // Leaving out the basis mark matters to the callers that read decimals from this text or use it
  // as a template.
  return column == C::CostBasis ? row.cost_basis : cell_text(column, row);
}

// A figure as its text writes it: rounded to the text's decimals.
core::Decimal as_written(std::string_view text, const core::Decimal& value) {
  // With a text of "12.30" a value of 12.3041 becomes 12.30, so two values that read alike also
  // compare equal.
  return value.round_dp(animation::written_places(text));
}

// The figure of a column as shown at `eased`: between its start and the row's own,
// rounded as its text writes it; the gain and its percent from the value and cost shown.
std::optional<core::Decimal> shown_figure(C column, const RowRoll::Figures& from, const state::HoldingRow& to,
                                          double eased) {
  // Without a figure of its own the row has nothing to roll to, and the caller falls back to the
  // text.
  const std::optional<core::Decimal> own = cell_figure(column, to);
  if (!own) return std::nullopt;
  const std::string target_text = figure_text(column, to);
  const core::Decimal target = as_written(target_text, *own);
  // With shares of no known cost the gain is not the value less the cost: it rolls alone.
  if ((column == C::GainLoss || column == C::GainLossPct) && to.basis_note.empty()) {
    // Value and cost take the plain path below, so this recursion is one level deep. Example: the
    // value goes from 100.00 to 110.00 over a steady cost of 80.00; at 0.5 the value shows 105.00,
    // the gain 25.00 and the percent 25 × 100 / 80 = 31.25.
    const auto value = shown_figure(C::MarketValue, from, to, eased);
    const auto cost = shown_figure(C::CostBasis, from, to, eased);
    if (value && cost) {
      const auto gain = value->checked_sub(*cost);
      if (gain && column == C::GainLoss) return as_written(target_text, *gain);
      // A zero cost has no percent, and a failed checked step gives none either; the percent then
      // rolls alone from its own start.
      if (gain && !cost->is_zero()) {
        const auto pct = gain->checked_mul(100);
        const auto ratio = pct ? pct->checked_div(*cost) : std::nullopt;
        if (ratio) return as_written(target_text, *ratio);
      }
    }
  }
  const auto start = from.find(column);
  // A figure that was not on screen before has no start, so it appears at its target at once.
  if (start == from.end()) return target;
  const double a = start->second.to_double();
  // Doubles serve only for the steps in between; the result is rounded to the target's decimals,
  // which hides their noise. From 10.00 to 20.00 at 0.25 this gives 12.50.
  const auto mid = core::Decimal::from_double_shortest(a + eased * (target.to_double() - a));
  if (!mid) return target;
  return as_written(target_text, *mid);
}

// The figures a roll captures and compares. Weight and the day's percent have figures too, but a
// change in those alone starts no roll.
constexpr C kRollColumns[] = {C::Quantity,  C::Price,     C::MarketValue, C::MarketValueNative,
                              C::CostBasis, C::DayChange, C::GainLoss,    C::GainLossPct};

double eased_at(const RowRoll& roll) {
  // An idle roll counts as finished, so its cells show the row's own figures.
  return roll.running ? animation::value_at(*roll.running, roll.at) : 1.0;
}

// Compares texts, not exact values: a change too small to be written is no reason to restart a
// roll.
bool same_figures(const state::HoldingRow& a, const state::HoldingRow& b) {
  for (C c : kRollColumns)
    if (cell_text(c, a) != cell_text(c, b)) return false;
  return true;
}

// Whether a figure on screen has a different number to go to; a change between texts
// without a number (or to one) moves nothing, so it holds no frame.
bool any_figure_moves(const RowRoll::Figures& from, const state::HoldingRow& to) {
  for (C c : kRollColumns) {
    const auto target = cell_figure(c, to);
    const auto start = from.find(c);
    // Compared as written: a start of 1.00 and a new exact value of 1.004 shown as "1.00" do not
    // count as a move.
    if (target && start != from.end() && start->second != as_written(figure_text(c, to), *target))
      return true;
  }
  return false;
}

// A new row: the figures on screen become the start, and the roll runs when motion allows
// and a figure moves.
void roll_to(RowRoll& roll, const state::HoldingRow& row) {
  // Takes in a new row in a fixed order: read what is on screen from the old row and start, then
  // replace them, then decide whether to run. Replacing first would lose the starting figures.
  const bool first = !roll.seen;
  roll.seen = true;
  if (!first && same_figures(roll.row, row)) {
    // Other fields may still differ, so the row is stored, while a running roll goes on
    // undisturbed.
    roll.row = row;
    return;
  }
  RowRoll::Figures shown;
  // Progress is taken at the instant last drawn, so an interrupted roll continues from what was
  // seen: a price halfway from 100.00 to 110.00 starts the next roll at 105.00, not at 110.00.
  const double eased = eased_at(roll);
  if (!first)
    for (C c : kRollColumns)
      if (auto v = shown_figure(c, roll.from, roll.row, eased)) shown.emplace(c, *v);
  // Remembers whether a frame request is already held, since resetting the tween erases the
  // evidence. A new roll takes that request over instead of adding one, and if none starts it is
  // released below.
  const bool held = roll.running.has_value();
  roll.running.reset();
  roll.row = row;
  roll.from = std::move(shown);
  const animation::MotionPrefs p = animation::motion_prefs();
  const auto duration = animation::scaled_duration(animation::MotionKind::Quad200, p.scale);
  if (!first && animation::values_animate(p) && duration.count() > 0 && any_figure_moves(roll.from, row)) {
    roll.at = animation::now();
    // Start instant and frame number are stored together, so the row's other cells in this frame
    // read progress zero and do not move the clock.
    roll.frame = animation::read_frame();
    roll.running = animation::Tween{roll.at, duration, 0,
                                    1,       false,    animation::easing_of(animation::MotionKind::Quad200)};
    if (!held) animation::request_frame();
    return;
  }
  if (held) animation::release_frame();
}
}  // namespace

HoldingsColumnSpec holdings_column_spec(C column) {
  const config::HoldingsColumnInfo& info = config::holdings_column_info(column);
  HoldingsColumnSpec spec{column, std::string(info.title), info.width};
  spec.flexible = column == C::Name;
  // Only the name has a smaller width to give way to; for the others `least` stays 0, which
  // column_look reads as none.
  if (spec.flexible) spec.least = kNameLeast;
  spec.right_aligned = info.right_aligned;
  spec.bold = column == C::Ticker;
  spec.sortable = info.sortable;
  spec.descending_first = info.descending_first;
  spec.measured = info.kind == Kind::Amount || info.kind == Kind::Figure;
  return spec;
}

components::table::ColumnLook column_look(const HoldingsColumnSpec& spec) {
  // The smaller of the two is used, so a name column configured narrower than its least width is
  // not widened by it.
  const double width = spec.flexible && spec.least > 0 ? std::min(spec.least, spec.width) : spec.width;
  return {spec.flexible, width, spec.right_aligned, spec.sortable, spec.measured && !spec.flexible};
}

CellWant cell_want_of(const HoldingsColumnSpec& spec) {
  CellWant out{spec, {}};
  // The tone's number is the index into the array, so a tone added to CellTone needs a larger
  // array and a place in this list.
  for (const CellTone tone : {CellTone::Primary, CellTone::Secondary, CellTone::Positive, CellTone::Negative})
    out.styles[static_cast<size_t>(tone)] = value_cell_base_style(spec, tone);
  return out;
}

double cell_want(const CellWant& want, const state::HoldingRow& row,
                 const components::table::MeasureWidth& measure) {
  // Leaves before any measuring, which spares text layout for columns of fixed width.
  if (!want.spec.measured) return 0;
  const auto tone = static_cast<size_t>(cell_tone(want.spec.column, row));
  // Measures the row's final text, not the rolling one, so the column does not change width from
  // frame to frame.
  return components::table::kCellSides + measure(cell_text(want.spec.column, row), want.styles.at(tone));
}

std::string cell_text(C column, const state::HoldingRow& row) {
  // The columns drawn otherwise are listed instead of caught by a default, so a compiler that
  // warns about unhandled enum values can point at a new column.
  switch (column) {
    case C::Ticker: return ends_with(row.security_id, ":VALUE") ? "" : row.ticker;
    case C::Name: return row.name.value_or("");
    case C::Quantity: return row.quantity;
    case C::Price: return row.price;
    case C::MarketValue: return row.market_value;
    case C::MarketValueNative: return row.market_value_native;
    case C::Currency: return std::string(core::code(row.currency));
    case C::CostBasis:
      // The mark becomes part of the text here, so cell_want makes room for it; figure_text is the
      // way to the amount alone.
      return row.basis_note.empty() ? row.cost_basis : row.cost_basis + std::string(kBasisMark);
    case C::DayChange: return row.day_change;
    case C::DayChangePct:
      if (!row.day_change_pct) return "";
      return core::money_fmt::signed_percent(*row.day_change_pct, 2).text;
    case C::GainLoss: return row.gain_loss;
    case C::GainLossPct: return row.gain_loss_pct;
    case C::Weight: return row.weight;
    case C::Source: return row.source;
    case C::Account:
    case C::Sparkline:
    case C::Tags:
    case C::Pe:
    case C::FwdPe:
    case C::EvEbitda:
    case C::DivYield:
    case C::Wk52Pos:
    case C::RevCagr3y: break;
  }
  return "";
}

std::optional<core::Decimal> cell_figure(C column, const state::HoldingRow& row) {
  const state::HoldingFigures& f = row.figures;
  switch (column) {
    case C::Quantity: return f.quantity;
    case C::Price: return f.price;
    case C::MarketValue: return f.market_value;
    case C::MarketValueNative: return f.market_value_native;
    case C::CostBasis: return f.cost_basis;
    case C::DayChange: return f.day_change;
    // The one figure taken from the row itself and not from its HoldingFigures; cell_text writes
    // the same field.
    case C::DayChangePct: return row.day_change_pct;
    case C::GainLoss: return f.gain_loss;
    case C::GainLossPct: return f.gain_loss_pct;
    case C::Weight: return f.weight;
    default: break;
  }
  return std::nullopt;
}

std::optional<core::Decimal> written_figure(C column, const state::HoldingRow& row) {
  const std::optional<core::Decimal> figure = cell_figure(column, row);
  if (!figure) return std::nullopt;
  return as_written(figure_text(column, row), *figure);
}

bool is_amount_column(C column) { return kind_of(column) == Kind::Amount; }

bool shows_fx_placeholder(C column) {
  // The price and the native market value are not listed, so a missing rate leaves their tone
  // alone.
  return one_of(column, {C::Weight, C::GainLoss, C::CostBasis, C::DayChange, C::MarketValue, C::GainLossPct});
}

bool is_live_column(C column) { return column == C::Price || column == C::DayChange; }

bool is_rolling_column(C column) {
  return is_amount_column(column) || is_live_column(column) || column == C::GainLossPct;
}

CellTone direction_tone(state::ChangeDirection direction) {
  switch (direction) {
    case state::ChangeDirection::Up: return CellTone::Positive;
    case state::ChangeDirection::Down: return CellTone::Negative;
    case state::ChangeDirection::Flat: return CellTone::Secondary;
    // An unknown direction falls to Primary, which keeps it apart from a flat one in Secondary.
    case state::ChangeDirection::Unknown: break;
  }
  return CellTone::Primary;
}

// The first match wins, so the order carries meaning: hidden amounts and missing rates come before
// any gain or loss colour, and a figure that reads zero comes before its direction. A day's
// percent of 0.004 marked Up reads as zero at two decimals and stays Secondary.
CellTone cell_tone(C column, const state::HoldingRow& row) {
  // A masked figure in a gain or loss colour would still tell its sign.
  if (is_amount_column(column) && visibility::amounts_hidden()) return CellTone::Secondary;
  if (row.fx_missing && shows_fx_placeholder(column)) return CellTone::Secondary;
  // A figure that reads 0.00% or $0.00 is no move, whichever way the exact one went.
  if (one_of(column, {C::DayChange, C::DayChangePct, C::GainLoss, C::GainLossPct}) &&
      core::money_fmt::reads_zero(cell_text(column, row)))
    return CellTone::Secondary;
  if (column == C::DayChange || column == C::DayChangePct) return direction_tone(row.day_direction);
  if (column == C::GainLoss || column == C::GainLossPct) return direction_tone(row.gain_direction);
  if (kind_of(column) == Kind::Research ||
      one_of(column, {C::Name, C::Account, C::Currency, C::CostBasis, C::MarketValueNative, C::Weight}))
    return CellTone::Secondary;
  return CellTone::Primary;
}

theme::StyleRecord value_cell_base_style(const HoldingsColumnSpec& spec, CellTone tone) {
  return components::table::cell_text_style({}, column_look(spec),
                                            theme::change_color(static_cast<uint8_t>(tone)), spec.bold);
}

// The tick may grow without limit, as the remainder picks the frame: tick 23 of ten frames shows
// the one at index 3.
std::string_view spinner_frame(uint64_t tick) { return kSpinnerFrames[tick % kSpinnerFrames.size()]; }

void value_cell_flash(std::function<std::optional<core::Decimal>()> figure, const ValueCellState& state) {
  animation::flash_on_known_change(std::move(figure), state.flash);
  release_flash_on_cleanup(state);
}

void release_flash_on_cleanup(const ValueCellState& state) {
  // The cleanup holds its own pointer to the flash, so the flash is still there when the cell's
  // state has gone. Marking it released before giving the frame back keeps the same request from
  // being returned twice.
  reactive::on_cleanup([flash = state.flash] {
    if (flash->running && !flash->running->released) {
      flash->running->released = true;
      animation::release_frame();
    }
  });
}

bool live_refreshing(const std::string& security_id, const std::optional<LiveQuote>& live) {
  // Without live columns no signal is read, so the caller gains no dependency.
  return live && live->refreshing.with([&](const RefreshingQuotes& r) { return r.contains(security_id); });
}

RowRoll::~RowRoll() {
  // Matches the request made in roll_to; `running` is set exactly while one is held, so a finished
  // roll releases nothing here.
  if (running) animation::release_frame();
}

std::string rolled_text(C column, const RowRoll::Figures& from, const state::HoldingRow& to, double eased) {
  // The finished cell shows the row's own text, not a number formatted again, so it ends on the
  // exact wording.
  if (eased >= 1) return cell_text(column, to);
  const std::string text = figure_text(column, to);
  // The basis mark is held back while the number is formatted and added again after, so it stands
  // still during the roll.
  const std::string after =
      column == C::CostBasis && !to.basis_note.empty() ? std::string(kBasisMark) : std::string();
  const auto shown = shown_figure(column, from, to, eased);
  const auto own = cell_figure(column, to);
  // Once the shown figure rounds to the target, the original text is used, even if some progress
  // is left.
  if (!shown || !own || *shown == as_written(text, *own)) return text + after;
  return text_at(column, text, *shown) + after;
}

std::string row_rolling_text(C column, const state::HoldingRow& row, const std::optional<LiveQuote>& live,
                             RowRoll& roll) {
  // The first cell to meet a new row starts the roll for all of them; the others find the row
  // already stored and skip this.
  if (!roll.seen || !(roll.row == row)) roll_to(roll, row);
  if (live && !cell_figure(column, row) && live_refreshing(row.security_id, live))
    return std::string(spinner_frame(live->tick.get()));
  if (roll.running) {
    // The first cell of a frame reads the instant the others of that frame read too.
    const uint64_t frame = animation::read_frame();
    // Only a new frame number moves the instant, so cells drawn a little later in the same frame
    // do not run ahead, and the gain still matches the value and cost beside it.
    if (frame != roll.frame) {
      roll.frame = frame;
      roll.at = animation::now();
    }
    // Checked before the text is made: the reset turns the progress to 1, so this same frame
    // already shows the final text.
    if (animation::is_complete(*roll.running, roll.at)) {
      roll.running.reset();
      animation::release_frame();
    }
  }
  const std::string text = rolled_text(column, roll.from, row, eased_at(roll));
  // The mask goes on after the rolling text is made, so the steps in between are hidden as well as
  // the final amount.
  return is_amount_column(column) ? visibility::mask_amount(text) : text;
}

std::shared_ptr<RowRoll> row_roll_of(RowRolls& rolls, const reactive::Signal<state::HoldingRow>& row) {
  // Dead entries go first, which keeps the list from growing as rows come and go, and leaves a
  // match below with a roll to lock.
  std::erase_if(rolls.rows, [](const auto& entry) { return entry.second.expired(); });
  for (const auto& [signal, roll] : rolls.rows)
    if (signal == row) return roll.lock();
  // The list keeps only a weak pointer: the cells own the roll, and when the last of them lets go
  // it ends and returns its frame.
  auto made = std::make_shared<RowRoll>();
  rolls.rows.emplace_back(row, made);
  return made;
}

theme::StyleRecord value_cell_style(const HoldingsColumnSpec& spec, CellTone tone,
                                    const ValueCellState& state) {
  theme::StyleRecord s = value_cell_base_style(spec, tone);
  // Only the background is replaced, so the tone's text colour stays readable through a flash.
  if (const auto tint = animation::flash_tint(*state.flash))
    s.background = animation::flash_background(*tint);
  return s;
}

theme::StyleRecord fx_badge_style(const HoldingsColumnSpec& spec) {
  return value_cell_base_style(spec, CellTone::Secondary);
}

std::string fx_badge_tooltip(core::Currency currency) {
  return "No FX rate for " + std::string(core::code(currency)) + " yet";
}

bool is_research_column(C column) { return kind_of(column) == Kind::Research; }

uint32_t research_places(C column, std::span<const std::string> tickers,
                         const state::OverviewCache& overviews, const GrowthMap& growth) {
  std::vector<std::optional<core::Decimal>> values;
  values.reserve(tickers.size());
  for (const std::string& ticker : tickers)
    values.push_back(research_value(column, ticker, overviews, growth));
  if (column == C::DivYield || column == C::RevCagr3y) return core::money_fmt::pct_places(values);
  return core::money_fmt::multiple_places(values);
}

// `places` has to come from research_places for the same column, as both split the columns into
// percents and multiples in the same way.
std::string research_cell_text(C column, std::string_view ticker, const state::OverviewCache& overviews,
                               const GrowthMap& growth, uint32_t places) {
  const auto value = research_value(column, ticker, overviews, growth);
  if (!value) return "—";
  if (column == C::RevCagr3y) return core::money_fmt::signed_pct_text(*value, places);
  if (column == C::DivYield) return core::money_fmt::pct_text(*value, places);
  return core::money_fmt::multiple_text(*value, places);
}

theme::StyleRecord account_cell_style(const HoldingsColumnSpec& spec) {
  theme::StyleRecord s = value_cell_base_style(spec, CellTone::Secondary);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  return s;
}

theme::StyleRecord account_name_style() {
  // Font size and colour are borrowed from a real account cell, so the label follows any change to
  // the cell's look.
  const theme::StyleRecord cell =
      value_cell_base_style(holdings_column_spec(C::Account), CellTone::Secondary);
  theme::StyleRecord s;
  s.font_size = cell.font_size;
  s.color = cell.color;
  s.flex_grow = 1;
  // The zero minimum lets the label shrink below its text's width; without it a long name could
  // push the cell wider and never reach the ellipsis.
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord week52_cell_style() { return fixed_box(90, 36, 12); }

theme::StyleRecord week52_track_style() { return bar(64, 4, 2, core::theme::ThemeToken::BorderSubtle); }

theme::StyleRecord week52_filled_track_style() { return bar(64, 4, 2, core::theme::ThemeToken::BgHover); }

theme::StyleRecord week52_fill_style(double position) {
  // The fill is a share of the 64 px track: 0.25 gives 16 px. A position outside 0 to 1 is held to
  // the nearer end, so the fill does not leave the track.
  theme::StyleRecord s = bar(64 * std::clamp(position, 0.0, 1.0), 4, 2, core::theme::ThemeToken::TextAccent);
  return s;
}

theme::StyleRecord tags_cell_style() { return fixed_box(180, 36, 8); }

std::string tag_search_text(std::string_view tag_name) {
  std::string out = "#";
  size_t i = 0;
  while (i < tag_name.size()) {
    const size_t at = i;
    const int32_t c = core::unicode::next_scalar(tag_name, i);
    // White space is dropped by whole characters, not bytes, so "Long term" gives "#Longterm". A
    // negative result is no character to classify, and its bytes are copied as they stand.
    if (c >= 0 && core::unicode::is_white_space(static_cast<char32_t>(c))) continue;
    out.append(tag_name.substr(at, i - at));
  }
  return out;
}

SparkPoints series_tail(const state::DatedSeries& series, size_t n) {
  // The size is compared before subtracting, as an unsigned difference would wrap for a short
  // series. Five points with n = 3 start at index 2; n = 0 gives an empty list.
  const size_t from = series.size() > n ? series.size() - n : 0;
  return std::make_shared<const state::DatedSeries>(series.begin() + static_cast<std::ptrdiff_t>(from),
                                                    series.end());
}

SparklineShown sparkline_shown(const state::SparklineMap& cache, const std::string& security_id, size_t n,
                               core::config::SparklineColor mode) {
  using core::theme::ThemeToken;
  SparklineShown shown;
  if (auto it = cache.find(security_id); it != cache.end()) {
    shown.points = series_tail(it->second, n);
  } else {
    // An unknown security gets an empty list, not a null pointer, so the colour choice below can
    // read it directly.
    shown.points = std::make_shared<const state::DatedSeries>();
  }
  switch (mode) {
    case core::config::SparklineColor::Trend: {
      const auto& p = *shown.points;
      // Judged on the visible tail alone: the colour compares its last point with its first,
      // whatever came earlier in the series. A level or empty tail counts as up.
      const bool up = p.empty() || p.back().value >= p.front().value;
      shown.color = theme::color(up ? ThemeToken::TextPositive : ThemeToken::TextNegative);
      break;
    }
    case core::config::SparklineColor::Accent: shown.color = theme::color(ThemeToken::TextAccent); break;
    case core::config::SparklineColor::Palette: shown.color = theme::series_color(0); break;
  }
  return shown;
}

components::SparklineData sparkline_data(const SparklineShown& shown) {
  auto points = std::make_shared<components::SparkSeries>();
  if (shown.points) {
    points->reserve(shown.points->size());
    for (size_t i = 0; i < shown.points->size(); ++i)
      points->push_back({static_cast<double>(i), (*shown.points)[i].value});
  }
  return {std::move(points), shown.color};
}

std::string format_utc_date(int64_t seconds) {
  // Plain division rounds toward zero and would put times before 1970 a day late. Second -1 gives
  // -((1 + 86399) / 86400) = -1, which is Dec 31, 1969.
  const int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  // The civil calendar of <chrono> covers years -32767 to 32767.
  constexpr int64_t kFirstDay = -12687428, kLastDay = 11248737;
  // The range is tested before the day count is turned into a calendar date, as a year outside it
  // cannot be represented.
  if (days < kFirstDay || days > kLastDay) return "—";
  return components::calendar_date_text(
      std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}});
}

std::string sparkline_tooltip_text(const state::SparklineMap& cache, const std::string& security_id,
                                   size_t n) {
  const auto it = cache.find(security_id);
  if (it == cache.end()) return "—";
  const state::DatedSeries& all = it->second;
  // Uses the same tail length as the drawn line, so the dates and the change describe the points
  // in view.
  const size_t count = std::min(all.size(), n);
  if (count < 2) return "—";
  const state::DatedPoint& first = all[all.size() - count];
  const state::DatedPoint& last = all.back();
  // From 10.00 to 9.00 this is (9 - 10) / 10 × 100 = -10. A start too close to zero to divide by
  // reports no change.
  const double change = std::abs(first.value) > std::numeric_limits<double>::epsilon()
                            ? (last.value - first.value) / first.value * 100
                            : 0.0;
  // Two of the largest doubles at two decimals take a little over 600 characters, so the text
  // fits.
  char values[1024];
  std::snprintf(values, sizeof values, "%.2f → %.2f", first.value, last.value);
  return format_utc_date(first.time) + " → " + format_utc_date(last.time) + "\n" + values + " (" +
         core::money_fmt::signed_percent(change, 2).text + ")";
}

theme::StyleRecord sparkline_cell_style(double width) {
  theme::StyleRecord s = fixed_box(width, 36, 12);
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

theme::StyleRecord sparkline_rule_style(double width) {
  // The rule follows the column's width but keeps a minimum: 100 px gives 60, while 30 px would
  // give 18 and is raised to 24.
  return bar(std::max(0.6 * width, 24.0), 2, 1, core::theme::ThemeToken::BorderSubtle);
}

}  // namespace vek::app::holdings
