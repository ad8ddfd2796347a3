/*
 * These tests follow a security's financials from reported periods to what the page shows: the
 * statement table, the metric chart, the year-on-year strip, the growth table and the CSV export.
 * Some use a real filer's data, parsed once and shared, with results checked against filed
 * figures; others build small annual or quarterly lists whose results can be worked out by hand.
 * Most pack the periods into a snapshot with a cadence, a window and chosen metrics, then call the
 * page's functions on it. The last test starts from the app's signals and checks that the snapshot
 * is built from them correctly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "agent/tools/financials.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/research/financials.h"
#include "app/logic/pages/security/research/financials_export.h"
#include "app/logic/pages/security/research/financials_growth.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/fundamentals/xbrl.h"
#include "core/money_fmt_column.h"
#include "data/edgar/company_facts.h"
#include "test_data_dir.h"

namespace vek::app::security::financials {
namespace {

using core::Cadence;
using core::dec;
using core::Decimal;
using core::FundamentalPeriod;
using core::PeriodFreq;
using core::ValuationWindow;
using core::theme::ThemeToken;
using namespace std::chrono;

core::Date ymd(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }

// Data that cannot be parsed gives an empty list, not an error, so the failure shows up in the
// first assertion of a test that needs the periods.
std::vector<FundamentalPeriod> real_periods() {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/sec/companyfacts-CIK0001640147.json");
  std::stringstream body;
  body << in.rdbuf();
  auto facts = data::edgar::read_company_facts(body.str());
  if (!facts.ok()) return {};
  return core::xbrl::fundamental_periods("SNOW", data::edgar::index_company_facts(facts.value()));
}

const std::vector<FundamentalPeriod>& fixture() {
  // Parsed on first use and kept for the whole run; callers get a const reference and copy it when
  // they need to change the list.
  static const std::vector<FundamentalPeriod> kPeriods = real_periods();
  return kPeriods;
}

// The snapshot's symbol is fixed here and differs from the one period() writes, so a file name in
// a test comes from the snapshot and not from its periods. The default metrics are the ones the
// app state also starts with.
FinancialsSnapshot snap_of(std::vector<FundamentalPeriod> periods, Cadence cadence, ValuationWindow window,
                           std::vector<std::string> metrics = {"revenue", "net_income", "eps_diluted"}) {
  FinancialsSnapshot s;
  s.symbol = "SNOW";
  s.fundamentals = std::make_shared<const std::vector<FundamentalPeriod>>(std::move(periods));
  s.frequency = cadence;
  s.window = window;
  s.metrics = std::move(metrics);
  s.cik = 1640147;
  return s;
}

// Anything not passed in stays absent, including EPS and cash flow. The fixed accession number is
// what the derivation tests expect as the source of an input.
FundamentalPeriod period(PeriodFreq freq, core::Date end, std::optional<Decimal> revenue,
                         std::optional<Decimal> net = std::nullopt) {
  FundamentalPeriod p;
  p.symbol = "TEST";
  p.freq = freq;
  p.period_end = end;
  p.revenue = revenue;
  p.net_income = net;
  p.source = core::PeriodSource::Edgar;
  p.accession = "0000000000-24-000001";
  return p;
}

// One period for each entry, ending on 31 December of successive years, oldest first. A null
// pointer makes a year that exists but has no revenue: {"100", nullptr} from 2021 gives FY21 with
// 100 and FY22 without a figure.
std::vector<FundamentalPeriod> annual(int first, std::vector<const char*> revenues) {
  std::vector<FundamentalPeriod> out;
  for (size_t i = 0; i < revenues.size(); ++i)
    out.push_back(period(PeriodFreq::Annual, ymd(first + static_cast<int>(i), 12, 31),
                         revenues[i] ? std::optional<Decimal>(dec(revenues[i])) : std::nullopt));
  return out;
}

// Consecutive calendar quarters from March of the first year: a count of 8 from 2022 ends on 31
// December 2023. The revenue is the same in each, so any growth computed from them is zero.
std::vector<FundamentalPeriod> quarters(int first_year, int count, const char* revenue = "100") {
  const unsigned ends[] = {3, 6, 9, 12};
  const unsigned last_day[] = {31, 30, 30, 31};
  std::vector<FundamentalPeriod> out;
  for (int i = 0; i < count; ++i)
    out.push_back(
        period(PeriodFreq::Quarterly, ymd(first_year + i / 4, ends[i % 4], last_day[i % 4]), dec(revenue)));
  return out;
}

// The real filer: fiscal years end on 31 January.

TEST(FinancialsFixture, AnnualOneYearShowsTwoFiscalYearsNewestFirstWithFilingLinks) {
  ASSERT_FALSE(fixture().empty());
  const FinancialsSnapshot snap = snap_of(fixture(), Cadence::Annual, ValuationWindow::Y1);
  const std::vector<FundamentalPeriod> periods = table_periods(snap);
  // A one-year window at annual cadence keeps two fiscal years, not one.
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_GT(periods[0].period_end, periods[1].period_end);
  EXPECT_EQ(periods[1].period_end, ymd(2024, 1, 31));
  const StatementTable table = statement_table(periods, false);
  // The label takes the year in which the period ends: the year ending on 31 January 2024 is FY24.
  EXPECT_EQ(table.labels, (std::vector<std::string>{"FY25", "FY24"}));
  ASSERT_EQ(table.rows.size(), 7u);
  EXPECT_EQ(table.rows[0].label, "Revenue");
  // Column 1 is the older year, FY24. The statement table holds the exact decimal; the mini table
  // below turns it into "$2.81B".
  EXPECT_EQ(table.rows[0].values[1], dec("2806489000"));
  EXPECT_EQ(table.rows[6].label, "FCF");

  const std::optional<components::MiniTable> mini = statements_mini_table(snap, nullptr, std::nullopt);
  ASSERT_TRUE(mini);
  EXPECT_EQ(mini->label_header, "Metric");
  EXPECT_EQ(mini->columns, table.labels);
  EXPECT_EQ(mini->rows[0].cells[1].text, "$2.81B");
  EXPECT_EQ(mini->rows[4].cells[1].text, "-$836.10M")
      << "net loss as compact money, two places as the $2.81B above";
  EXPECT_EQ(mini->rows[5].label, "EPS");
  EXPECT_EQ(mini->rows[5].cells[1].text, "-$2.55")
      << "an amount per share, in the company's currency as the key statistics write it";
  // Checks every cell of every row, so one column or metric without its link would fail.
  for (const auto& row : mini->rows)
    for (const auto& cell : row.cells) EXPECT_TRUE(cell.on_click) << row.label << " links to its filing";
}

TEST(FinancialsFixture, TtmShowsQuarterlyValuesInTheTableAndTrailingSumsInTheChart) {
  const FinancialsSnapshot snap = snap_of(fixture(), Cadence::Ttm, ValuationWindow::Y1, {"revenue"});
  // The same trailing snapshot feeds both halves: the table lists single quarters, while the chart
  // built from it further down adds up four at a time.
  const std::vector<FundamentalPeriod> shown = table_periods(snap);
  ASSERT_GE(shown.size(), 4u);
  for (const FundamentalPeriod& p : shown) EXPECT_EQ(p.freq, PeriodFreq::Quarterly);
  const StatementTable table = statement_table(shown, true);
  // The year has two digits with a leading zero, so 2025 is written "25" and 2009 would be "09".
  const int yy = static_cast<int>(shown[0].period_end.year()) % 100;
  EXPECT_EQ(table.labels[0], std::string(core::month_abbreviation(shown[0].period_end.month())) + " " +
                                 (yy < 10 ? "0" : "") + std::to_string(yy))
      << "written as the CSV export writes it";
  EXPECT_EQ(table.rows[0].values[0], shown[0].revenue) << "the quarter's own revenue";

  const std::vector<core::growth::MetricRow> series = chart_series(snap);
  ASSERT_EQ(series.size(), 1u);
  ASSERT_FALSE(series[0].series.empty());
  // The last trailing point sums the four newest quarters.
  Decimal sum;
  // The shown periods run newest first, so indices 0 to 3 are the latest four quarters.
  for (size_t i = 0; i < 4; ++i) sum += *shown[i].revenue;
  // The series runs oldest first, opposite to the table, so its last point carries the date of the
  // table's first column.
  EXPECT_EQ(series[0].series.back().date, shown[0].period_end);
  EXPECT_EQ(series[0].series.back().value, sum);
  const std::optional<charts::ColumnChart> chart = metric_column_chart(series, core::Currency::USD);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->groups.back().label, month_year_long(shown[0].period_end));
  EXPECT_EQ(chart->groups.back().values[0], sum.to_double());
}

// Hand-computed from the filed quarters: revenue 828,709,000 (April 2024) to 1,042,074,000
// (April 2025) is +25.75 % against the quarter four back; 422,371,000 (April 2022) over 1,096
// days gives +35.12 %, 108,815,000 (April 2020) over 1,826 days +57.13 %. Net income and EPS
// are losses: no rate at all. A one-year compound rate, (1.2575)^(1/0.9993) - 1 = +25.77 %,
// would read beside the YoY +25.75 % as a second figure for the same year: none shows.
TEST(FinancialsFixture, GrowthUsesQuarterlyHistoryWithDerivations) {
  // The order of the keys is the order of the rows: row 0 is revenue, and rows 1 and 2 are the two
  // loss-making metrics checked near the end.
  const std::vector<std::string> keys = {"revenue", "net_income", "eps_diluted"};
  const std::optional<GrowthBlock> block = growth_block(fixture(), keys, ValuationWindow::Y3, std::nullopt);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->table.label_header, "Growth");
  // A 3Y window is the 3Y CAGR column: no second column with the same figure.
  EXPECT_EQ(block->table.columns, (std::vector<std::string>{"YoY", "3Y CAGR", "5Y CAGR"}));
  ASSERT_EQ(block->table.rows.size(), 3u);
  std::vector<std::string> texts;
  for (const auto& c : block->table.rows[0].cells) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"+25.75%", "+35.12%", "+57.13%"}));
  // A reference into the block above, so that block must stay alive and unchanged while it is
  // used.
  const auto& five = block->table.rows[0].cells[2];
  ASSERT_TRUE(five.derivation);
  EXPECT_EQ(five.derivation->formula, "(Revenue Apr 2025 / Revenue Apr 2020)^(1/5) - 1 = +57.13%");
  // The tooltip text starts with the formula and then gives one line for each input, the older
  // first, with its compact value, its filing and its date.
  EXPECT_EQ(components::formula_text(*five.derivation),
            "(Revenue Apr 2025 / Revenue Apr 2020)^(1/5) - 1 = +57.13%\n"
            "Revenue Apr 2020: 108.82M \u00b7 EDGAR 0001640147-21-000122 \u00b7 2020-04-30\n"
            "Revenue Apr 2025: 1.04B \u00b7 EDGAR 0001640147-25-000110 \u00b7 2025-04-30");
  EXPECT_EQ(block->table.rows[0].cells[0].derivation->formula,
            "(Revenue Apr 2025 - Revenue Apr 2024) / |Revenue Apr 2024| = +25.75%");
  // The window's own column only where no other column reads its span: a year's growth is
  // the YoY column, 3 and 5 years their CAGR columns; ten years and the whole history are new.
  const std::pair<ValuationWindow::Kind, std::vector<std::string>> windows[] = {
      {ValuationWindow::Y1, {"YoY", "3Y CAGR", "5Y CAGR"}},
      {ValuationWindow::Y3, {"YoY", "3Y CAGR", "5Y CAGR"}},
      {ValuationWindow::Y5, {"YoY", "3Y CAGR", "5Y CAGR"}},
      {ValuationWindow::Y10, {"YoY", "3Y CAGR", "5Y CAGR", "Window (10Y)"}},
      {ValuationWindow::Max, {"YoY", "3Y CAGR", "5Y CAGR", "Window (Max)"}},
  };
  for (const auto& [kind, columns] : windows) {
    // Only the window changes between the runs; the periods and the metrics stay the same, so a
    // difference in columns comes from the window alone.
    const std::optional<GrowthBlock> shown = growth_block(fixture(), keys, {kind}, std::nullopt);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->table.columns, columns) << columns.back();
    // Each row needs a cell for each column, also when the window adds a fourth one.
    for (const auto& row : shown->table.rows) EXPECT_EQ(row.cells.size(), columns.size()) << row.label;
  }
  // A dash must come without a derivation, since there is no calculation to explain.
  for (size_t r = 1; r < 3; ++r)
    for (const auto& c : block->table.rows[r].cells) {
      EXPECT_EQ(c.text, "\u2014") << block->table.rows[r].label;
      EXPECT_FALSE(c.derivation);
    }
  // Six years of quarters reach past the 5Y window: no note. Four years of them do not.
  EXPECT_EQ(block->history_note, std::nullopt);
  std::vector<FundamentalPeriod> recent;
  // Drops everything before 30 April 2021. The quarter of April 2020, which the five-year rate
  // starts from, is then gone, while the three-year base of April 2022 stays.
  for (const FundamentalPeriod& p : fixture())
    if (p.period_end >= ymd(2021, 4, 30)) recent.push_back(p);
  const std::optional<GrowthBlock> short_history =
      growth_block(recent, keys, ValuationWindow::Max, std::nullopt);
  ASSERT_TRUE(short_history);
  EXPECT_EQ(short_history->history_note, "History since Apr 2021 \u2014 windows beyond it show \u2014");
  EXPECT_EQ(short_history->table.rows[0].cells[2].text, "\u2014") << "no 5Y rate";
}

// The agent's growth at quarterly cadence is the growth table's: the year's growth is the
// YoY figure (+25.75 %, not the one-year compound +25.77 %) and the 3Y and 5Y rates are the
// table's, to the digit shown, for each metric the table shows a figure for.
TEST(FinancialsFixture, TheAgentsGrowthIsTheGrowthTablesFigures) {
  const std::vector<std::string> keys = {"revenue", "gross_profit", "fcf", "net_income"};
  const std::optional<GrowthBlock> block = growth_block(fixture(), keys, ValuationWindow::Y3, std::nullopt);
  ASSERT_TRUE(block);
  // The comparison below goes by cell position, so the three columns must be exactly these and in
  // this order.
  ASSERT_EQ(block->table.columns, (std::vector<std::string>{"YoY", "3Y CAGR", "5Y CAGR"}));
  ASSERT_EQ(block->table.rows.size(), keys.size());
  // Writes the agent's fraction the way the table wrote its own, so both can be compared as text.
  // A missing rate becomes the table's dash.
  const auto text = [](const std::optional<Decimal>& v, const std::string& shown) {
    if (!v) return std::string("\u2014");
    // The table writes each column at one precision; the agent's fraction read at it.
    const size_t dot = shown.find('.');
    // Counts the digits between the point and the percent sign: "+25.75%" has 7 characters with
    // the point at index 3, and 7 - 3 - 2 gives 2 places.
    const uint32_t places = dot == std::string::npos ? 0 : static_cast<uint32_t>(shown.size() - dot - 2);
    return core::money_fmt::signed_pct_text(*v, places);
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const auto agent = agent::tools::growth_metric(keys[i], fixture(), Cadence::Quarterly, 8);
    ASSERT_TRUE(agent);
    const auto& cells = block->table.rows[i].cells;
    EXPECT_EQ(agent->label, block->table.rows[i].label);
    // Comparing with the shown text also covers missing rates: where the agent has none, the cell
    // must hold a dash.
    EXPECT_EQ(text(agent->cagr_1y, cells[0].text), cells[0].text);
    EXPECT_EQ(text(agent->cagr_3y, cells[1].text), cells[1].text);
    EXPECT_EQ(text(agent->cagr_5y, cells[2].text), cells[2].text);
  }
  EXPECT_EQ(block->table.rows[0].cells[0].text, "+25.75%");
}

// Chips, series and strips.

TEST(FinancialsChips, ToggleKeepsTheLastOneAndColoursFollowTheChartKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* key;
    std::vector<std::string> after;
  };
  // The last chosen metric cannot be switched off. An unknown stored key counts as chosen, so in
  // the last case revenue may leave although only "bogus" remains.
  const std::vector<Case> cases = {
      {"absent joins at the end", {"revenue"}, "fcf", {"revenue", "fcf"}},
      {"present leaves", {"revenue", "fcf"}, "revenue", {"fcf"}},
      {"the only one stays", {"eps_diluted"}, "eps_diluted", {"eps_diluted"}},
      {"an unknown stored key counts", {"bogus", "revenue"}, "revenue", {"bogus"}},
  };
  for (const Case& c : cases) EXPECT_EQ(toggled_metric(c.before, c.key), c.after) << c.name;

  // Built by toggling from a single metric, so the selection holds revenue, net income and EPS in
  // the order in which they were added.
  std::vector<std::string> selected = {"revenue"};
  selected = toggled_metric(selected, "net_income");
  selected = toggled_metric(selected, "eps_diluted");
  std::vector<MetricChip> chips = metric_chips(selected);
  // All seven metrics get a chip whether chosen or not, in a fixed order, which is why the indices
  // below do not depend on the selection.
  ASSERT_EQ(chips.size(), 7u);
  EXPECT_EQ(chips[0].label, "Revenue");
  EXPECT_EQ(chips[6].label, "FCF");
  EXPECT_EQ(chips[0].dot, DotColour::Series);
  // The series number counts only chosen metrics that the column chart draws. Revenue is 0 and net
  // income 1; EPS has no column there and gets the warning colour instead.
  EXPECT_EQ(chips[0].series, 0u);
  EXPECT_EQ(chips[4].series, 1u) << "net income second among the chart keys";
  EXPECT_EQ(chips[5].dot, DotColour::Warning) << "EPS";
  EXPECT_EQ(dot_colour(chips[5]), theme::color(ThemeToken::TextWarning));
  EXPECT_EQ(chips[1].dot, DotColour::Muted);
  EXPECT_EQ(dot_colour(chips[1]), theme::color(ThemeToken::TextTertiary));

  // With revenue gone, net income is the only chart metric left and moves from number 1 to 0. Its
  // dot must move with it, or chip and column would differ in colour.
  selected = toggled_metric(selected, "revenue");
  chips = metric_chips(selected);
  EXPECT_FALSE(chips[0].selected);
  EXPECT_EQ(chips[4].series, 0u) << "net income's colour moved to the first series";
  EXPECT_EQ(dot_colour(chips[4]), theme::series_color(0));
  EXPECT_EQ(chart_keys(selected), std::vector<std::string>{"net_income"});
}

TEST(FinancialsChart, UnionOfDatesOnlyEpsAndTheEpsBlock) {
  // Revenue every December, net income every June: each series absent where it has no point.
  std::vector<FundamentalPeriod> list = annual(2021, {"100", "110"});
  list.push_back(period(PeriodFreq::Annual, ymd(2022, 6, 30), std::nullopt, dec("7")));
  // June 2022 was appended after December 2022, so the list is sorted again to put it between the
  // two Decembers.
  core::fundamentals::sort_periods(list);
  const FinancialsSnapshot two =
      snap_of(list, Cadence::Annual, ValuationWindow::Max, {"revenue", "net_income"});
  const std::optional<charts::ColumnChart> chart =
      metric_column_chart(chart_series(two), core::Currency::USD);
  ASSERT_TRUE(chart);
  // Three dates from two series of different dates: two Decembers and one June. Each group keeps a
  // slot for each series, revenue first, and an absent value stays empty instead of becoming zero.
  ASSERT_EQ(chart->groups.size(), 3u);
  EXPECT_EQ(chart->groups[0].label, "Dec 2021");
  EXPECT_EQ(chart->groups[1].label, "Jun 2022");
  EXPECT_EQ(chart->groups[1].values, (std::vector<std::optional<double>>{std::nullopt, 7.0}));
  EXPECT_EQ(chart->groups[2].values, (std::vector<std::optional<double>>{110.0, std::nullopt}));
  // The second series has the second palette colour, the same numbering that the chips use.
  EXPECT_EQ(chart->colours[1], theme::series_color(1));
  EXPECT_EQ(chart->kind, charts::ChartValueKind::company_money(core::Currency::USD));

  // The same periods with EPS as the only metric; it never enters the column chart and has its own
  // chart of actuals and estimates.
  FinancialsSnapshot eps = snap_of(list, Cadence::Annual, ValuationWindow::Max, {"eps_diluted"});
  EXPECT_TRUE(chart_series(eps).empty()) << "EPS alone leaves the chart without a series";
  EXPECT_FALSE(eps_estimate_chart(eps)) << "no overview";
  core::CompanyOverview o;
  // The second quarter has an estimate but no reported figure, so its group must keep the place of
  // the actual empty and hold 1.2 in the second slot.
  o.earnings_history = {{"1Q24", dec("1.1"), dec("1.0"), std::nullopt, std::nullopt},
                        {"2Q24", std::nullopt, dec("1.2"), std::nullopt, std::nullopt}};
  eps.overview = o;
  const std::optional<charts::ColumnChart> block = eps_estimate_chart(eps);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->series, (std::vector<std::string>{"Actual", "Estimate"}));
  EXPECT_EQ(block->groups[1].label, "2Q24");
  EXPECT_EQ(block->groups[1].values, (std::vector<std::optional<double>>{std::nullopt, 1.2}))
      << "an estimate without an actual";
  EXPECT_EQ(block->kind, charts::ChartValueKind::company_money(core::Currency::USD))
      << "a company's money per share";
  // The currency comes from the overview, so changing it there must change both the chart's value
  // kind and the written amount.
  o.currency = core::Currency::EUR;
  eps.overview = o;
  EXPECT_EQ(eps_estimate_chart(eps)->kind, charts::ChartValueKind::company_money(core::Currency::EUR));
  EXPECT_EQ(charts::format_value(eps_estimate_chart(eps)->kind, 1.2), "€1.20");
  // The overview is still in place, so what removes the chart here is the selection alone.
  eps.metrics = {"revenue"};
  EXPECT_FALSE(eps_estimate_chart(eps)) << "EPS not chosen";

  // None of these periods has an EPS figure. The row still appears, because the chosen metric
  // decides on rows and not the data.
  const std::optional<GrowthBlock> growth =
      growth_block(list, std::vector<std::string>{"eps_diluted"}, ValuationWindow::Max, std::nullopt);
  ASSERT_TRUE(growth);
  ASSERT_EQ(growth->table.rows.size(), 1u) << "EPS alone still has its growth row";
  EXPECT_EQ(growth->table.rows[0].label, "EPS");
}

TEST(FinancialsYoyStrip, CountsHeaderAndTones) {
  struct Case {
    double width;
    size_t entries;
    size_t shown;
  };
  // Below a width of 24, zero and negative widths included, all entries show. From there the strip
  // shows at least one and more as it widens: 100 gives 1, 400 gives 4, and 2000 has room for all
  // nine.
  const std::vector<Case> cases = {{0, 9, 9},  {-5, 9, 9},  {100, 9, 1},  {23, 9, 9},
                                   {24, 9, 1}, {400, 9, 4}, {2000, 9, 9}, {300, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(std::min(yoy_count(yoy_units(c.width), c.entries), c.entries), c.shown) << c.width;

  core::growth::MetricRow row{"Revenue", {}};
  // One point a year from December 2020. The changes are +20% (120 on 100), -25% (90 on 120), a
  // fall to zero, and none for the last, whose base is zero.
  const char* values[] = {"100", "120", "90", "0", "50"};
  for (int i = 0; i < 5; ++i) row.series.push_back({ymd(2020 + i, 12, 31), dec(values[i])});
  // Room for one cell keeps the newest, not the first, and the header then says how many are
  // shown.
  const std::optional<YoyStrip> narrow = yoy_strip(row, false, yoy_units(100));
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->header, "YoY \u2014 Revenue \u00b7 latest 1");
  ASSERT_EQ(narrow->cells.size(), 1u);
  EXPECT_EQ(narrow->cells[0].value, "\u2014") << "against a base of zero: no change";
  // Zero units means no limit, so every point has a cell and the header drops its "latest" part.
  const std::optional<YoyStrip> all = yoy_strip(row, false, 0);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->header, "YoY \u2014 Revenue");
  // Five points give five cells: the first has no year before it but keeps its place, so index 1
  // is December 2021.
  ASSERT_EQ(all->cells.size(), 5u);
  EXPECT_EQ(all->cells[1].date, "Dec 2021");
  EXPECT_EQ(all->cells[1].value, "+20%");
  EXPECT_EQ(all->cells[2].value, "-25%");
  // A metric without points has no strip, not an empty one.
  EXPECT_FALSE(yoy_strip({"Revenue", {}}, false, 0));
}

// Growth.

TEST(FinancialsGrowth, DerivationsNonPositiveBaseAndTheWindowColumn) {
  // Annual only: 1-back YoY. 2023 grew 21 %; 2020 was a loss, so the CAGR from it has no rate.
  const std::vector<FundamentalPeriod> list = annual(2019, {"100", "-10", "80", "100", "121"});
  const std::vector<std::string> keys = {"revenue"};
  // Revenue runs from December 2019 to December 2023. The three-year rate starts at December 2020,
  // where the value is -10.
  std::optional<GrowthBlock> block = growth_block(list, keys, ValuationWindow::Y3, std::nullopt);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->table.columns.back(), "5Y CAGR");
  const auto& cells = block->table.rows[0].cells;
  EXPECT_EQ(cells[0].text, "+21%");
  EXPECT_EQ(cells[0].tone, components::CellTone::Positive);
  ASSERT_TRUE(cells[0].derivation);
  EXPECT_EQ(cells[0].derivation->formula,
            "(Revenue Dec 2023 - Revenue Dec 2022) / |Revenue Dec 2022| = +21%");
  // Input 0 is the base of the comparison, December 2022, and not the newer figure.
  EXPECT_EQ(cells[0].derivation->inputs[0].value, "100");
  EXPECT_EQ(cells[0].derivation->inputs[0].as_of, "2022-12-31");
  EXPECT_EQ(cells[0].derivation->inputs[0].source, "EDGAR 0000000000-24-000001");
  // No one-year compound rate beside it (1.21^(1/0.9993) - 1 = +21.02 % over 365 of 365.25
  // days); 3Y starts at the loss: no rate, no derivation.
  for (const components::MiniTableCell& c : cells) EXPECT_NE(c.text, "+21.02%");
  EXPECT_EQ(cells[1].text, "\u2014");
  EXPECT_EQ(cells[1].tone, components::CellTone::Muted);
  EXPECT_FALSE(cells[1].derivation);

  // A last YoY against a base at or below zero: no change and no derivation.
  const std::vector<FundamentalPeriod> loss = annual(2020, {"50", "0", "30"});
  block = growth_block(loss, keys, ValuationWindow::Max, std::nullopt);
  ASSERT_TRUE(block);
  // The whole-history window has no column of its own span among the fixed ones, so it is added as
  // the fourth, index 3.
  EXPECT_EQ(block->table.columns.back(), "Window (Max)");
  EXPECT_EQ(block->table.rows[0].cells[0].text, "\u2014");
  EXPECT_FALSE(block->table.rows[0].cells[0].derivation);
  // Max has no start: the rate from the first point, 50 to 30 over 730 days,
  // 0.6^(1/1.9986) - 1 = -22.55 %.
  EXPECT_EQ(block->table.rows[0].cells[3].text, "-22.55%");
  EXPECT_EQ(block->table.rows[0].cells[3].tone, components::CellTone::Negative);

  // A quarter among the periods: growth reads quarters only, 4 back.
  std::vector<FundamentalPeriod> mixed = annual(2015, {"10", "20", "40", "80", "160"});
  for (const FundamentalPeriod& q : quarters(2022, 8)) mixed.push_back(q);
  // One quarter is enough to leave the annual periods out: of 13 periods, the 8 quarters remain.
  const GrowthPeriods chosen = growth_periods(mixed);
  EXPECT_TRUE(chosen.quarterly);
  EXPECT_EQ(chosen.periods.size(), 8u);
  block = growth_block(mixed, keys, ValuationWindow::Max, std::nullopt);
  // The quarters are all 100, so the change over four quarters is zero. Had the annual figures
  // been used, 160 against 80 would read +100%.
  EXPECT_EQ(block->table.rows[0].cells[0].text, "0%");
  // The note starts at the first quarter, not at December 2015, because the annual periods take no
  // part.
  EXPECT_EQ(block->history_note, "History since Mar 2022 \u2014 windows beyond it show \u2014");

  // Both cases return nothing instead of a table without rows, so a caller has to check the result
  // before using it.
  EXPECT_FALSE(growth_block({}, keys, ValuationWindow::Max, std::nullopt)) << "no period";
  EXPECT_FALSE(growth_block(list, std::vector<std::string>{"bogus"}, ValuationWindow::Max, std::nullopt))
      << "no known key: no table";
}

// Figures of one kind that share a column (or a statement's row, or the strip) share their
// places: "+10.00%" above "+4.17%", "2.50" beside "2.12".
TEST(FinancialsColumns, EachColumnOfFiguresReadsOnePrecision) {
  // The values are chosen to mix short and long results: revenue grows by exactly 10 %, net income
  // by 2 on 48, which is 4.1667 %, and the EPS figures have one, three and no decimals.
  const char* revenue[] = {"100", "110", "121"};
  const char* net[] = {"40", "48", "50"};
  const char* eps[] = {"2.5", "2.125", "3"};
  std::vector<FundamentalPeriod> list;
  for (int i = 0; i < 3; ++i) {
    list.push_back(period(PeriodFreq::Annual, ymd(2021 + i, 12, 31), dec(revenue[i]), dec(net[i])));
    // The period() helper takes no EPS, so it is added to the element just pushed.
    list.back().eps_diluted = dec(eps[i]);
  }
  const std::optional<GrowthBlock> growth = growth_block(
      list, std::vector<std::string>{"revenue", "net_income"}, ValuationWindow::Max, std::nullopt);
  ASSERT_TRUE(growth);
  ASSERT_EQ(growth->table.rows.size(), 2u);
  // Net income needs two places for 4.17, so revenue's round 10 is written with two as well.
  EXPECT_EQ(growth->table.rows[0].cells[0].text, "+10.00%");
  EXPECT_EQ(growth->table.rows[1].cells[0].text, "+4.17%");
  EXPECT_EQ(growth->table.rows[0].cells[0].derivation->formula,
            "(Revenue Dec 2023 - Revenue Dec 2022) / |Revenue Dec 2022| = +10%")
      << "the derivation is a figure on its own";

  const std::optional<components::MiniTable> mini =
      statements_mini_table(snap_of(list, Cadence::Annual, ValuationWindow::Max), nullptr, std::nullopt);
  ASSERT_TRUE(mini);
  // Looked up by label, so the test does not depend on where the EPS row stands.
  const auto eps_row = std::find_if(mini->rows.begin(), mini->rows.end(),
                                    [](const components::MiniTableRow& r) { return r.label == "EPS"; });
  ASSERT_NE(eps_row, mini->rows.end());
  std::vector<std::string> eps_texts;
  for (const auto& c : eps_row->cells) eps_texts.push_back(c.text);
  // Newest first, all with two places: 3 becomes 3.00 and 2.5 becomes 2.50. The tie at 2.125 is
  // written 2.12, not 2.13.
  EXPECT_EQ(eps_texts, (std::vector<std::string>{"$3.00", "$2.12", "$2.50"}));

  core::growth::MetricRow strip_row{"Revenue", {}};
  // The second change is -10.5 on 110, or -9.545 %, shown as -9.55%; its two places carry over to
  // the +10.00% before it. The first point has nothing to compare with and shows a dash.
  const char* strip_values[] = {"100", "110", "99.5"};
  for (int i = 0; i < 3; ++i) strip_row.series.push_back({ymd(2021 + i, 12, 31), dec(strip_values[i])});
  const std::optional<YoyStrip> strip = yoy_strip(strip_row, false, 0);
  ASSERT_TRUE(strip);
  std::vector<std::string> strip_texts;
  for (const YoyCell& c : strip->cells) strip_texts.push_back(c.value);
  EXPECT_EQ(strip_texts, (std::vector<std::string>{"\u2014", "+10.00%", "-9.55%"}));
}

// The export.

TEST(FinancialsExport, OldestFirstEmptyFieldsTrailingCommaAndTheFileName) {
  std::vector<FundamentalPeriod> list = annual(2021, {"100", nullptr, "300.50"});
  // The middle year has net income but no revenue and the last one the reverse, so each of the two
  // rows has a gap in a different place.
  list[0].net_income = dec("-5");
  list[1].net_income = dec("7");
  const FinancialsSnapshot snap = snap_of(list, Cadence::Annual, ValuationWindow::Max);
  const std::optional<csv_export::ExportFile> file = export_file(snap);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->default_name, "fundamentals-SNOW-annual.csv");
  // Columns run oldest first, the reverse of the table on the page. All seven metrics get a row
  // even if empty, a missing last value leaves the trailing comma, and amounts are written in
  // full, so 300.50 keeps its zero.
  EXPECT_EQ(file->text,
            "Metric,FY21,FY22,FY23\n"
            "Revenue,100,,300.50\n"
            "Gross Profit,,,\n"
            "EBITDA,,,\n"
            "Op Income,,,\n"
            "Net Income,-5,7,\n"
            "EPS,,,\n"
            "FCF,,,\n");

  // Two quarters cannot fill a four-quarter sum, yet both columns hold 100: the export writes the
  // single quarters and not the trailing totals of the chart.
  FinancialsSnapshot ttm = snap_of(quarters(2023, 2), Cadence::Ttm, ValuationWindow::Max);
  ttm.symbol = "BRK/B";
  ASSERT_TRUE(export_file(ttm));
  // The slash in the symbol would otherwise act as a path separator in the file name.
  EXPECT_EQ(export_file(ttm)->default_name, "fundamentals-BRK-B-ttm.csv");
  EXPECT_TRUE(export_file(ttm)->text.starts_with("Metric,Mar 23,Jun 23\nRevenue,100,100\n"))
      << "TTM writes the quarters as reported";

  // Each case starts again from the good snapshot, so exactly one thing is missing at a time. Here
  // the periods are all annual, and a quarterly export finds none to write.
  FinancialsSnapshot empty = snap;
  empty.frequency = Cadence::Quarterly;
  EXPECT_FALSE(export_file(empty)) << "no quarter";
  empty = snap;
  empty.symbol.clear();
  EXPECT_FALSE(export_file(empty)) << "no selection";
  empty = snap;
  empty.fundamentals = std::make_shared<const std::vector<FundamentalPeriod>>();
  EXPECT_FALSE(export_file(empty)) << "no fundamentals";

  // Slashes, backslashes and control characters each become a dash. A dot does so only at the
  // start, where it would make the file hidden on Unix-like systems; inside a name it stays.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"BRK/B", "BRK-B"}, {"A\\B", "A-B"}, {".HID", "-HID"}, {"A.B", "A.B"}, {"X\nY\x7f", "X-Y-"}})
    EXPECT_EQ(csv_export::file_name_part(in), out) << in;
}

// Gives each test an empty app state whose signals are created in the scope of the base fixture.
class FinancialsSignals : public testing::UiContextTest {
 protected:
  void SetUp() override {
    // Runs first because the scope used on the next line belongs to the base class.
    UiContextTest::SetUp();
    scope.run([&] { s = state::AppState::create_empty(); });
  }
  state::AppState s;
};

TEST_F(FinancialsSignals, SnapshotLooksUpTheUpperCasedSymbolAndTheExportReadsItNow) {
  // Checked before anything is set, so the state has no open security and the export returns
  // nothing.
  EXPECT_FALSE(export_csv(s)) << "no selection";
  // The data is stored under the upper-case symbol, while the open security below is named in
  // lower case; the snapshot must still find it.
  auto periods = std::make_shared<std::map<std::string, std::vector<FundamentalPeriod>>>();
  (*periods)["ACME"] = annual(2022, {"10", "12"});
  auto filings = std::make_shared<std::map<std::string, std::vector<data::repo::Filing>>>();
  data::repo::Filing f;
  f.symbol = "ACME";
  // Reaches the snapshot through the filings map and not through the periods, so its presence
  // there shows that both maps were read.
  f.cik = 42;
  (*filings)["ACME"] = {f};
  scope.run([&] {
    s.loaded.fundamentals_periods.set(periods);
    s.loaded.fundamentals_filings.set(filings);
    s.subject.open_security.set(state::RecentSecurity{"acme", "Acme", std::nullopt});
    // Far beyond the last valid code, as a stored setting might be; the snapshot must turn it into
    // a cadence it knows.
    s.layout.security_statement_freq.set(7);
    s.layout.security_price_range.set(0);
  });
  const FinancialsSnapshot snap = scope.run([&] { return snapshot(s); });
  EXPECT_EQ(snap.symbol, "ACME");
  EXPECT_EQ(snap.fundamentals->size(), 2u);
  EXPECT_EQ(snap.cik, 42u);
  EXPECT_EQ(snap.frequency, Cadence::Ttm) << "a code past the last reads as the last";
  EXPECT_EQ(snap.window, ValuationWindow::Y1);
  // No metrics were set in this test, so these are the defaults of an empty state.
  EXPECT_EQ(snap.metrics, (std::vector<std::string>{"revenue", "net_income", "eps_diluted"}));
  EXPECT_EQ(reporting_currency(snap), core::Currency::USD) << "no overview";
  // Changed after the snapshot was taken. The export must come out as annual, which shows that it
  // reads the signals when called and does not reuse the earlier trailing cadence.
  scope.run([&] { s.layout.security_statement_freq.set(0); });
  const std::optional<csv_export::ExportFile> file = export_csv(s);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->default_name, "fundamentals-ACME-annual.csv") << "a lower-case selection, upper-cased";
  EXPECT_TRUE(file->text.starts_with("Metric,FY22,FY23\nRevenue,10,12\n"));
}

}  // namespace
}  // namespace vek::app::security::financials
