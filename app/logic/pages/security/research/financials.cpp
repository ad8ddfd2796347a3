/*
 * Builds the contents of the financials card from one snapshot of the app state. The snapshot
 * gathers periods, overview, CIK, window, frequency and chosen metric keys; the table, chart and
 * EPS functions read from it alone, so they agree on their inputs. The chosen keys split two ways:
 * EPS goes to its own chart against estimates, and the rest become the column chart's series,
 * whose order also sets the chip colours. The year-over-year strip works on one growth row and the
 * width available to it.
 */
#include "app/logic/pages/security/research/financials.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/security/filing_links.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/state/app_state.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"
#include "core/unicode.h"

namespace vek::app::security::financials {

namespace {
using core::theme::ThemeToken;

// One shared empty list stands in for missing periods, which lets later code dereference the
// snapshot's fundamentals without a null check.
PeriodList no_periods() {
  static const PeriodList kEmpty = std::make_shared<const std::vector<core::FundamentalPeriod>>();
  return kEmpty;
}

std::string two_digits(int v) {
  // The remainder keeps the sign of its left operand in C++, so 100 is added and the remainder
  // taken again to land in 0 to 99. 2005 gives "05", and -1 would give "99" instead of characters
  // outside the digits.
  const int n = ((v % 100) + 100) % 100;
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The statement table's column heads, which its CSV export writes as they are:
// "Mar 23" beside "FY23".
std::string period_label(const core::FundamentalPeriod& p, bool quarterly) {
  if (quarterly)
    return std::string(components::month_abbreviation(p.period_end.month())) + " " +
           two_digits(static_cast<int>(p.period_end.year()));
  return "FY" + two_digits(static_cast<int>(p.period_end.year()));
}
}  // namespace

// The filter runs once, on first use, and the static vector keeps the returned span valid. Metrics
// are picked by unit, not by position, so the catalogue's order carries over to chips and rows.
std::span<const core::MetricDef> statement_metrics() {
  // The catalogue lists the four margins first, then the twelve statement
  // figures.
  static const std::vector<core::MetricDef> kStatement = [] {
    std::vector<core::MetricDef> out;
    for (const core::MetricDef& m : core::MetricDef::all())
      if (m.unit != core::MetricUnit::Ratio) out.push_back(m);
    return out;
  }();
  return kStatement;
}

std::vector<core::MetricDef> offered_metrics() {
  std::vector<core::MetricDef> out;
  for (const core::MetricDef& m : statement_metrics())
    if (m.flag != 0) out.push_back(m);
  return out;
}

core::ValuationWindow window_of(uint8_t code) {
  // Clamping comes before the cast, so a stored 9 reads as 4 and no value outside the known codes
  // reaches the enum.
  return core::ValuationWindow(static_cast<core::ValuationWindow::Kind>(std::min<uint8_t>(code, 4)));
}

core::Cadence cadence_of(uint8_t code) { return static_cast<core::Cadence>(std::min<uint8_t>(code, 2)); }

FinancialsSnapshot snapshot(const state::AppState& s) {
  FinancialsSnapshot snap;
  const std::optional<SecurityRef> selected = selected_ref(s);
  snap.symbol = selected ? core::unicode::ascii_upper(selected->symbol) : std::string();
  snap.fundamentals = no_periods();
  // The aliasing pointer shares ownership of the whole cache while pointing at one entry: the
  // periods are not copied, and they stay alive if the cache is replaced. A miss leaves the empty
  // list set above.
  if (const state::PeriodsCache periods = s.loaded.fundamentals_periods.get(); periods && selected)
    if (auto it = periods->find(snap.symbol); it != periods->end())
      snap.fundamentals = PeriodList(periods, &it->second);
  const auto research = s.loaded.security_research.get();
  snap.overview = overview_for_selected(selected, research.get());
  // This cache is the fallback for when the research data has no overview for the selection. Its
  // signal is read in the if's initialiser, before the conditions, so an effect depends on it even
  // when the fallback is not needed.
  if (const state::OverviewCache overviews = s.loaded.overviews.get();
      !snap.overview && overviews && selected)
    if (auto it = overviews->find(snap.symbol); it != overviews->end()) snap.overview = it->second;
  if (const state::FilingsCache filings = s.loaded.fundamentals_filings.get(); filings && selected)
    snap.cik = cik_for_symbol(*filings, snap.symbol);
  snap.window = window_of(s.layout.security_price_range.get());
  snap.frequency = cadence_of(s.layout.security_statement_freq.get());
  snap.metrics = s.layout.financials_metrics.get();
  return snap;
}

core::Currency reporting_currency(const FinancialsSnapshot& snap) {
  return snap.overview ? snap.overview->currency : core::Currency::USD;
}

// Works on its own copy and does not remove the last key: toggling A in {A, B} gives {B}, and
// toggling B then leaves {B}. Adding at the end preserves the series places of the keys already
// chosen.
std::vector<std::string> toggled_metric(std::vector<std::string> selected, std::string_view key) {
  auto it = std::find(selected.begin(), selected.end(), key);
  if (it == selected.end())
    selected.emplace_back(key);
  else if (selected.size() > 1)
    selected.erase(it);
  return selected;
}

void toggle_metric(const reactive::Signal<std::vector<std::string>>& selected, std::string_view key) {
  // The signal may be gone by the time a click arrives, so it is checked before being read.
  if (!selected.is_alive()) return;
  std::vector<std::string> next = toggled_metric(selected.get_untracked(), key);
  // Clicking the only chosen key changes nothing, and the comparison then skips the write so
  // dependents are not notified for it.
  if (next != selected.get_untracked()) selected.set(std::move(next));
}

// Dropping EPS here, and not in the chart, gives the chart and the chips the same numbering.
std::vector<std::string> chart_keys(std::span<const std::string> selected) {
  std::vector<std::string> out;
  for (const std::string& k : selected)
    if (k != kEpsKey) out.push_back(k);
  return out;
}

std::vector<MetricChip> metric_chips(std::span<const std::string> selected) {
  const std::vector<std::string> charted = chart_keys(selected);
  std::vector<MetricChip> out;
  for (const core::MetricDef& m : offered_metrics()) {
    MetricChip chip;
    chip.key = std::string(m.key);
    chip.label = std::string(m.label);
    chip.selected = std::find(selected.begin(), selected.end(), m.key) != selected.end();
    if (chip.selected && m.key == kEpsKey) {
      chip.dot = DotColour::Warning;
    } else if (chip.selected) {
      chip.dot = DotColour::Series;
      // The place counts in chosen order, not chip order. With A, EPS, B chosen, B is series 1,
      // because EPS takes no place. The search always succeeds here: the key is selected and is
      // not EPS.
      chip.series = static_cast<size_t>(std::find(charted.begin(), charted.end(), m.key) - charted.begin());
    }
    out.push_back(std::move(chip));
  }
  return out;
}

core::theme::Color dot_colour(const MetricChip& chip) {
  switch (chip.dot) {
    case DotColour::Series: return theme::series_color(chip.series);
    case DotColour::Warning: return theme::color(ThemeToken::TextWarning);
    case DotColour::Muted: break;
  }
  // Muted chips leave the switch and end up here, as would a value outside the enum.
  return theme::color(ThemeToken::TextTertiary);
}

std::vector<core::growth::MetricRow> chart_series(const FinancialsSnapshot& snap) {
  const std::vector<std::string> keys = chart_keys(snap.metrics);
  return core::growth::metric_growth_rows(*snap.fundamentals, snap.window, snap.frequency, keys);
}

std::string month_year_long(core::Date d) {
  return std::string(components::month_abbreviation(d.month())) + " " +
         std::to_string(static_cast<int>(d.year()));
}

StatementRow statement_row(const core::MetricDef& metric, std::span<const core::FundamentalPeriod> periods) {
  StatementRow row;
  row.label = std::string(metric.label);
  row.values.reserve(periods.size());
  for (const core::FundamentalPeriod& p : periods) row.values.push_back(metric.value(p));
  return row;
}

StatementTable statement_table(std::span<const core::FundamentalPeriod> periods, bool quarterly) {
  const core::PeriodFreq freq = quarterly ? core::PeriodFreq::Quarterly : core::PeriodFreq::Annual;
  // Labels and rows are both built from this filtered list, so value i of a row belongs to label
  // i. The caller's order is kept, which lets the card and the export pass their periods in
  // different orders.
  std::vector<core::FundamentalPeriod> kept;
  for (const core::FundamentalPeriod& p : periods)
    if (p.freq == freq) kept.push_back(p);
  StatementTable table;
  for (const core::FundamentalPeriod& p : kept) table.labels.push_back(period_label(p, quarterly));
  for (const core::MetricDef& m : offered_metrics()) table.rows.push_back(statement_row(m, kept));
  return table;
}

std::vector<core::FundamentalPeriod> table_periods(const FinancialsSnapshot& snap) {
  // Only annual picks yearly periods; quarterly and TTM both list quarters. Callers of
  // statement_table must make the same choice for its flag.
  const core::PeriodFreq freq =
      snap.frequency == core::Cadence::Annual ? core::PeriodFreq::Annual : core::PeriodFreq::Quarterly;
  std::vector<core::FundamentalPeriod> out =
      core::fundamentals::periods_with_freq(*snap.fundamentals, freq, snap.window);
  std::reverse(out.begin(), out.end());
  return out;
}

components::MiniTableCell statement_cell(std::string_view row_label,
                                         const std::optional<core::Decimal>& value, core::Currency currency,
                                         uint32_t eps_places) {
  components::MiniTableCell cell;
  if (!value) {
    cell.text = "\u2014";
    cell.tone = components::CellTone::Muted;
    return cell;
  }
  // The row is recognised by its label text, which comes from the metric catalogue. A changed
  // label there would send EPS through the compact money format.
  cell.text = row_label == "EPS" ? core::money_fmt::per_share_text(*value, currency, eps_places)
                                 : core::money_fmt::format_money_compact(*value, currency);
  return cell;
}

std::optional<components::MiniTable> statements_mini_table(
    const FinancialsSnapshot& snap, std::shared_ptr<platform::Opener> opener,
    const std::optional<components::ContextMenuHost>& menu) {
  const std::vector<core::FundamentalPeriod> periods = table_periods(snap);
  if (periods.empty()) return std::nullopt;
  // The flag mirrors the frequency chosen in table_periods. If the two differed, the filter in
  // statement_table would drop the periods and the columns would no longer match the links.
  const StatementTable table = statement_table(periods, snap.frequency != core::Cadence::Annual);
  std::vector<components::Action> links;
  links.reserve(periods.size());
  for (const core::FundamentalPeriod& p : periods) {
    std::optional<LinkClick> click = filing_index_click(p, snap.cik, opener);
    // A period without a filing link still adds an empty action, because the cells below look up
    // links by column index.
    links.push_back(click ? *click : components::Action());
  }
  const core::Currency currency = reporting_currency(snap);
  components::MiniTable out;
  out.context_menu = menu;
  out.label_header = "Metric";
  out.columns = table.labels;
  out.label_width = 96;
  out.column_width = 68;
  // Periods run newest first, so the last columns, which this flag gives up, are the oldest.
  out.drop_last_columns = true;
  for (const StatementRow& r : table.rows) {
    components::MiniTableRow row;
    row.label = r.label;
    // Decimal places are worked out over the whole row, so the EPS cells line up; the other rows
    // ignore the number.
    const uint32_t eps_places = core::money_fmt::plain_places(r.values);
    for (size_t i = 0; i < r.values.size(); ++i) {
      components::MiniTableCell cell = statement_cell(r.label, r.values[i], currency, eps_places);
      cell.on_click = links[i];
      row.cells.push_back(std::move(cell));
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::optional<charts::ColumnChart> metric_column_chart(std::span<const core::growth::MetricRow> series,
                                                       core::Currency currency) {
  std::vector<core::Date> dates;
  for (const core::growth::MetricRow& row : series)
    for (const core::growth::DatedValue& p : row.series) dates.push_back(p.date);
  // Sorting must come first, since unique removes only neighbouring duplicates. Two series
  // reporting on the same day then share one group.
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  if (dates.empty()) return std::nullopt;
  // One map per series, in series order. If a series held a date twice, the later point would
  // replace the earlier one.
  std::vector<std::map<core::Date, double>> by_date(series.size());
  for (size_t i = 0; i < series.size(); ++i)
    for (const core::growth::DatedValue& p : series[i].series) by_date[i][p.date] = p.value.to_double();
  charts::ColumnChart chart;
  chart.kind = charts::ChartValueKind::company_money(currency);
  for (size_t i = 0; i < series.size(); ++i) {
    chart.series.push_back(series[i].label);
    chart.colours.push_back(theme::series_color(i));
  }
  for (const core::Date d : dates) {
    charts::ColumnGroup group;
    group.label = month_year_long(d);
    for (const auto& values : by_date) {
      auto it = values.find(d);
      // A series without a point on this date still adds an empty value, so value i in a group
      // keeps matching label and colour i.
      group.values.push_back(it == values.end() ? std::optional<double>() : it->second);
    }
    chart.groups.push_back(std::move(group));
  }
  return chart;
}

uint32_t yoy_units(double width) {
  // Written as a negation so that NaN is caught along with zero and negative widths; converting
  // those to an unsigned integer could be undefined. A width of 500 gives 20 units, and so does
  // 495, so small resizes leave the count alone.
  if (!(width > 0)) return 0;
  return static_cast<uint32_t>(width / kYoyUnit);
}

size_t yoy_count(uint32_t units, size_t entries) {
  const double room = units * kYoyUnit;
  if (!(room > 0)) return entries;
  const auto fit = static_cast<size_t>((room + 10) / 98);
  // 20 units make 480 of room, and 490 / 98 fits 5 cells; 1 unit comes to 0 and is raised to 1.
  // The upper bound is kept at 1 or more because std::clamp requires it not to be below the lower
  // bound.
  return std::clamp<size_t>(fit, 1, std::max<size_t>(entries, 1));
}

std::optional<YoyStrip> yoy_strip(const core::growth::MetricRow& first, bool quarterly, uint32_t units) {
  const std::vector<core::growth::YoyPoint> entries = core::growth::yoy_series(first.series, quarterly);
  if (entries.empty()) return std::nullopt;
  const size_t count = std::min(yoy_count(units, entries.size()), entries.size());
  YoyStrip strip;
  strip.header = "YoY \u2014 " + first.label;
  // The header mentions the count only when older entries were left out.
  if (count < entries.size()) strip.header += " \u00b7 latest " + std::to_string(count);
  std::vector<std::optional<core::Decimal>> shown;
  // Starts so that the latest entries remain: with 8 entries and room for 5, it runs from index 3
  // to 7. Places are then chosen from the visible changes alone, so a hidden entry cannot affect
  // their precision.
  for (size_t i = entries.size() - count; i < entries.size(); ++i) shown.push_back(entries[i].change);
  const uint32_t places = core::money_fmt::pct_places(shown);
  for (size_t i = entries.size() - count; i < entries.size(); ++i) {
    YoyCell cell;
    cell.date = month_year_long(entries[i].date);
    cell.change = entries[i].change;
    cell.value = cell.change ? core::money_fmt::signed_pct_text(*cell.change, places) : "\u2014";
    strip.cells.push_back(std::move(cell));
  }
  return strip;
}

std::optional<charts::ColumnChart> eps_estimate_chart(const FinancialsSnapshot& snap) {
  // Follows the chosen metrics, so toggling the EPS chip shows or hides this chart.
  if (std::find(snap.metrics.begin(), snap.metrics.end(), kEpsKey) == snap.metrics.end()) return std::nullopt;
  if (!snap.overview || snap.overview->earnings_history.empty()) return std::nullopt;
  charts::ColumnChart chart;
  // Earnings per share are money, written as the statements chart beside it
  // writes money.
  chart.kind = charts::ChartValueKind::company_money(reporting_currency(snap));
  chart.series = {"Actual", "Estimate"};
  chart.colours = {theme::color(ThemeToken::TextAccent), theme::color(ThemeToken::TextSecondary)};
  for (const core::EarningsQuarter& q : snap.overview->earnings_history) {
    charts::ColumnGroup group;
    group.label = q.period;
    // Actual before estimate, matching the series names and colours above. A missing figure
    // becomes an empty value, which keeps the other one in its own series.
    for (const auto* v : {&q.eps_actual, &q.eps_estimate})
      group.values.push_back(*v ? std::optional<double>((*v)->to_double()) : std::nullopt);
    chart.groups.push_back(std::move(group));
  }
  return chart;
}

}  // namespace vek::app::security::financials
