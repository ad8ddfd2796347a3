#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/logic/kit/charts/axis.h"
#include "app/logic/kit/charts/crosshair.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"

namespace vek::app::charts {
namespace {

using testing::fake_measure;
using testing::has_text;
using testing::kBlue;
using testing::kRed;
using testing::ops_of;
using testing::test_look;
using testing::texts_of;

constexpr double kDay = 86400;

// Ten days across 400 px from 2023-11-14, values 0 to 100 over 200 px.
ChartScale scale() { return {0, 0, 400, 200, 1699920000, 1699920000 + 10 * kDay, 0, 100, false}; }

HoverSeries series(std::string label, std::vector<double> days, Color colour) {
  HoverSeries s{std::move(label), {}, colour};
  for (double d : days) s.points.push_back({1699920000 + d * kDay, 10 * d});
  return s;
}

double px(double day) { return day * 40; }

TEST(ChartHover, NearestIndexPrefersTheEarlierOfTwo) {
  const std::vector<double> xs{0, 10, 20};
  auto id = [](double v) { return v; };
  EXPECT_EQ(nearest_index(xs, 5, id), 0u);
  EXPECT_EQ(nearest_index(xs, 5.01, id), 1u);
  EXPECT_EQ(nearest_index(xs, -3, id), 0u);
  EXPECT_EQ(nearest_index(xs, 99, id), 2u);
  EXPECT_EQ(nearest_index(std::vector<double>{}, 1, id), std::nullopt);
}

TEST(ChartHover, TheEarlierSeriesDecidesTheSnapTime) {
  HoverChart chart;
  chart.kind = ChartValueKind::plain();
  chart.series = {series("A", {2, 4}, kRed), series("B", {0, 4, 8}, kBlue), series("Gone", {0, 1}, kRed)};
  Scene scene;
  // Day 3 lies as near to day 2 as to day 4: A takes day 2. B has no day 2: it shows no
  // value of another day under day 2's date, and the series that ended before has none.
  paint_hover_box(scene, scale(), chart, false, false, {px(3), 100}, test_look(), fake_measure());
  EXPECT_EQ(texts_of(scene), (std::vector<std::string>{"Nov 16, 2023", "A", "20.00"}));
  EXPECT_EQ(ops_of<Dot>(scene).size(), 1u);
  EXPECT_EQ(ops_of<Dot>(scene)[0].center, (Point{px(2), 160}));
  // At day 4 both read their own day-4 values.
  Scene both;
  paint_hover_box(both, scale(), chart, false, false, {px(4.2), 100}, test_look(), fake_measure());
  EXPECT_EQ(texts_of(both), (std::vector<std::string>{"Nov 18, 2023", "A", "40.00", "B", "40.00"}));
}

// A sub-pane's tooltip writes its rows as its label row does: one precision by the largest,
// never money, so MACD 0.5285 reads "0.5285" and not "$0.53".
TEST(ChartHover, LegendFiguresShareThePrecisionOfTheLargest) {
  HoverChart chart;
  chart.kind = ChartValueKind::money(core::Currency::USD);
  chart.legend_figures = true;
  HoverSeries macd{"MACD", {{1699920000 + 2 * kDay, 0.5285}}, kRed};
  HoverSeries signal{"signal", {{1699920000 + 2 * kDay, -0.00001}}, kBlue};
  chart.series = {macd, signal};
  Scene scene;
  paint_hover_box(scene, scale(), chart, false, false, {px(2), 100}, test_look(), fake_measure());
  EXPECT_EQ(texts_of(scene),
            (std::vector<std::string>{"Nov 16, 2023", "MACD", "0.5285", "signal", "0.0000"}));
  chart.series[0].points[0].value = 1.75;
  Scene larger;
  paint_hover_box(larger, scale(), chart, false, false, {px(2), 100}, test_look(), fake_measure());
  EXPECT_EQ(texts_of(larger), (std::vector<std::string>{"Nov 16, 2023", "MACD", "1.75", "signal", "0.00"}));
}

TEST(ChartHover, BarModeShowsThePricesFirstAndSkipsThePriceSeries) {
  HoverChart chart;
  chart.kind = ChartValueKind::plain();
  chart.line_style = false;
  for (int d = 0; d <= 10; ++d) {
    chart.bars.push_back(
        {1699920000 + d * static_cast<int64_t>(kDay), 10.0 + d, 12.0 + d, 9.0 + d, 11.0 + d, 0});
  }
  chart.series = {series("Price", {0, 5, 10}, kRed), series("Other", {0, 5, 10}, kBlue)};
  Scene scene;
  paint_hover_box(scene, scale(), chart, false, false, {px(5.2), 50}, test_look(), fake_measure());
  EXPECT_EQ(texts_of(scene), (std::vector<std::string>{"Nov 19, 2023", "Open: 15.00", "High: 17.00",
                                                       "Low: 14.00", "Close: 16.00", "Other", "50.00"}));
  EXPECT_EQ(ops_of<Dot>(scene).size(), 2u);  // the bar's close and Other
}

TEST(ChartHover, WithoutPointsOnlyTheCrosshairAndBadges) {
  HoverChart chart;
  chart.kind = ChartValueKind::plain();
  Scene scene;
  paint_hover_box(scene, scale(), chart, true, false, {px(5), 150}, test_look(), fake_measure());
  EXPECT_EQ(texts_of(scene), (std::vector<std::string>{"25.00", "Nov 19"}));
  const auto lines = ops_of<StrokeLine>(scene);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].from.y, 150);
  EXPECT_EQ(lines[0].color.a, test_look().theme.crosshair_alpha);
  // Off the plot, below it over the date axis or above it, no level is read: only the date.
  for (const double y : {250.0, -40.0}) {
    Scene off;
    paint_hover_box(off, scale(), chart, true, false, {px(5), y}, test_look(), fake_measure());
    EXPECT_EQ(texts_of(off), (std::vector<std::string>{"Nov 19"})) << y;
    EXPECT_TRUE(ops_of<StrokeLine>(off).empty()) << y;
  }
  // The value badge is centred on the line and kept within right + 2 … right + 59.
  const auto texts = ops_of<DrawText>(scene);
  EXPECT_EQ(texts[0].top_left.x, 406 + 6);
  // The date badge hangs below the plot, centred on the pointer.
  const double w = 6 * 5.5 + 12;
  EXPECT_EQ(texts[1].top_left, (Point{px(5) - w / 2 + 6, 204 + 3}));
}

