/*
 * Prepares the margin trends and the ratio table from the stored periods. margin_series picks the
 * periods for the cadence and cuts the finished series to the window, and overlay_chart draws the
 * result as one line per margin. ratio_rows pairs a current figure, taken from the quarters or the
 * company overview, with the mean of the annual ratios in the window, and ratio_table writes both
 * at one precision. The periods must come oldest first, because the last one of a frequency is
 * read as the latest.
 */
#include "app/logic/pages/security/research/margins.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/theme/colors.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"

namespace vek::app::security::research {

namespace {
using core::Decimal;
using core::FundamentalPeriod;
using core::MetricDef;

struct MarginDef {
  std::string_view label;
  std::string_view ratio_key;      // the catalogue's margin
  std::string_view numerator_key;  // summed over four quarters for Ttm
};
// The order here is that of the margin set, and so fixes each margin's line colour in the chart.
// margin_series indexes this table by the set's size, so the set must not be longer.
constexpr MarginDef kMargins[] = {
    {"Gross Margin", "gross_margin", "gross_profit"},
    {"Operating Margin", "operating_margin", "operating_income"},
    {"Net Margin", "net_margin", "net_income"},
};

// Null for a key the catalogue does not know; callers must test it before the call.
core::MetricValueFn metric(std::string_view key) {
  const std::optional<MetricDef> def = MetricDef::by_key(key);
  return def ? def->value : nullptr;
}

// Keeps the order of the input, which lets callers read the last element as the latest period.
std::vector<FundamentalPeriod> of_freq(std::span<const FundamentalPeriod> periods, core::PeriodFreq freq) {
  std::vector<FundamentalPeriod> out;
  for (const FundamentalPeriod& p : periods)
    if (p.freq == freq) out.push_back(p);
  return out;
}

std::optional<Decimal> field(const FundamentalPeriod& p, std::optional<Decimal> FundamentalPeriod::*member) {
  return p.*member;
}

// The last trailing four-quarter sum of one field over the quarters that report
// it.
std::optional<Decimal> ttm_of(std::span<const FundamentalPeriod> quarters,
                              std::optional<Decimal> FundamentalPeriod::*member) {
  core::growth::Series reported;
  for (const FundamentalPeriod& q : quarters)
    if (auto v = field(q, member)) reported.push_back({q.period_end, *v});
  const core::growth::Series sums = core::growth::ttm_sums(reported);
  if (sums.empty()) return std::nullopt;
  return sums.back().value;
}

// Describes a ratio by pointers to period members, so one routine can compute the current figure
// and the yearly average for different fields.
struct RatioDef {
  std::string_view label;
  std::string_view numerator_name;
  std::string_view denominator_name;
  std::optional<Decimal> FundamentalPeriod::*numerator;
  std::optional<Decimal> FundamentalPeriod::*denominator;
  bool ttm_denominator;  // equity is a balance at the latest quarter, revenue a
                         // flow
};

RatioRow computed_row(const RatioDef& def, std::span<const FundamentalPeriod> quarters,
                      std::span<const FundamentalPeriod> annual, core::ValuationWindow window) {
  RatioRow row;
  row.label = std::string(def.label);
  // Null without quarters; a balance denominator is then missing as well.
  const FundamentalPeriod* last = quarters.empty() ? nullptr : &quarters.back();
  const std::optional<Decimal> numerator = ttm_of(quarters, def.numerator);
  std::optional<Decimal> denominator;
  if (def.ttm_denominator)
    denominator = ttm_of(quarters, def.denominator);
  else if (last)
    denominator = field(*last, def.denominator);
  row.now = ratio_cell(row.label, std::string(def.numerator_name), numerator, last,
                       std::string(def.denominator_name), denominator, last);

  // An empty sum marks an overflow and stays empty for the rest of the loop, so the row ends
  // without an average instead of with a partial one.
  std::optional<Decimal> sum = Decimal();
  size_t count = 0;
  for (const FundamentalPeriod& p : annual) {
    const std::optional<Decimal> n = field(p, def.numerator), d = field(p, def.denominator);
    // A year that lacks either field or has a zero denominator is left out of the count too, so it
    // does not pull the mean towards zero.
    if (!n || !d || d->is_zero()) continue;
    const std::optional<Decimal> r = n->checked_div(*d);
    if (!r) continue;
    sum = sum ? sum->checked_add(*r) : std::nullopt;
    ++count;
  }
  if (count > 0 && sum) {
    row.average = sum->checked_div(Decimal(static_cast<int64_t>(count)));
    if (row.average) row.average_derivation = mean_derivation(row.label, count, window_label(window));
  }
  return row;
}

// A value without a derivation is shown plain, as for the figures taken from the company overview.
components::MiniTableCell now_cell(const RatioCell& cell, uint32_t places) {
  components::MiniTableCell out;
  if (!cell.value) {
    out.text = "—";
    out.tone = components::CellTone::Muted;
    return out;
  }
  out.text = core::money_fmt::signed_pct_text(*cell.value, places);
  if (cell.derivation) out = components::with_derivation(std::move(out), *cell.derivation);
  return out;
}

// A snapshot row shows that word in place of an average, and it takes precedence over one. The
// muted tone applies to every case.
components::MiniTableCell average_cell(const RatioRow& row, uint32_t places) {
  components::MiniTableCell out;
  out.tone = components::CellTone::Muted;
  if (row.snapshot)
    out.text = "snapshot";
  else if (row.average)
    out.text = core::money_fmt::signed_pct_text(*row.average, places);
  else
    out.text = "—";
  if (!row.snapshot && row.average && row.average_derivation)
    out = components::with_derivation(std::move(out), *row.average_derivation);
  return out;
}
}  // namespace

// The trailing cadence works on quarters and builds its ratio from the numerator's metric; the
// other two read the catalogue's margin directly. A margin whose metrics are unknown keeps its
// label and has no points.
MarginSet margin_series(std::span<const core::FundamentalPeriod> periods, core::ValuationWindow window,
                        core::Cadence cadence) {
  const core::PeriodFreq freq =
      cadence == core::Cadence::Annual ? core::PeriodFreq::Annual : core::PeriodFreq::Quarterly;
  const std::vector<core::FundamentalPeriod> selected = of_freq(periods, freq);
  std::optional<core::Date> cutoff;
  // The window is counted back from the latest selected period, not from today. With a latest end
  // of 2024-12-31, three years give a cutoff of 2021-12-31, and a point on that day stays.
  if (!selected.empty() && window.months())
    cutoff = core::fundamentals::months_back(selected.back().period_end, *window.months());

  MarginSet out;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].label = kMargins[i].label;
    const core::MetricValueFn ratio = metric(kMargins[i].ratio_key);
    const core::MetricValueFn numerator = metric(kMargins[i].numerator_key);
    if (!ratio || !numerator) continue;
    // The series is built over the full history and cut afterwards, so the first trailing points
    // in the window can still draw on quarters before the cutoff.
    out[i].points = cadence == core::Cadence::Ttm ? core::growth::ttm_ratio_series(selected, numerator)
                                                  : core::growth::metric_series(selected, ratio);
    if (cutoff)
      std::erase_if(out[i].points, [&](const core::growth::DatedValue& p) { return p.date < *cutoff; });
  }
  return out;
}

