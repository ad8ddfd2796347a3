#pragma once
// The financials card without a display: the statement metrics it offers, the snapshot of
// inputs every build of its body starts from, the metric chips, the statements table, the
// grouped column chart of the chosen metrics with its strip of year-over-year changes, and
// the chart of reported EPS against the estimate. The body is rebuilt from a new snapshot
// whenever one of its inputs changes; nothing is diffed.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/column_chart.h"
#include "app/logic/kit/components/mini_table.h"
#include "core/currency.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/growth.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "core/theme/color.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}
namespace vek::app::platform {
class Opener;
}

namespace vek::app::security::financials {

// The twelve statement metrics of the catalogue, in chip, row and export order; the
// catalogue's flag marks the seven the card offers.
std::span<const core::MetricDef> statement_metrics();
// The seven offered ones, in the same order.
std::vector<core::MetricDef> offered_metrics();

using PeriodList = std::shared_ptr<const std::vector<core::FundamentalPeriod>>;

// One build's inputs, read in this order: the selected symbol, the fundamentals, the
// overview, the CIK, the window, the frequency and the chosen keys. Lookups go by the
// upper-cased symbol; without a selection every one misses.
struct FinancialsSnapshot {
  std::string symbol;  // upper case; empty without a selection
  std::optional<core::CompanyOverview> overview;
  std::vector<std::string> metrics;  // as stored
  PeriodList fundamentals;           // never null; empty without an entry
  core::ValuationWindow window;
  core::Cadence frequency = core::Cadence::Annual;
  std::optional<uint64_t> cik;
  friend bool operator==(const FinancialsSnapshot&, const FinancialsSnapshot&) = default;
};

// The stored window and frequency codes ("1Y" … "Max" 0 to 4, "Annual" … "TTM" 0 to 2);
// codes past the last read as the last.
core::ValuationWindow window_of(uint8_t code);
core::Cadence cadence_of(uint8_t code);

// Read tracked, so an effect that calls it re-runs on any input's change.
FinancialsSnapshot snapshot(const state::AppState& s);

// The reporting currency: the overview's, USD without one.
core::Currency reporting_currency(const FinancialsSnapshot& snap);

// A chip's click: the key leaves the list unless it is the only one; an absent key joins
// at the end.
std::vector<std::string> toggled_metric(std::vector<std::string> selected, std::string_view key);
void toggle_metric(const reactive::Signal<std::vector<std::string>>& selected, std::string_view key);

// The chosen keys other than EPS, in chosen order: the chart's series.
std::vector<std::string> chart_keys(std::span<const std::string> selected);

// The colour of a chip's dot: EPS while chosen is TextWarning; another chosen key takes the
// series colour of its place among the chart keys, as its columns do; the others
// TextTertiary.
enum class DotColour : uint8_t { Series, Warning, Muted };
struct MetricChip {
  std::string key;
  std::string label;
  bool selected = false;
  DotColour dot = DotColour::Muted;
  size_t series = 0;  // for Series
  friend bool operator==(const MetricChip&, const MetricChip&) = default;
};
// One per offered metric, in list order.
std::vector<MetricChip> metric_chips(std::span<const std::string> selected);
// In the active theme.
core::theme::Color dot_colour(const MetricChip& chip);

// The series of the chart keys at the snapshot's frequency within its window.
std::vector<core::growth::MetricRow> chart_series(const FinancialsSnapshot& snap);

// The statements table: one label per period and one row per offered metric.
struct StatementRow {
  std::string label;
  std::vector<std::optional<core::Decimal>> values;  // one per period
  friend bool operator==(const StatementRow&, const StatementRow&) = default;
};
struct StatementTable {
  std::vector<std::string> labels;
  std::vector<StatementRow> rows;
  friend bool operator==(const StatementTable&, const StatementTable&) = default;
};
// Periods of the other frequency take no part. Quarterly labels "Mar 24", annual "FY24" (the
// CSV export writes them so).
StatementTable statement_table(std::span<const core::FundamentalPeriod> periods, bool quarterly);
// The offered metric's row over the periods, in their order.
StatementRow statement_row(const core::MetricDef& metric, std::span<const core::FundamentalPeriod> periods);

// "Mar 2024": a month always with its whole year, as a chart's month ticks write it ("Mar 24"
// would read as a day).
std::string month_year_long(core::Date d);

// The table's periods: the frequency's periods in the window, newest first.
std::vector<core::FundamentalPeriod> table_periods(const FinancialsSnapshot& snap);
// A cell of the statements table: EPS as a plain number at `eps_places` (its row's, so
// "2.50" stands beside "2.13"), other rows as compact money, "—" muted when missing.
components::MiniTableCell statement_cell(std::string_view row_label,
                                         const std::optional<core::Decimal>& value, core::Currency currency,
                                         uint32_t eps_places);
// The mini table of the statements: every cell of a period's column opens its filing index
// through `opener` when the period has one. None without a period in the window.
std::optional<components::MiniTable> statements_mini_table(
    const FinancialsSnapshot& snap, std::shared_ptr<platform::Opener> opener,
    const std::optional<components::ContextMenuHost>& menu);

// The column chart of the series over the union of their dates, oldest first, labelled
// "Mar 2024"; none when no series has a point.
std::optional<charts::ColumnChart> metric_column_chart(std::span<const core::growth::MetricRow> series,
                                                       core::Currency currency);

// The year-over-year strip under the chart, over the first series.
struct YoyCell {
  std::string date;
  std::string value;  // "—" without a change
  std::optional<core::Decimal> change;
  friend bool operator==(const YoyCell&, const YoyCell&) = default;
};
struct YoyStrip {
  std::string header;
  std::vector<YoyCell> cells;  // the latest, oldest of them first
  friend bool operator==(const YoyStrip&, const YoyStrip&) = default;
};
inline constexpr double kYoyUnit = 24;
// The width in whole 24 px units; 0 before it is laid out.
uint32_t yoy_units(double width);
// How many of `entries` cells fit `units`: every one at 0 units, else
// floor((units × 24 + 10) / 98) kept within 1 and the entry count.
size_t yoy_count(uint32_t units, size_t entries);
// None when the series has no YoY entry.
std::optional<YoyStrip> yoy_strip(const core::growth::MetricRow& first, bool quarterly, uint32_t units);

// Reported EPS against the estimate, one group per earnings quarter; none without EPS
// chosen, without an overview or without earnings history.
std::optional<charts::ColumnChart> eps_estimate_chart(const FinancialsSnapshot& snap);

inline constexpr std::string_view kNoFundamentals = "No fundamentals reported for this security";
inline constexpr std::string_view kNoDataInRange = "No data in the selected range.";
inline constexpr std::string_view kSelectMetric = "Select a metric to chart.";
inline constexpr std::string_view kEpsTitle = "EPS vs Estimate";
inline constexpr std::string_view kEpsKey = "eps_diluted";

}  // namespace vek::app::security::financials