// With points days apart the date badge names the snapped point's day and stands under it,
// not under the pointer, where the axis reads another day.
TEST(ChartHover, TheDateBadgeStandsUnderTheSnappedPoint) {
  HoverChart chart;
  chart.kind = ChartValueKind::plain();
  chart.series = {series("A", {2, 8}, kRed)};
  Scene scene;
  paint_hover_box(scene, scale(), chart, true, true, {px(4.5), 150}, test_look(), fake_measure());
  const auto texts = ops_of<DrawText>(scene);
  const auto badge =
      std::find_if(texts.begin(), texts.end(), [](const DrawText& t) { return t.text == "Nov 16, 2023"; });
  ASSERT_NE(badge, texts.end());
  const double w = 12 * 5.5 + 12;
  EXPECT_EQ(badge->top_left, (Point{px(2) - w / 2 + 6, 204 + 3}));
}

TEST(ChartHover, AxisBadgeStaysWithinItsBounds) {
  Scene scene;
  paint_axis_badge(scene, "Nov 19", true, 1, 100, 2, 459, test_look(), fake_measure());
  EXPECT_EQ(ops_of<FillRoundedRect>(scene)[0].rect.x0, 2);
  Scene right;
  paint_axis_badge(right, "Nov 19", true, 458, 100, 2, 459, test_look(), fake_measure());
  EXPECT_EQ(ops_of<FillRoundedRect>(right)[0].rect.x1, 459);
}

TEST(ChartAxis, TicksRememberTheirStep) {
  TickSet set;
  ChartScale s = scale();
  EXPECT_EQ(value_axis_ticks(s, set), (std::vector<double>{0, 50, 100}));  // 200 px: three intervals
  EXPECT_EQ(set.step, 50);
  s.y_max = 110;
  EXPECT_EQ(value_axis_ticks(s, set), (std::vector<double>{0, 50, 100}));
  s.log = true;
  s.y_min = 1;
  s.y_max = 1000;
  EXPECT_EQ(value_axis_ticks(s, set).size(), 10u);
  EXPECT_FALSE(set.step);
  const std::vector<double> dates{1, 2, 3};
  EXPECT_EQ(time_axis_ticks(scale(), true, dates), std::vector<double>{});
  EXPECT_EQ(time_axis_ticks(scale(), false, dates).size(), 4u);  // every 200,000 s
}