// One margin with two points is enough for a chart, since a line needs two. The others are then
// added as well, even with fewer points or none, which keeps the position and colour of each
// margin fixed.
std::optional<charts::ChartSpec> overlay_chart(const MarginSet& margins) {
  const bool drawable =
      std::any_of(margins.begin(), margins.end(), [](const MarginSeries& m) { return m.points.size() >= 2; });
  if (!drawable) return std::nullopt;
  std::vector<charts::ChartSeries> series;
  for (size_t i = 0; i < margins.size(); ++i) {
    charts::PointList points;
    for (const core::growth::DatedValue& p : margins[i].points) {
      const std::optional<core::Decimal> pct = p.value.checked_mul(core::Decimal(100));
      if (!pct) continue;
      points.push_back({static_cast<double>(charts::utc_midnight(p.date)), pct->to_double()});
    }
    charts::ChartSeries s;
    s.key = std::string(margins[i].label);
    s.label = std::string(margins[i].label);
    s.color = theme::series_color(i);
    s.points = charts::share_points(std::move(points));
    series.push_back(std::move(s));
  }
  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(series), false);
  spec.x_ticks_at_data = true;
  spec.value_kind = charts::ChartValueKind::signed_percent();
  return spec;
}

// Serves the average's header and its derivation alike, so both name the window the same way.
std::string window_label(core::ValuationWindow window) {
  switch (window.kind) {
    case core::ValuationWindow::Y1: return "1Y";
    case core::ValuationWindow::Y3: return "3Y";
    case core::ValuationWindow::Y5: return "5Y";
    case core::ValuationWindow::Y10: return "10Y";
    case core::ValuationWindow::Max: return "All-time";
  }
  return "All-time";
}

