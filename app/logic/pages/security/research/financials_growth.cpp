/*
 * Builds the growth table: one row per chosen metric, with a year-over-year cell and one
 * compound-rate cell per window column. growth_block drives it: it settles on one reporting
 * frequency, lays out the columns from the latest period end, gathers a Figure for each cell, and
 * writes the cells once the precision of each column is known. The change and its derivation are
 * computed separately from the same series, and a cell carries a derivation when both exist. The
 * research window adds at most one column and does not shorten the history the figures are read
 * from.
 */
#include "app/logic/pages/security/research/financials_growth.h"

#include <algorithm>
#include <chrono>

#include "app/logic/pages/security/research/financials.h"
#include "core/day_count.h"
#include "core/fundamentals/comps.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/num_fmt.h"

namespace vek::app::security::financials {

namespace {
constexpr int kHistoryMonths = 60;
// Days by which the first period may miss the five-year mark before the history note appears. With
// the latest period at 2024-12-31 the mark is 2019-12-31, so a first period up to 2020-04-09 still
// counts as long enough.
constexpr int kHistorySlackDays = 100;
constexpr float kWindowColumnWidth = 84;
// window_columns puts these two first, so a larger count means that the last column is the
// research window's own.
constexpr size_t kFixedWindowColumns = 2;  // 3Y and 5Y

// Max leaves the switch and shares the final return with a kind outside the list. The text ends up
// inside a header such as "Window (10Y)".
std::string window_label(core::ValuationWindow w) {
  switch (w.kind) {
    case core::ValuationWindow::Y1: return "1Y";
    case core::ValuationWindow::Y3: return "3Y";
    case core::ValuationWindow::Y5: return "5Y";
    case core::ValuationWindow::Y10: return "10Y";
    case core::ValuationWindow::Max: break;
  }
  return "Max";
}

// Compares the last point with the one a year earlier, found by position: 4 points back for
// quarters, 1 for annual periods. A base of 100 and a last value of 108 give (108 - 100) / |100|,
// written as "+8.00%" after the named inputs.
std::optional<core::Derivation> yoy_derivation(const std::string& label, const core::growth::Series& series,
                                               std::span<const core::FundamentalPeriod> periods,
                                               bool quarterly) {
  const size_t lag = quarterly ? 4 : 1;
  // One point more than the lag is needed, 5 quarters or 2 years; this also keeps the unsigned
  // index below from wrapping round.
  if (series.size() < lag + 1) return std::nullopt;
  const core::growth::DatedValue& prev = series[series.size() - 1 - lag];
  const core::growth::DatedValue& last = series.back();
  if (!prev.value.is_positive()) return std::nullopt;
  const std::optional<core::Decimal> diff = last.value.checked_sub(prev.value);
  // A subtraction that fails leaves no change, so either failed step ends in no derivation.
  const std::optional<core::Decimal> change = diff ? diff->checked_div(prev.value.abs()) : std::nullopt;
  if (!change) return std::nullopt;
  core::Derivation d;
  d.label = label;
  // The base comes first and the last point second; the formula below names them by these indexes.
  d.inputs = {derivation_endpoint(label, periods, prev.date, prev.value),
              derivation_endpoint(label, periods, last.date, last.value)};
  d.formula = "(" + d.inputs[1].name + " - " + d.inputs[0].name + ") / |" + d.inputs[0].name +
              "| = " + core::money_fmt::signed_pct_2dp(*change);
  return d;
}

// Takes the window and the rate from the growth library for the same series and start, so the
// dates named in the formula are those the rate runs between. Any step without a result gives no
// derivation at all rather than a partial one.
std::optional<core::Derivation> cagr_derivation(const std::string& label, const core::growth::Series& series,
                                                std::span<const core::FundamentalPeriod> periods,
                                                std::optional<core::Date> start) {
  const auto window = core::growth::cagr_window(series, start);
  if (!window) return std::nullopt;
  const std::optional<core::Decimal> result = core::growth::cagr(series, start);
  if (!result) return std::nullopt;
  // The window carries dates only, so the base value is looked up in the series by its date.
  auto first = std::find_if(series.begin(), series.end(),
                            [&](const core::growth::DatedValue& p) { return p.date == window->first; });
  if (first == series.end()) return std::nullopt;
  const std::optional<core::Decimal> years =
      core::Decimal::from_double_shortest(core::day_count::year_fraction(window->first, window->second));
  if (!years) return std::nullopt;
  core::Derivation d;
  d.label = label;
  d.inputs = {derivation_endpoint(label, periods, first->date, first->value),
              derivation_endpoint(label, periods, series.back().date, series.back().value)};
  // The exponent shows the years at two decimals with trailing zeros dropped: 3.00 years reads
  // "^(1/3)". The rounding is for display; the rate itself was computed above.
  d.formula = "(" + d.inputs[1].name + " / " + d.inputs[0].name + ")^(1/" +
              years->round_dp(2).normalize().to_string() +
              ") - 1 = " + core::money_fmt::signed_pct_2dp(*result);
  return d;
}

// A growth figure with how it was computed, before the table's cells are
// written.
struct Figure {
  std::optional<core::Decimal> change;
  std::optional<core::Derivation> derivation;
};

// Takes the figure by value because the derivation is moved out of it. A missing change keeps the
// plain muted dash, even if a derivation was formed.
components::MiniTableCell derived_cell(Figure figure, uint32_t places) {
  const std::optional<core::Decimal>& change = figure.change;
  std::optional<core::Derivation>& derivation = figure.derivation;
  components::MiniTableCell cell = growth_cell(change, places);
  if (change && derivation) cell = components::with_derivation(std::move(cell), std::move(*derivation));
  return cell;
}
}  // namespace

// A single quarterly period is enough to choose the quarters and leave the annual ones out, so a
// series never mixes the two and the year-over-year lag holds for all of it. Max keeps the whole
// history, which the longer windows need whatever the research window is.
GrowthPeriods growth_periods(std::span<const core::FundamentalPeriod> periods) {
  GrowthPeriods out;
  out.quarterly = std::any_of(periods.begin(), periods.end(), [](const core::FundamentalPeriod& p) {
    return p.freq == core::PeriodFreq::Quarterly;
  });
  const core::PeriodFreq freq = out.quarterly ? core::PeriodFreq::Quarterly : core::PeriodFreq::Annual;
  out.periods = core::fundamentals::periods_with_freq(periods, freq, core::ValuationWindow::Max);
  return out;
}

// The fixed columns come first and the window's own column last; growth_block relies on that order
// when it widens the last one.
std::vector<WindowColumn> window_columns(core::Date latest, core::ValuationWindow window) {
  std::vector<WindowColumn> out;
  for (const auto& [label, months] : {std::pair{"3Y CAGR", 36}, std::pair{"5Y CAGR", 60}})
    out.push_back({label, core::fundamentals::months_back(latest, months)});
  // A window of a year, 3 or 5 is a column already (a year's is YoY): a second column would
  // be the same figure under another name.
  switch (window.kind) {
    case core::ValuationWindow::Y1:
    case core::ValuationWindow::Y3:
    case core::ValuationWindow::Y5: return out;
    case core::ValuationWindow::Y10:
    case core::ValuationWindow::Max: break;
  }
  WindowColumn own{"Window (" + window_label(window) + ")", std::nullopt};
  // Without a month count the start stays empty, as for Max, and the column is not bound to a
  // start date.
  if (const std::optional<int> months = window.months())
    own.start = core::fundamentals::months_back(latest, *months);
  out.push_back(std::move(own));
  return out;
}

core::DerivationInput derivation_endpoint(const std::string& label,
                                          std::span<const core::FundamentalPeriod> periods, core::Date date,
                                          const core::Decimal& value) {
  core::DerivationInput in;
  in.name = label + " " + month_year_long(date);
  in.value = core::num_fmt::compact(value);
  in.as_of = core::format_date(date);
  // The source is left unset when no period ends on the date; the name, value and date are filled
  // in either way.
  auto it = std::find_if(periods.begin(), periods.end(),
                         [&](const core::FundamentalPeriod& p) { return p.period_end == date; });
  if (it != periods.end()) in.source = core::comps::source_label(*it);
  return in;
}

std::optional<core::Derivation> growth_derivation(const std::string& label,
                                                  const core::growth::Series& series,
                                                  std::span<const core::FundamentalPeriod> periods,
                                                  std::optional<core::Date> start, GrowthKind kind) {
  // The year-over-year kind ignores the start date, and the compound kind carries no frequency
  // because its start is a date.
  if (const auto* yoy = std::get_if<YoyKind>(&kind))
    return yoy_derivation(label, series, periods, yoy->quarterly);
  return cagr_derivation(label, series, periods, start);
}

components::MiniTableCell growth_cell(const std::optional<core::Decimal>& change, uint32_t places) {
  components::MiniTableCell cell;
  if (!change) {
    cell.text = "\u2014";
    cell.tone = components::CellTone::Muted;
    return cell;
  }
  cell.text = core::money_fmt::signed_pct_text(*change, places);
  // The tone is read from the rounded text and not from the decimal, so the colour agrees with the
  // digits on screen.
  cell.tone = components::change_cell_tone(cell.text);
  return cell;
}

// Works in two passes, since a column's precision depends on the changes of all its metrics: first
// every figure is collected, then the cells are written. Rows keep the order of the chosen keys,
// and a key chosen twice gives two rows.
std::optional<GrowthBlock> growth_block(std::span<const core::FundamentalPeriod> periods,
                                        std::span<const std::string> selected, core::ValuationWindow window,
                                        const std::optional<components::ContextMenuHost>& menu) {
  const GrowthPeriods growth = growth_periods(periods);
  if (growth.periods.empty()) return std::nullopt;
  // Taking the last period as the latest needs the periods oldest first.
  const core::Date latest = growth.periods.back().period_end;
  const std::vector<WindowColumn> columns = window_columns(latest, window);

  components::MiniTable table;
  table.context_menu = menu;
  table.label_header = "Growth";
  table.columns = {"YoY"};
  for (const WindowColumn& c : columns) table.columns.push_back(c.label);
  table.label_width = 96;
  table.column_width = 68;
  // "Window (Max)" and "Window (10Y)" need more than a figure does.
  table.widths = std::vector<float>(table.columns.size(), 68);
  if (columns.size() > kFixedWindowColumns) table.widths->back() = kWindowColumnWidth;
  std::vector<std::pair<std::string, std::vector<Figure>>> figures;
  for (const std::string& key : selected) {
    const std::optional<core::MetricDef> def = core::MetricDef::by_key(key);
    // An unknown key is skipped, so a stale choice costs its own row and not the table.
    if (!def) continue;
    const std::string label(def->label);
    const core::growth::Series series = core::growth::metric_series(growth.periods, def->value);
    std::vector<Figure> row;
    const std::vector<core::growth::YoyPoint> yoy = core::growth::yoy_series(series, growth.quarterly);
    const std::optional<core::Decimal> last_yoy = yoy.empty() ? std::nullopt : yoy.back().change;
    row.push_back({last_yoy, growth_derivation(label, series, growth.periods, std::nullopt,
                                               YoyKind{growth.quarterly})});
    // One figure per window column, in column order after the year-over-year one, so index c means
    // the same column in the row, the headers, the widths and the precisions.
    for (const WindowColumn& c : columns) {
      row.push_back({core::growth::cagr(series, c.start),
                     growth_derivation(label, series, growth.periods, c.start, CagrKind{})});
    }
    figures.emplace_back(label, std::move(row));
  }
  if (figures.empty()) return std::nullopt;
  // Each column at one precision over the metrics: "+8.00%" above "+12.35%".
  std::vector<uint32_t> places(columns.size() + 1);
  for (size_t c = 0; c < places.size(); ++c) {
    std::vector<std::optional<core::Decimal>> column;
    for (const auto& [label, row] : figures) column.push_back(row[c].change);
    places[c] = core::money_fmt::pct_places(column);
  }
  // The figures are moved from here on, so the precisions above must already be complete.
  for (auto& [label, row] : figures) {
    components::MiniTableRow out;
    out.label = label;
    for (size_t c = 0; c < row.size(); ++c) out.cells.push_back(derived_cell(std::move(row[c]), places[c]));
    table.rows.push_back(std::move(out));
  }

  GrowthBlock block{std::move(table), std::nullopt};
  const core::Date first = growth.periods.front().period_end;
  if (const std::optional<core::Date> back = core::fundamentals::months_back(latest, kHistoryMonths)) {
    // The slack forgives a first period that ends shortly after the five-year mark; only a later
    // one brings the note.
    const core::Date since = std::chrono::sys_days(*back) + std::chrono::days(kHistorySlackDays);
    if (first > since)
      block.history_note =
          "History since " + month_year_long(first) + " \u2014 windows beyond it show \u2014";
  }
  return block;
}

}  // namespace vek::app::security::financials