TEST(ChartAxis, LabelsFadeWithTheirTicks) {
  TickSet set;
  set.entries = {{0, 1, 1}, {50, 0.5, 0}};
  Scene scene;
  paint_value_axis(scene, scale(), set, ChartValueKind::plain(), true, test_look(), fake_measure());
  const auto lines = ops_of<StrokeLine>(scene);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].from.y, 100);
  EXPECT_EQ(lines[1].width, 0.5);
  const auto labels = ops_of<DrawText>(scene);
  EXPECT_EQ(labels[1].text, "50");  // one precision for the axis: 0 and 50
  EXPECT_EQ(labels[1].top_left, (Point{406, 100 - 12.5 / 2}));
  EXPECT_EQ(labels[1].color.a, scale_alpha(labels[0].color, 0.5f).a);
  Scene no_grid;
  paint_value_axis(no_grid, scale(), set, ChartValueKind::plain(), false, test_look(), fake_measure());
  EXPECT_TRUE(ops_of<StrokeLine>(no_grid).empty());

  TickSet times;
  times.entries = {{1699920000 + 5 * kDay, 1, 1}};
  Scene time_scene;
  paint_time_axis(time_scene, scale(), times, TimeLabel::MonthDay, test_look(), fake_measure());
  EXPECT_EQ(texts_of(time_scene), std::vector<std::string>{"Nov 19"});
  // A label that would overlap its left neighbour is left out, whatever order the set holds.
  times.entries = {
      {1699920000 + 8 * kDay, 1, 1}, {1699920000 + 5 * kDay, 1, 1}, {1699920000 + 6 * kDay, 1, 1}};
  Scene crowded;
  paint_time_axis(crowded, scale(), times, TimeLabel::MonthDayYear, test_look(), fake_measure());
  EXPECT_EQ(texts_of(crowded), (std::vector<std::string>{"Nov 19, 2023", "Nov 22, 2023"}));
}

// Dates at the data's ends (ticks at the data start at its first point) read whole: the first
// label starts at the plot's left, the last ends at its right, one in the middle stays centred.
TEST(ChartAxis, TimeLabelsAtThePlotsEndsStayInsideIt) {
  TickSet times;
  times.entries = {{1699920000, 1, 1}, {1699920000 + 5 * kDay, 1, 1}, {1699920000 + 10 * kDay, 1, 1}};
  Scene scene;
  paint_time_axis(scene, scale(), times, TimeLabel::MonthDayYear, test_look(), fake_measure());
  const auto labels = ops_of<DrawText>(scene);
  ASSERT_EQ(labels.size(), 3u);
  const auto width = [](const DrawText& t) { return testing::fake_text_size(t.text, t.style).width; };
  EXPECT_EQ(labels[0].top_left.x, 0);
  EXPECT_DOUBLE_EQ(labels[1].top_left.x, 200 - width(labels[1]) / 2);
  EXPECT_DOUBLE_EQ(labels[2].top_left.x + width(labels[2]), 400);
}