std::string average_header(core::ValuationWindow window) { return window_label(window) + " avg"; }

// Gives for example "Trailing 12 months · change over 3Y", or for the whole history "Latest
// quarter · change since the first".
std::string trend_caption(core::Cadence cadence, core::ValuationWindow window) {
  std::string period;
  switch (cadence) {
    case core::Cadence::Annual: period = "Latest fiscal year"; break;
    case core::Cadence::Quarterly: period = "Latest quarter"; break;
    case core::Cadence::Ttm: period = "Trailing 12 months"; break;
  }
  const std::string span =
      window.kind == core::ValuationWindow::Max ? "since the first" : "over " + window_label(window);
  return period + " \u00b7 change " + span;
}

// The quarters are not limited to the window, so the current figures stay the same when the window
// changes; only the averages follow it.
std::array<RatioRow, 4> ratio_rows(std::span<const core::FundamentalPeriod> periods,
                                   const core::CompanyOverview* overview, core::ValuationWindow window) {
  using P = core::FundamentalPeriod;
  const std::vector<P> quarters = of_freq(periods, core::PeriodFreq::Quarterly);
  const std::vector<P> annual =
      core::fundamentals::periods_with_freq(periods, core::PeriodFreq::Annual, window);
  std::array<RatioRow, 4> rows;
  rows[0] = computed_row({"ROE", "Net income (TTM)", "Total equity", &P::net_income, &P::total_equity, false},
                         quarters, annual, window);
  // The overview's return on equity replaces the computed one together with its derivation, which
  // would explain a different number. The average from the annual periods stays.
  if (overview && overview->return_on_equity)
    rows[0].now = RatioCell{overview->return_on_equity, std::nullopt};
  rows[1].label = "ROA";
  if (overview) rows[1].now.value = overview->return_on_assets;
  // This ratio is not computed from the periods, so it has no average; without an overview its
  // current cell shows the dash.
  rows[1].snapshot = true;
  rows[2] = computed_row({"FCF Margin (TTM)", "FCF (TTM)", "Revenue (TTM)", &P::fcf, &P::revenue, true},
                         quarters, annual, window);
  // Named as the trend row above it names the margin, with the period it is over.
  rows[3] = computed_row(
      {"Gross Margin (TTM)", "Gross profit (TTM)", "Revenue (TTM)", &P::gross_profit, &P::revenue, true},
      quarters, annual, window);
  return rows;
}

components::MiniTable ratio_table(const std::array<RatioRow, 4>& rows, core::ValuationWindow window,
                                  const std::optional<components::ContextMenuHost>& context) {
  components::MiniTable table;
  table.context_menu = context;
  table.label_header = "Ratio";
  table.columns = {"Now", average_header(window)};
  table.label_width = 110;
  table.column_width = 68;
  // One precision for the whole table, so a ratio and its average read digit for digit.
  std::vector<std::optional<core::Decimal>> shown;
  for (const RatioRow& row : rows) {
    shown.push_back(row.now.value);
    // A snapshot row prints no average, so none of its digits may count towards the shared
    // precision.
    if (!row.snapshot) shown.push_back(row.average);
  }
  const uint32_t places = core::money_fmt::pct_places(shown);
  for (const RatioRow& row : rows) {
    components::MiniTableRow r;
    r.label = row.label;
    r.cells.push_back(now_cell(row.now, places));
    r.cells.push_back(average_cell(row, places));
    table.rows.push_back(std::move(r));
  }
  return table;
}

}  // namespace vek::app::security::research
