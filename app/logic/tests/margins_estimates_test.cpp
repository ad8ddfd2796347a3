/*
 * Tests the calculations behind the margins and estimates parts of a security's page: series of
 * margins cut to a window, their chart, the ratio table, the trend rows, and the analysts'
 * figures. The helpers build periods with a revenue of 100 by default, so a margin reads straight
 * off the profit given. Those periods pass through margin_series or ratio_rows into structures of
 * finished text, tones and positions, which are compared without drawing anything. Missing figures
 * are as much a subject as present ones: they end as a gap, a dash or no value.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/key_stats.h"
#include "app/logic/pages/security/research/estimates.h"
#include "app/logic/pages/security/research/margin_row.h"
#include "app/logic/pages/security/research/margins.h"
#include "core/fundamentals/xbrl.h"
#include "data/edgar/company_facts.h"
#include "test_data_dir.h"

namespace vek::app::security::research {
namespace {

using core::Cadence;
using core::dec;
using core::Decimal;
using core::FundamentalPeriod;
using core::PeriodFreq;
using core::ValuationWindow;
using namespace std::chrono;

core::Date ymd(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }

// A null text is a missing figure, so the case tables below can write nullptr for it.
std::optional<Decimal> opt(const char* text) {
  if (!text) return std::nullopt;
  return dec(text);
}

// A period whose revenue is 100 (or the given text) and whose margins are given in percent.
FundamentalPeriod period(PeriodFreq freq, core::Date end, const char* gross, const char* operating,
                         const char* net, const char* revenue = "100") {
  // With a revenue of 100, a gross profit of "40" is a margin of 0.40. The accession set below is
  // the one the derivations must cite.
  FundamentalPeriod p;
  p.symbol = "TEST";
  p.freq = freq;
  p.period_end = end;
  p.revenue = opt(revenue);
  p.gross_profit = opt(gross);
  p.operating_income = opt(operating);
  p.net_income = opt(net);
  p.source = core::PeriodSource::Edgar;
  p.accession = "0000000000-24-000001";
  return p;
}

std::vector<FundamentalPeriod> annual_years(int first, int last) {
  std::vector<FundamentalPeriod> out;
  for (int y = first; y <= last; ++y)
    out.push_back(period(PeriodFreq::Annual, ymd(y, 12, 31), "40", "20", "10"));
  return out;
}

// Quarter ends from the given quarter on, every margin filled.
std::vector<FundamentalPeriod> quarters(int count, int year_from = 2022) {
  std::vector<FundamentalPeriod> out;
  const unsigned ends[] = {3, 6, 9, 12};
  const unsigned last_day[] = {31, 30, 30, 31};
  // i / 4 steps the year and i % 4 picks the quarter: six quarters from 2022 end on 30 June 2023.
  for (int i = 0; i < count; ++i)
    out.push_back(period(PeriodFreq::Quarterly, ymd(year_from + i / 4, ends[i % 4], last_day[i % 4]), "40",
                         "20", "10"));
  return out;
}

// In the order gross, operating, net, which the expected counts and the indexes into a set follow.
std::array<size_t, 3> counts(const MarginSet& set) {
  return {set[0].points.size(), set[1].points.size(), set[2].points.size()};
}

TEST(MarginSeries, SelectionCutOffAndTtm) {
  // Six quarters hold three runs of four, 0-3, 1-4 and 2-5, and the quarter at index 2 lies in all
  // of them: without its gross profit no gross margin remains, while the other two keep three
  // points.
  std::vector<FundamentalPeriod> ttm_gap = quarters(6);
  ttm_gap[2].gross_profit.reset();
  // The middle of three years has no revenue to divide by, so two points are left.
  std::vector<FundamentalPeriod> zero_revenue = annual_years(2021, 2023);
  zero_revenue[1].revenue = Decimal(0);
  std::vector<FundamentalPeriod> mixed = annual_years(2010, 2023);
  for (const FundamentalPeriod& q : quarters(8)) mixed.push_back(q);
  // 29 February 2024 less a year is 28 February 2023: that point stays, the day before goes.
  std::vector<FundamentalPeriod> clamp = {period(PeriodFreq::Quarterly, ymd(2023, 2, 27), "1", "1", "1"),
                                          period(PeriodFreq::Quarterly, ymd(2023, 2, 28), "1", "1", "1"),
                                          period(PeriodFreq::Quarterly, ymd(2024, 2, 29), "1", "1", "1")};
  struct Case {
    const char* name;
    std::vector<FundamentalPeriod> periods;
    ValuationWindow window;
    Cadence cadence;
    std::array<size_t, 3> expected;
  };
  // The window counts back from the last period and includes the day it reaches. Twelve quarters
  // end on 31 December 2024, so 1Y goes back to 31 December 2023 and keeps five; 3Y from the end
  // of 2023 keeps the years 2020 to 2023, four of the fourteen in mixed.
  const std::vector<Case> cases = {
      {"annual 1Y, December year ends",
       annual_years(2015, 2023),
       ValuationWindow::Y1,
       Cadence::Annual,
       {2, 2, 2}},
      {"quarterly 1Y keeps the quarter a year back",
       quarters(12),
       ValuationWindow::Y1,
       Cadence::Quarterly,
       {5, 5, 5}},
      {"ttm with the third quarter lacking gross profit",
       ttm_gap,
       ValuationWindow::Max,
       Cadence::Ttm,
       {0, 3, 3}},
      {"ttm below four quarters", quarters(3), ValuationWindow::Max, Cadence::Ttm, {0, 0, 0}},
      {"revenue 0 skips the period", zero_revenue, ValuationWindow::Max, Cadence::Annual, {2, 2, 2}},
      {"annual ignores quarters", mixed, ValuationWindow::Y3, Cadence::Annual, {4, 4, 4}},
      {"no quarterly periods", annual_years(2020, 2023), ValuationWindow::Max, Cadence::Quarterly, {0, 0, 0}},
      {"max keeps everything", mixed, ValuationWindow::Max, Cadence::Annual, {14, 14, 14}},
      {"day clamped to the month's end", clamp, ValuationWindow::Y1, Cadence::Quarterly, {2, 2, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(counts(margin_series(c.periods, c.window, c.cadence)), c.expected) << c.name;

  // The count of two alone would not show which of the February days was dropped.
  EXPECT_EQ(margin_series(clamp, ValuationWindow::Y1, Cadence::Quarterly)[0].points.front().date,
            ymd(2023, 2, 28));

  // The first trailing year ends with the fourth quarter: net income 4 × 10 over revenue 4 × 100
  // is 0.1.
  const MarginSet ttm = margin_series(ttm_gap, ValuationWindow::Max, Cadence::Ttm);
  EXPECT_EQ(ttm[2].points.front().date, ymd(2022, 12, 31));
  EXPECT_EQ(ttm[2].points.front().value, dec("0.1"));
  EXPECT_EQ(ttm[0].label, "Gross Margin");
  EXPECT_EQ(ttm[2].label, "Net Margin");
}

// The real filer's fiscal 2024 (ended 31 January 2024) against its reported figures: revenue
// 2,806,489,000, gross profit 1,907,931,000, operating loss 1,094,773,000, net loss 836,097,000.
TEST(MarginSeries, RealCompanyFactsMatchTheReportedFigures) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/sec/companyfacts-CIK0001640147.json");
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream body;
  body << in.rdbuf();
  auto facts = data::edgar::read_company_facts(body.str());
  ASSERT_TRUE(facts.ok());
  const std::vector<FundamentalPeriod> periods =
      core::xbrl::fundamental_periods("SNOW", data::edgar::index_company_facts(facts.value()));
  const MarginSet margins = margin_series(periods, ValuationWindow::Max, Cadence::Annual);
  // Finds the value of margin m at the fiscal year's end. A missing date gives nullopt, which
  // fails the comparison with a message rather than breaking the test.
  const auto at = [&](size_t m) -> std::optional<Decimal> {
    for (const core::growth::DatedValue& p : margins[m].points)
      if (p.date == ymd(2024, 1, 31)) return p.value;
    return std::nullopt;
  };
  const Decimal revenue = dec("2806489000");
  // Expected values are divided the same way, from the reported amounts, so they can be compared
  // exactly, with no tolerance; the losses stay negative.
  EXPECT_EQ(at(0), dec("1907931000").checked_div(revenue));
  EXPECT_EQ(at(1), dec("-1094773000").checked_div(revenue));
  EXPECT_EQ(at(2), dec("-836097000").checked_div(revenue));
  // Fiscal years end on 31 January: a year back from the last one keeps two of them.
  EXPECT_EQ(margin_series(periods, ValuationWindow::Y1, Cadence::Annual)[0].points.size(), 2u);
}

TEST(MarginOverlay, NeedsTwoPointsInSomeMarginAndKeepsEveryMargin) {
  std::vector<FundamentalPeriod> one = annual_years(2023, 2023);
  EXPECT_FALSE(overlay_chart(margin_series(one, ValuationWindow::Max, Cadence::Annual)));
  EXPECT_FALSE(overlay_chart(margin_series({}, ValuationWindow::Max, Cadence::Annual)));

  std::vector<FundamentalPeriod> two = annual_years(2022, 2023);
  // Gross and net still have two points, so the chart is drawn. The empty operating series keeps
  // its place: without it net would move to index 1 and take another colour.
  for (FundamentalPeriod& p : two) p.operating_income.reset();
  const std::optional<charts::ChartSpec> spec =
      overlay_chart(margin_series(two, ValuationWindow::Max, Cadence::Annual));
  ASSERT_TRUE(spec);
  ASSERT_EQ(spec->series.size(), 3u);
  EXPECT_TRUE(spec->series[1].points->empty());
  EXPECT_EQ(*spec->series[1].label, "Operating Margin");
  EXPECT_EQ(spec->series[2].color, theme::series_color(2));
  EXPECT_TRUE(spec->x_ticks_at_data);
  EXPECT_EQ(spec->value_kind, charts::ChartValueKind::signed_percent());
  // 31 December 2023 at 00:00 UTC; 40 % as 40.
  EXPECT_EQ(spec->series[0].points->back().x, 1703980800.0);
  EXPECT_EQ(spec->series[0].points->back().y, 40.0);
}

TEST(MarginRatios, TtmFromEachFieldsOwnQuarters) {
  std::vector<FundamentalPeriod> periods = annual_years(2012, 2023);
  // Indexes 10 and 11 are the years 2022 and 2023: free cash flow of 5 and 7 on 100 averages 0.06.
  periods[10].fcf = dec("5");
  periods[11].fcf = dec("7");
  std::vector<FundamentalPeriod> q = quarters(6);
  for (FundamentalPeriod& p : q) {
    p.total_equity = dec("200");
    p.fcf = dec("3");
  }
  // Equity is a balance, not a sum: the last quarter's 400 is the divisor, and the earlier 200s
  // must not appear.
  q[5].total_equity = dec("400");
  // Gross profit missing in one quarter: the last four that report it are 1, 3, 4 and 5 (0-based).
  q[2].gross_profit.reset();
  // A different amount at index 1 shows that this quarter is used in place of the missing one: the
  // sum is 180 rather than 160.
  q[1].gross_profit = dec("60");
  periods.insert(periods.end(), q.begin(), q.end());

  // The overview gives no return on equity, so the first row has to be computed; its return on
  // assets is taken as stated.
  core::CompanyOverview overview;
  overview.return_on_assets = dec("0.081");
  // The rows come in a fixed order: ROE, ROA, FCF margin, gross margin.
  const std::array<RatioRow, 4> rows = ratio_rows(periods, &overview, ValuationWindow::Max);
  EXPECT_EQ(rows[0].label, "ROE");
  EXPECT_EQ(*rows[0].now.value, dec("0.1"));  // 40 / 400
  ASSERT_TRUE(rows[0].now.derivation);
  EXPECT_EQ(rows[0].now.derivation->formula, "Net income (TTM) / Total equity = +10%");
  ASSERT_EQ(rows[0].now.derivation->inputs.size(), 2u);
  EXPECT_EQ(rows[0].now.derivation->inputs[1].value, "400");
  EXPECT_EQ(rows[0].now.derivation->inputs[1].as_of, "2023-06-30");
  EXPECT_EQ(rows[0].now.derivation->inputs[1].source, "EDGAR 0000000000-24-000001");
  EXPECT_EQ(*rows[1].now.value, dec("0.081"));
  EXPECT_TRUE(rows[1].snapshot);
  EXPECT_EQ(*rows[2].now.value, dec("0.03"));  // 12 / 400
  EXPECT_EQ(*rows[3].now.value, dec("0.45"));  // (60 + 40 × 3) / 400
  // A margin has one name, the trend row's, and here the period it is over.
  EXPECT_EQ(rows[3].label, std::string(core::MetricDef::by_key("gross_margin")->label) + " (TTM)");
  EXPECT_EQ(rows[3].label, "Gross Margin (TTM)");
  EXPECT_EQ(rows[2].label, "FCF Margin (TTM)");
  // Averages over the annual years: twelve of them in All-time; FCF over its two.
  ASSERT_TRUE(rows[3].average_derivation);
  EXPECT_EQ(rows[3].average_derivation->formula, "mean of 12 annual values in All-time");
  EXPECT_EQ(*rows[3].average, dec("0.4"));
  EXPECT_EQ(*rows[2].average, dec("0.06"));
  EXPECT_FALSE(rows[0].average);  // no annual equity

  const components::MiniTable table = ratio_table(rows, ValuationWindow::Max, std::nullopt);
  EXPECT_EQ(table.label_header, "Ratio");
  EXPECT_EQ(table.columns, (std::vector<std::string>{"Now", "All-time avg"}));
  EXPECT_EQ(table.label_width, 110);
  EXPECT_EQ(table.rows[1].cells[1].text, "snapshot") << "ROA is today's figure alone: nothing to average";
  EXPECT_FALSE(table.rows[1].cells[1].derivation);
  EXPECT_EQ(table.rows[1].cells[0].text, "+8.1%");
  EXPECT_EQ(table.rows[0].cells[1].text, "—");
  EXPECT_EQ(table.rows[0].cells[1].tone, components::CellTone::Muted);
  EXPECT_TRUE(table.rows[0].cells[0].derivation);
  EXPECT_EQ(ratio_table(rows, ValuationWindow::Y5, std::nullopt).columns[1], "5Y avg");
}

// The trend rows' latest margin is the last period's at the card's cadence while the table
// beside it reads trailing twelve months: a caption over the rows names their period and span.
TEST(MarginTrend, TheCaptionNamesThePeriodAndTheSpan) {
  using core::Cadence;
  // Annual cadence comes twice: a fixed window names its span, and Max, which has none, speaks of
  // the first period.
  const std::tuple<Cadence, ValuationWindow::Kind, const char*> cases[] = {
      {Cadence::Quarterly, ValuationWindow::Y3, "Latest quarter \u00b7 change over 3Y"},
      {Cadence::Annual, ValuationWindow::Y5, "Latest fiscal year \u00b7 change over 5Y"},
      {Cadence::Ttm, ValuationWindow::Y1, "Trailing 12 months \u00b7 change over 1Y"},
      {Cadence::Annual, ValuationWindow::Max, "Latest fiscal year \u00b7 change since the first"},
  };
  for (const auto& [cadence, window, want] : cases) EXPECT_EQ(trend_caption(cadence, window), want);
}

// A company has one ROE: the row reads the overview's figure, as the key statistics beside
// it do, where the overview states one, and the statements' trailing year only where it
// states none; the average stays the statements' own history.
TEST(MarginRatios, TheRoeIsTheKeyStatisticsFigureWhereTheOverviewStatesOne) {
  std::vector<FundamentalPeriod> periods = annual_years(2019, 2023);
  // Annual equity is given here as well, so the row has an average to compare: 10 / 400 for each
  // year.
  for (FundamentalPeriod& p : periods) p.total_equity = dec("400");
  std::vector<FundamentalPeriod> q = quarters(6);
  for (FundamentalPeriod& p : q) p.total_equity = dec("400");
  periods.insert(periods.end(), q.begin(), q.end());
  core::CompanyOverview overview;
  overview.return_on_equity = dec("0.432");
  overview.return_on_assets = dec("0.081");

  // The same periods with and without an overview: only the source of today's figure may change.
  const RatioRow stated = ratio_rows(periods, &overview, ValuationWindow::Y3)[0];
  const RatioRow computed = ratio_rows(periods, nullptr, ValuationWindow::Y3)[0];
  EXPECT_EQ(stated.label, "ROE");
  EXPECT_EQ(stated.now.value, dec("0.432"));
  EXPECT_FALSE(stated.now.derivation) << "the overview's figure, as stated";
  EXPECT_EQ(computed.now.value, dec("0.1"));  // 40 / 400
  ASSERT_TRUE(computed.now.derivation);
  EXPECT_EQ(stated.average, computed.average);
  ASSERT_TRUE(stated.average);

  const components::MiniTable table =
      ratio_table(ratio_rows(periods, &overview, ValuationWindow::Y3), ValuationWindow::Y3, std::nullopt);
  // Looks the statistic up by the table's own label, so the two places must also agree on the
  // name; otherwise the text stays empty and the check fails.
  std::string key_stat;
  for (const security::StatSection& section : security::key_stat_sections(overview, nullptr))
    for (const auto& [name, text] : section.rows)
      if (name == table.rows[0].label) key_stat = text;
  // The same 0.432 at two places in the key statistics and at one in the table, whose values need
  // no more.
  EXPECT_EQ(key_stat, "+43.20%");
  EXPECT_EQ(table.rows[0].cells[0].text, "+43.2%");
}

// Both columns at one precision, the most any shown value needs, so a ratio and its
// average line up digit for digit.
TEST(MarginRatios, TheTableWritesOnePrecision) {
  std::array<RatioRow, 4> rows;
  // One entry per row, null for a missing figure. 0.0815 is 8.15 %, which alone asks for two
  // places.
  const char* now[] = {"0.2", "0.0815", "0.03", nullptr};
  const char* average[] = {"0.25", nullptr, "0.1", "0.4"};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].label = "row " + std::to_string(i);
    rows[i].now.value = opt(now[i]);
    rows[i].average = opt(average[i]);
  }
  // A snapshot's own average is never shown, so it sets no places.
  rows[1].snapshot = true;
  // 12.345 % would force three places on both columns if it counted.
  rows[1].average = dec("0.12345");
  const components::MiniTable table = ratio_table(rows, ValuationWindow::Y5, std::nullopt);
  std::vector<std::string> now_texts, average_texts;
  for (const components::MiniTableRow& r : table.rows) {
    now_texts.push_back(r.cells[0].text);
    average_texts.push_back(r.cells[1].text);
  }
  EXPECT_EQ(now_texts, (std::vector<std::string>{"+20.00%", "+8.15%", "+3.00%", "—"}));
  EXPECT_EQ(average_texts, (std::vector<std::string>{"+25.00%", "snapshot", "+10.00%", "+40.00%"}));

  // The places come from either column: two in the averages give the Now column two.
  rows[1].now.value = dec("0.214");
  rows[0].average = dec("0.2512");
  now_texts.clear();
  average_texts.clear();
  // Naming the rows member of the returned table keeps that temporary alive for the whole loop.
  for (const components::MiniTableRow& r : ratio_table(rows, ValuationWindow::Y3, std::nullopt).rows) {
    now_texts.push_back(r.cells[0].text);
    average_texts.push_back(r.cells[1].text);
  }
  EXPECT_EQ(now_texts, (std::vector<std::string>{"+20.00%", "+21.40%", "+3.00%", "—"}));
  EXPECT_EQ(average_texts, (std::vector<std::string>{"+25.12%", "snapshot", "+10.00%", "+40.00%"}));
}

TEST(MarginRatios, NoQuarterlyPeriodsOrNoOverview) {
  const std::vector<FundamentalPeriod> periods = annual_years(2019, 2023);
  // Trailing figures need quarters, which annual periods do not replace, and ROA needs an
  // overview; so the Now column is empty while the gross margin keeps its average.
  const std::array<RatioRow, 4> rows = ratio_rows(periods, nullptr, ValuationWindow::Y3);
  const components::MiniTable table = ratio_table(rows, ValuationWindow::Y3, std::nullopt);
  for (const components::MiniTableRow& row : table.rows) {
    EXPECT_EQ(row.cells[0].text, "—") << row.label;
    EXPECT_FALSE(row.cells[0].derivation) << row.label;
  }
  // 3Y from 2023-12-31 keeps 2020 to 2023.
  EXPECT_EQ(rows[3].average_derivation->formula, "mean of 4 annual values in 3Y");
  EXPECT_EQ(table.rows[3].cells[1].text, "+40%");
}

TEST(MarginHistoryRow, TextsTonesAndTooltip) {
  const core::theme::Color opaque{10, 20, 30, 255};
  // values holds one margin a year, the oldest first; change is in percentage points, and its text
  // is rounded to one place.
  struct Case {
    std::vector<const char*> values;
    const char* value_text;
    const char* change_text;
    std::optional<double> change;
    const char* tooltip;
  };
  // From 0.4123 to 0.385 the change is 38.5 - 41.23 = -2.73 points, written "-2.7 pts". With no
  // values the value and change texts are empty, and with one value there is still no change.
  const std::vector<Case> cases = {
      {{}, "", "", std::nullopt, "Gross Margin: no data in the selected range"},
      {{"0.25"}, "25.0%", "", std::nullopt, "Gross Margin: 25.0%, one period in the selected range"},
      {{"0.3", "0.3"},
       "30.0%",
       "0.0 pts",
       0.0,
       "Gross Margin: 30.0% → 30.0% (0.0 pts) over the selected range"},
      // A change that rounds to zero reads zero, unsigned, either way; so does a margin.
      {{"0.3", "0.2996"},
       "30.0%",
       "0.0 pts",
       -0.04,
       "Gross Margin: 30.0% → 30.0% (0.0 pts) over the selected range"},
      {{"0.0002", "-0.0002"},
       "0.0%",
       "0.0 pts",
       -0.04,
       "Gross Margin: 0.0% → 0.0% (0.0 pts) over the selected range"},
      {{"0.4123", "0.385"},
       "38.5%",
       "-2.7 pts",
       -2.73,
       "Gross Margin: 41.2% → 38.5% (-2.7 pts) over the selected range"},
      {{"-0.12", "-0.051"},
       "-5.1%",
       "+6.9 pts",
       6.9,
       "Gross Margin: -12.0% → -5.1% (+6.9 pts) over the selected range"},
  };
  for (const Case& c : cases) {
    core::growth::Series points;
    for (size_t i = 0; i < c.values.size(); ++i)
      points.push_back({ymd(2020 + static_cast<int>(i), 12, 31), dec(c.values[i])});
    const MarginRow row = margin_row("Gross Margin", points, opaque);
    EXPECT_EQ(row.value_text, c.value_text) << c.tooltip;
    EXPECT_EQ(row.change_text, c.change_text) << c.tooltip;
    ASSERT_EQ(row.change.has_value(), c.change.has_value()) << c.tooltip;
    if (c.change) {
      EXPECT_NEAR(*row.change, *c.change, 1e-9) << c.tooltip;
      // The sign is read from the text: -0.04 is written "0.0 pts" and so counts as 0, not -1.
      EXPECT_EQ(row.change_sign, c.change_text[0] == '+'   ? 1
                                 : c.change_text[0] == '-' ? -1
                                                           : 0)
          << "the tone goes by the change as written: " << c.change_text;
    }
    EXPECT_EQ(row.tooltip, c.tooltip);
    EXPECT_EQ(row.sparkline.points->size(), c.values.size());
  }
  const MarginRow row = margin_row("Net Margin", {}, opaque);
  EXPECT_EQ(row.sparkline.line, opaque);
  // The line keeps its full colour, while the fill under it fades from an alpha of 66 to one of 5.
  EXPECT_EQ(row.sparkline.fill_top.a, 66);
  EXPECT_EQ(row.sparkline.fill_bottom.a, 5);
  // Alpha rounds to the nearest whole number: 128 × 0.26 = 33.28 gives 33, and 128 × 0.02 = 2.56
  // gives 3, where cutting off would give 2.
  EXPECT_EQ(scaled_alpha({0, 0, 0, 128}, 0.26f).a, 33);
  EXPECT_EQ(scaled_alpha({0, 0, 0, 128}, 0.02f).a, 3);
}

TEST(AnalystEstimates, CaptionsAndPeriodLabels) {
  struct Case {
    std::optional<Decimal> price;
    std::optional<uint32_t> analysts;
    const char* expected;
  };
  // A missing part is left out together with its separator. An analyst count of 0 is a figure and
  // is shown; a missing count is not. Only 1 takes the singular.
  const std::vector<Case> cases = {
      {std::nullopt, 1, "1 analyst covering"},
      {std::nullopt, 0, "0 analysts covering"},
      {dec("187.2"), 31, "$187.20 current · 31 analysts covering"},
      {dec("187.2"), std::nullopt, "$187.20 current"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(price_target_caption(c.price, c.analysts, core::Currency::USD), c.expected);
  // A code with no label of its own, such as "-1q", is returned unchanged.
  const std::vector<std::pair<const char*, const char*>> labels = {
      {"0q", "Current Qtr"}, {"+1q", "Next Qtr"}, {"0y", "Current Yr"}, {"+1y", "Next Yr"}, {"-1q", "-1q"}};
  for (const auto& [code, label] : labels) EXPECT_EQ(period_label(code), label);
}

core::EstimateRow estimate(const char* period, std::optional<Decimal> growth) {
  core::EstimateRow r;
  r.period = period;
  r.growth = growth;
  return r;
}

TEST(AnalystEstimates, EachForwardColumnWritesOnePrecision) {
  const auto row = [](const char* period, const char* eps, const char* low, const char* high,
                      const char* growth) {
    core::EstimateRow r = estimate(period, opt(growth));
    r.eps_avg = opt(eps);
    r.eps_low = opt(low);
    r.eps_high = opt(high);
    return r;
  };
  // The estimates are a euro company's: every amount per share names the euro.
  const components::MiniTable table =
      forward_table({row("0q", "2.5", "1.5", "2.25", "0.1"), row("+1q", "2.125", "2", "3", "0.0525"),
                     row("0y", "3", "9.5", nullptr, nullptr)},
                    core::Currency::EUR);
  // Gathers the cells by column, since precision is settled by column: average EPS, low / high,
  // revenue, growth. Revenue is not set here, so that column goes unchecked.
  std::vector<std::vector<std::string>> columns(4);
  for (const components::MiniTableRow& r : table.rows)
    for (size_t c = 0; c < columns.size(); ++c) columns[c].push_back(r.cells[c].text);
  // 2.125 becomes 2.12: a tie goes to the even digit.
  EXPECT_EQ(columns[0], (std::vector<std::string>{"€2.50", "€2.12", "€3.00"}));
  // The last row has a low of 9.5 but no high, and half a range is shown as a dash.
  EXPECT_EQ(columns[1], (std::vector<std::string>{"€1.50 / €2.25", "€2.00 / €3.00", "—"}));
  EXPECT_EQ(columns[3], (std::vector<std::string>{"+10.00%", "+5.25%", "—"}));
}

TEST(AnalystEstimates, ForwardTableAndValuationTiles) {
  core::EstimateRow full = estimate("0q", dec("-0.035"));
  full.eps_avg = dec("2.345");
  full.eps_low = dec("2.1");
  full.eps_high = dec("2.60");
  full.revenue_avg = dec("94500000000");
  core::EstimateRow sparse = estimate("+1q", dec("0"));
  sparse.eps_avg = dec("1.50");
  sparse.eps_low = dec("1.2");
  const components::MiniTable table =
      forward_table({full, sparse, estimate("-1q", std::nullopt)}, core::Currency::USD);
  EXPECT_EQ(table.label_header, "Period");
  EXPECT_EQ(table.label_width, 72);
  ASSERT_EQ(table.rows.size(), 3u);
  const auto texts = [&](size_t r) {
    std::vector<std::string> out;
    for (const auto& c : table.rows[r].cells) out.push_back(c.text);
    return out;
  };
  EXPECT_EQ(texts(0), (std::vector<std::string>{"$2.34", "$2.10 / $2.60", "$94.50B", "-3.5%"}));
  EXPECT_EQ(table.rows[0].cells[3].tone, components::CellTone::Negative);
  // An amount per share reads two places: "$1.50" under "$2.34".
  EXPECT_EQ(texts(1), (std::vector<std::string>{"$1.50", "—", "—", "0.0%"}));
  // Zero growth has neither the positive nor the negative tone; the muted one is for missing
  // values.
  EXPECT_EQ(table.rows[1].cells[3].tone, components::CellTone::Secondary);
  EXPECT_EQ(table.rows[1].cells[2].tone, components::CellTone::Muted);
  EXPECT_EQ(table.rows[2].label, "-1q");

  struct Case {
    const char* name;
    std::optional<Decimal> forward_pe;
    std::vector<core::EstimateRow> trend;
    const char* pe;
    const char* peg;
  };
  // PEG divides the forward P/E by the growth of "+1y" in percent: 25 / 12.5 = 2.00, where "0y"
  // would have given 0.50. Growth of zero or less gives none, and the first "+1y" entry decides
  // even when its growth is missing.
  const std::vector<Case> cases = {
      {"PEG 2", dec("25"), {estimate("0y", dec("0.5")), estimate("+1y", dec("0.125"))}, "25.0\u00d7", "2.00"},
      {"zero growth", dec("25"), {estimate("+1y", dec("0"))}, "25.0\u00d7", "—"},
      {"negative growth", dec("25"), {estimate("+1y", dec("-0.1"))}, "25.0\u00d7", "—"},
      {"a later +1y is ignored",
       dec("25"),
       {estimate("+1y", std::nullopt), estimate("+1y", dec("0.1"))},
       "25.0\u00d7",
       "—"},
      {"no forward P/E", std::nullopt, {estimate("+1y", dec("0.1"))}, "—", "—"},
      {"a negative P/E is not meaningful", dec("-12.345"), {}, "n/m", "—"},
  };
  for (const Case& c : cases) {
    core::CompanyOverview o;
    o.forward_pe = c.forward_pe;
    o.estimates = core::AnalystEstimates{};
    o.estimates->trend = c.trend;
    const std::vector<Tile> tiles = valuation_tiles(o);
    ASSERT_EQ(tiles.size(), 2u) << c.name;
    EXPECT_EQ(tiles[0], Tile("Fwd P/E", c.pe)) << c.name;
    EXPECT_EQ(tiles[1], Tile("PEG", c.peg)) << c.name;
  }
  core::CompanyOverview dated;
  // Earnings without a date add no tile; the date adds one at the end.
  dated.earnings = core::EarningsSummary{};
  EXPECT_EQ(valuation_tiles(dated).size(), 2u);
  dated.earnings->next_earnings_date = ymd(2026, 3, 5);
  EXPECT_EQ(valuation_tiles(dated).back(), Tile("Next earnings", "Mar 5, 2026"));
}

TEST(AnalystEstimates, PriceTargetMarkers) {
  struct Case {
    const char* low;
    const char* mean;
    const char* high;
    const char* price;
    bool has_range;
    // tick is the mean's place and dot the price's, in percent of the way from low to high.
    std::optional<double> tick;
    std::optional<double> dot;
  };
  // No range comes of a low equal to the high, above it, or without one; "150" and "150.00" count
  // as equal. With a range, 175 between 100 and 200 stands at 75, and what lies outside stops at
  // the ends: 250 at 100, 80 at 0.
  const std::vector<Case> cases = {
      {"150", "150", "150", "150", false, {}, {}},     {"150", nullptr, "150.00", nullptr, false, {}, {}},
      {"200", "170", "150", "160", false, {}, {}},     {"100", "150", nullptr, "120", false, {}, {}},
      {"100", "150", "200", "175", true, 50.0, 75.0},  {"100", "150", "200", "250", true, 50.0, 100.0},
      {"100", "150", "200", "80", true, 50.0, 0.0},    {"100", nullptr, "200", "150", true, {}, 50.0},
      {"100", "230", "200", nullptr, true, 100.0, {}},
  };
  for (const Case& c : cases) {
    const std::optional<PriceTarget> t =
        price_target(opt(c.low), opt(c.mean), opt(c.high), opt(c.price), core::Currency::USD);
    ASSERT_EQ(t.has_value(), c.has_range) << c.low << " " << (c.high ? c.high : "-");
    if (!t) continue;
    EXPECT_EQ(t->tick, c.tick);
    EXPECT_EQ(t->dot, c.dot);
    EXPECT_EQ(t->low, "$100.00");
    EXPECT_EQ(t->high, "$200.00");
    EXPECT_EQ(t->mean.has_value(), c.mean != nullptr);
  }
  // Only the tick is held at the end; the label still gives the true mean.
  EXPECT_EQ(*price_target(dec("100"), dec("230"), dec("200"), {}, core::Currency::USD)->mean, "$230.00");
}

// The mean's label reads under its tick: a 600 px row, end labels 60 px, the label 70 px.
TEST(AnalystEstimates, TheMeansLabelSitsUnderItsTickInsideTheRow) {
  struct Case {
    const char* what;
    double tick;
    double row;
    double expected;
  };
  // Left edge of the label: 25 % of 600 is 150, less half the label's 70. Near an end it stops 6
  // px from that end's label, so 60 + 6 = 66. In a 200 px row the 80 px between the ends cannot
  // hold 70 and two gaps, so the 10 px left over are split and it starts at 65.
  const Case cases[] = {
      {"under a tick left of the middle", 25, 600, 150 - 35},
      {"under a tick right of the middle", 80, 600, 480 - 35},
      {"near the low: kept clear of its label", 2, 600, 66},
      {"at the high: kept clear of its label", 100, 600, 600 - 60 - 6 - 70},
      {"no room between the ends: centred between them", 50, 200, 60 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(mean_label_left(c.tick, c.row, 70, 60, 60), c.expected);
  }
}

TEST(AnalystEstimates, RecommendationPositionAndKey) {
  struct Case {
    const char* mean;
    const char* key;
    std::optional<std::string> consensus;
    std::optional<std::string> caption;
    std::optional<double> dot;
  };
  // The dot maps the scale from 1 to 5 onto 0 to 100: (2.4 - 1) / 4 is 35 %. Means beyond the
  // scale stop at its ends, though the text still gives them as they are. The dot uses the
  // unrounded mean, 33.625 for 2.345, while the text takes ties to the even digit: 2.34, but 2.36
  // for 2.355.
  const std::vector<Case> cases = {
      {"2.4", "buy", "2.40", "Yahoo: Buy", 35.0},
      {"1", "strong_buy", "1.00", "Yahoo: Strong Buy", 0.0},
      {"5", "sell", "5.00", "Yahoo: Sell", 100.0},
      {"0.5", nullptr, "0.50", std::nullopt, 0.0},
      {"6", "", "6.00", std::nullopt, 100.0},
      {"2.345", "_", "2.34", "Yahoo: ", 33.625},
      {"2.355", nullptr, "2.36", std::nullopt, 33.875},
      {nullptr, "hold", std::nullopt, "Yahoo: Hold", std::nullopt},
  };
  for (const Case& c : cases) {
    core::AnalystEstimates e;
    e.recommendation_mean = opt(c.mean);
    // Left unset for a null key, which like an empty one gives no caption; "_" is not empty and
    // gives a caption with no name in it.
    if (c.key) e.recommendation_key = c.key;
    const Recommendation r = recommendation(e);
    EXPECT_EQ(r.consensus, c.consensus) << (c.mean ? c.mean : "-");
    EXPECT_EQ(r.caption, c.caption) << (c.mean ? c.mean : "-");
    ASSERT_EQ(r.dot.has_value(), c.dot.has_value());
    if (c.dot) {
      EXPECT_NEAR(*r.dot, *c.dot, 1e-9) << c.mean;
    }
  }
  // Runs of underscores make one space, and none is left at either end. Just the first letter of a
  // word is raised, accented ones included, and the rest stay as they are, so "mIxed" becomes
  // "MIxed".
  const std::vector<std::pair<const char*, const char*>> keys = {{"strong_buy", "Strong Buy"},
                                                                 {"underperform", "Underperform"},
                                                                 {"__strong__buy_", "Strong Buy"},
                                                                 {"", ""},
                                                                 {"_", ""},
                                                                 {"éclat_mIxed", "Éclat MIxed"}};
  for (const auto& [key, label] : keys) EXPECT_EQ(recommendation_key_label(key), label) << key;
}

}  // namespace
}  // namespace vek::app::security::research