// Compact money ticks that would repeat over a narrow range take whole units, then cents.
TEST(ChartAxis, MoneyTicksThatWouldRepeatTakeMoreDigits) {
  struct Case {
    core::Currency currency;
    std::vector<double> ticks;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {core::Currency::USD, {1000, 2000, 3000}, {"$1K", "$2K", "$3K"}},
      {core::Currency::USD, {1380, 1400, 1420}, {"$1.38K", "$1.40K", "$1.42K"}},
      {core::Currency::USD, {1380, 1385, 1390}, {"$1,380", "$1,385", "$1,390"}},
      {core::Currency::USD, {1400, 1400.5, 1401}, {"$1,400.00", "$1,400.50", "$1,401.00"}},
      {core::Currency::EUR, {-1420, -1415}, {"-\u20ac1,420", "-\u20ac1,415"}},
      {core::Currency::GBX, {1380, 1400}, {"1.38Kp", "1.40Kp"}},
      // One precision down the axis: zero cents go together, the zero tick as its neighbours.
      {core::Currency::USD, {-5, 0, 5}, {"-$5", "$0", "$5"}},
      {core::Currency::USD, {0, 2.5, 5}, {"$0.00", "$2.50", "$5.00"}},
      {core::Currency::USD, {0, 20e6, 40e6}, {"$0", "$20M", "$40M"}},
      {core::Currency::USD, {500, 1000}, {"$500", "$1,000"}},
      // A currency without cents writes its zero tick without them: its scaled ticks still
      // drop the zero places, as a dollar axis's do.
      {core::Currency::JPY, {0, 20e6, 40e6}, {"\u00a50", "\u00a520M", "\u00a540M"}},
      {core::Currency::JPY, {0, 1500, 3000}, {"\u00a50", "\u00a51.50K", "\u00a53.00K"}},
  };
  // A plot tall enough that no two of these labels lie on each other.
  ChartScale tall = scale();
  tall.bottom = 5000;
  for (const Case& c : cases) {
    TickSet set;
    for (double v : c.ticks) set.entries.push_back({v, 1, 1});
    Scene scene;
    paint_value_axis(scene, tall, set, ChartValueKind::money(c.currency), false, test_look(), fake_measure());
    EXPECT_EQ(texts_of(scene), c.labels) << c.labels.front();
  }
}

// A plot too short for its ticks' labels (a squeezed sub-pane) writes those that fit: the
// later of two that would lie on each other gives way; every grid line stays.
TEST(ChartAxis, LabelsOnAShortPlotNeverLieOnEachOther) {
  ChartScale low = scale();
  low.top = 0;
  low.bottom = 16;
  TickSet set;
  set.entries = {{0, 1, 1}, {50, 1, 1}, {100, 1, 1}};
  Scene scene;
  paint_value_axis(scene, low, set, ChartValueKind::plain(), true, test_look(), fake_measure());
  EXPECT_EQ(ops_of<StrokeLine>(scene).size(), 3u);
  const auto labels = ops_of<DrawText>(scene);
  ASSERT_FALSE(labels.empty());
  EXPECT_LT(labels.size(), 3u);
  for (size_t i = 1; i < labels.size(); ++i)
    EXPECT_GE(std::abs(labels[i].top_left.y - labels[i - 1].top_left.y), 12.5) << labels[i].text;
}

class ChartHoverMasking : public testing::UiContextTest {};

TEST_F(ChartHoverMasking, MoneyReadOutsAreMasked) {
  HoverChart chart;
  chart.kind = ChartValueKind::money(core::Currency::USD);
  chart.series = {series("Total", {0, 5, 10}, kRed)};
  hidden.set(true);
  Scene scene;
  paint_hover_box(scene, scale(), chart, true, false, {px(5), 50}, test_look(), fake_measure());
  for (const std::string& t : texts_of(scene)) EXPECT_EQ(t.find('$'), std::string::npos) << t;
  EXPECT_TRUE(has_text(scene, "\u2022\u2022\u2022\u2022\u2022"));
}

// A log scale writes its ticks as bare numbers ("1000000"): of the person's money they tell
// the amount as well as "$1M" would, so they mask too; a company's and a plain axis stay.
TEST_F(ChartHoverMasking, ALogMoneyAxisIsMaskedLikeALinearOne) {
  ChartScale log = scale();
  log.y_min = 1e5;
  log.y_max = 1e7;
  log.log = true;
  for (const bool on_log : {true, false}) {
    const ChartScale at = on_log ? log : scale();
    TickSet set;
    for (double v : value_axis_ticks(at, set)) set.entries.push_back({v, 1, 1});
    ASSERT_FALSE(set.entries.empty());
    hidden.set(true);
    for (const auto& [kind, masked] : {std::pair{ChartValueKind::money(core::Currency::USD), true},
                                       std::pair{ChartValueKind::company_money(core::Currency::USD), false},
                                       std::pair{ChartValueKind::plain(), false}}) {
      SCOPED_TRACE(std::string(on_log ? "log " : "linear ") + (masked ? "money" : "other"));
      Scene scene;
      paint_value_axis(scene, at, set, kind, false, test_look(), fake_measure());
      for (const std::string& t : texts_of(scene))
        EXPECT_EQ(t == "\u2022\u2022\u2022\u2022\u2022", masked) << t;
    }
    hidden.set(false);
  }
}

}  // namespace
}  // namespace vek::app::charts
