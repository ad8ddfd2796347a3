// The line chart's paint: its motion between data changes sampled at chosen instants, the
// series painters, the empty state, and the boxes and crosshair the pointer opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/charts/chart_area.h"
#include "app/logic/kit/charts/line_morph.h"
#include "app/logic/kit/charts/series.h"
#include "app/logic/tests/chart_fixture.h"

namespace vek::app::charts {
namespace {

using namespace std::chrono_literals;
using testing::fake_measure;
using testing::ops_of;
using testing::series_of;
using testing::test_look;

ChartSpec spec_of(PointList pts) { return ChartSpec::with_series({series_of("a", std::move(pts))}, false); }

const Instant kT0 = Instant{} + 1000s;

TEST(RangeTween, GlidesOverOneHundredFiftyMillisecondsOnNewData) {
  ChartMotion m;
  const ChartSpec first = spec_of({{0, 0}, {1, 100}});
  // The very first paint does not animate: the tween starts at its own target.
  update_motion(m, kT0, first, {0, 100}, false, false);
  EXPECT_EQ(value_at(m.range_tween, kT0), (Range{0, 100}));
  EXPECT_EQ(value_at(m.range_tween, kT0 + 75ms), (Range{0, 100}));

  const ChartSpec second = spec_of({{0, 0}, {1, 200}});
  EXPECT_TRUE(update_motion(m, kT0 + 10ms, second, {0, 200}, false, false));
  // Ease-out quad at half time: 1 − 0.5² = 0.75 of the way.
  EXPECT_DOUBLE_EQ(value_at(m.range_tween, kT0 + 85ms).second, 175);
  // The same hash again leaves it running from where it was.
  EXPECT_TRUE(update_motion(m, kT0 + 85ms, second, {0, 200}, false, false));
  EXPECT_DOUBLE_EQ(value_at(m.range_tween, kT0 + 85ms).second, 175);
  EXPECT_FALSE(update_motion(m, kT0 + 160ms, second, {0, 200}, false, false));
  EXPECT_EQ(value_at(m.range_tween, kT0 + 160ms), (Range{0, 200}));

  // A new change mid-flight starts from the value on screen.
  const ChartSpec third = spec_of({{0, 0}, {1, 50}});
  update_motion(m, kT0 + 200ms, spec_of({{0, 0}, {1, 300}}), {0, 300}, false, false);
  const Range mid = value_at(m.range_tween, kT0 + 275ms);
  update_motion(m, kT0 + 275ms, third, {0, 50}, false, false);
  EXPECT_EQ(m.range_tween.from, mid);
  // A clock that went backwards counts as no time.
  EXPECT_EQ(value_at(m.range_tween, kT0 + 100ms), mid);
}

TEST(RangeTween, JumpsWithoutMotionAndForInstantFirstData) {
  ChartMotion m;
  update_motion(m, kT0, spec_of({{0, 0}, {1, 100}}), {0, 100}, false, true);
  EXPECT_FALSE(update_motion(m, kT0 + 1ms, spec_of({{0, 0}, {1, 200}}), {0, 200}, false, true));
  EXPECT_EQ(value_at(m.range_tween, kT0 + 1ms), (Range{0, 200}));

  ChartMotion instant;
  instant.instant_first_data = true;
  update_motion(instant, kT0, ChartSpec{}, {-1, 1}, false, false);
  EXPECT_TRUE(instant.instant_first_data) << "cleared by the first spec with series only";
  EXPECT_FALSE(update_motion(instant, kT0 + 1ms, spec_of({{0, 0}, {1, 100}}), {0, 100}, false, false));
  EXPECT_EQ(value_at(instant.range_tween, kT0 + 1ms), (Range{0, 100}));
  EXPECT_TRUE(update_motion(instant, kT0 + 2ms, spec_of({{0, 0}, {1, 200}}), {0, 200}, false, false));

  ChartMotion animated;  // without the flag the data animates in from the empty chart's range
  update_motion(animated, kT0, ChartSpec{}, {-1, 1}, false, false);
  EXPECT_TRUE(update_motion(animated, kT0 + 1ms, spec_of({{0, 0}, {1, 100}}), {0, 100}, false, false));
  EXPECT_EQ(value_at(animated.range_tween, kT0 + 1ms), (Range{-1, 1}));
}

TEST(WindowSmoothing, FollowsTheTargetWithASeventyMillisecondTimeConstant) {
  ChartMotion m;
  const ChartSpec spec = spec_of({{0, 0}, {1, 100}});
  update_motion(m, kT0, spec, {0, 100}, false, false);
  EXPECT_FALSE(update_motion(m, kT0 + 200ms, spec, {0, 100}, true, false)) << "at the target already";
  EXPECT_TRUE(update_motion(m, kT0 + 201ms, spec, {0, 200}, true, false));
  const double before = m.window_range.max;
  EXPECT_EQ(value_at(m.range_tween, kT0 + 240ms).second, before) << "the drawn domain is the smoothed pair";
  update_motion(m, kT0 + 271ms, spec, {0, 200}, true, false);
  // After one time constant about 63 % of the remaining way.
  EXPECT_NEAR(m.window_range.max, before + (200 - before) * (1 - std::exp(-1.0)), 1e-9);
  // Within 0.1 % of the span no more frames are asked for.
  bool moving = true;
  Instant t = kT0 + 271ms;
  for (int i = 0; i < 100 && moving; ++i) moving = update_motion(m, t += 16ms, spec, {0, 200}, true, false);
  EXPECT_FALSE(moving);
  EXPECT_NEAR(m.window_range.max, 200, 0.2);
  // Leaving the window clears the smoothing.
  update_motion(m, t + 16ms, spec, {0, 200}, false, false);
  EXPECT_FALSE(m.window_range.last_step);
}

TEST(LineMorph, ResamplesTheShapeOnScreenToTheNewPointCount) {
  const PointList shape = {{0, 0}, {1, 10}, {2, 20}};
  EXPECT_EQ(resample(shape, 5), (PointList{{0, 0}, {0.5, 5}, {1, 10}, {1.5, 15}, {2, 20}}));
  EXPECT_EQ(resample(shape, 2), (PointList{{0, 0}, {2, 20}}));

  ChartMotion m;
  update_motion(m, kT0, spec_of({{0, 0}, {10, 10}}), {0, 10}, false, false);
  update_motion(m, kT0 + 1s, spec_of({{0, 0}, {5, 5}, {10, 30}}), {0, 30}, false, false);
  ASSERT_NE(source_for(m.morph, "a"), nullptr);
  EXPECT_EQ(*source_for(m.morph, "a"), (PointList{{0, 0}, {5, 5}, {10, 10}}));
  EXPECT_DOUBLE_EQ(progress(m.morph, kT0 + 1s + 75ms), 0.75);
  EXPECT_EQ(progress(m.morph, kT0 + 2s), 1.0);
  EXPECT_EQ(source_for(m.morph, "missing"), nullptr);

  // Drawn point by point between the source and the new points while it runs.
  const ChartScale scale{0, 0, 100, 100, 0, 10, 0, 100, false};
  const ChartSeries s = series_of("a", {{0, 0}, {5, 5}, {10, 30}});
  EXPECT_EQ(series::screen_points(scale, s, source_for(m.morph, "a"), 0.5),
            (std::vector<Point>{{0, 100}, {50, 95}, {100, 80}}));
  const PointList other_length = {{0, 0}, {10, 10}};
  EXPECT_EQ(series::screen_points(scale, s, &other_length, 0.5).back(), (Point{100, 70}));
}

// The secondary painter with one, two and three series: only the second on are drawn.
TEST(SecondarySeries, DrawsFromTheSecondSeriesOn) {
  const ChartScale scale{0, 0, 100, 100, 0, 10, 0, 100, false};
  const ChartLook look = test_look();
  std::vector<ChartSeries> list = {series_of("a", {{0, 10}, {10, 20}})};
  LineMorph morph;
  auto paint = [&] {
    Scene scene;
    line_chart::paint_secondary_series(scene, morph, scale, list, 1.0, look);
    return scene;
  };
  EXPECT_TRUE(paint().empty());
  list.push_back(series_of("b", {{0, 50}, {10, 60}}));
  ASSERT_EQ(ops_of<StrokePath>(paint()).size(), 1u);
  EXPECT_EQ(ops_of<StrokePath>(paint())[0].points, (std::vector<Point>{{0, 50}, {100, 40}}));
  list.push_back(series_of("c", {{0, 5}, {10, 0}}));
  list.back().column_base = 0.0;
  const Scene three = paint();
  EXPECT_EQ(ops_of<StrokePath>(three).size(), 1u);
  ASSERT_EQ(ops_of<FillRect>(three).size(), 2u);
  // A value equal to the base is a 1 px column in the up colour.
  EXPECT_EQ(ops_of<FillRect>(three)[1].rect.height(), 1);
  EXPECT_EQ(ops_of<FillRect>(three)[1].color, token_color(look, ThemeToken::ChartCandleUp));

  // A key without a recorded shape draws without morphing even while t < 1.
  morph.start = kT0;
  morph.sources["other"] = {{0, 0}, {10, 0}};
  Scene scene;
  line_chart::paint_secondary_series(scene, morph, scale, list, 0.2, look);
  EXPECT_EQ(ops_of<StrokePath>(scene)[0].points, (std::vector<Point>{{0, 50}, {100, 40}}));
}

TEST(SeriesPainters, StylesAndVisiblePart) {
  const ChartScale scale{0, 0, 100, 100, 20, 30, 0, 100, false};
  const ChartLook look = test_look();
  ChartSeries s = series_of("a", {{0, 0}, {10, 10}, {19, 19}, {40, 40}, {50, 50}});
  Scene scene;
  series::paint_line(scene, scale, s, nullptr, 1, look);
  ASSERT_EQ(ops_of<StrokePath>(scene).size(), 1u);
  // One point beyond each edge of the domain.
  EXPECT_EQ(ops_of<StrokePath>(scene)[0].points.size(), 2u);
  EXPECT_EQ(ops_of<StrokePath>(scene)[0].width, 1.8);

  s.style = SeriesStyle::Dashed;
  scene.clear();
  series::paint_line(scene, scale, s, nullptr, 1, look);
  EXPECT_EQ(ops_of<StrokePath>(scene)[0].dash, (std::vector<double>{3, 2}));
  EXPECT_EQ(ops_of<StrokePath>(scene)[0].width, 1.2);

  s.style = static_cast<SeriesStyle>(7);  // any larger byte is an area
  scene.clear();
  series::paint_line(scene, scale, s, nullptr, 1, look);
  ASSERT_EQ(ops_of<FillPolygon>(scene).size(), 1u);
  EXPECT_EQ(ops_of<FillPolygon>(scene)[0].color.a, look.theme.series_fill_alpha);
  EXPECT_EQ(ops_of<FillPolygon>(scene)[0].points.back().y, 100);
}

ChartPaint paint(ChartAreaState& state, const ChartSpec& spec, const ChartAreaInputs& in, double w = 300,
                 double h = 200) {
  return paint_chart_area(state, spec, in, w, h, kT0, true, test_look(), fake_measure());
}

TEST(ChartAreaPaint, EmptyStateAndTooSmall) {
  ChartAreaState state;
  ChartSpec spec;
  spec.empty_text = "No data\nyet\n";
  const ChartPaint p = paint(state, spec, {});
  const auto texts = ops_of<DrawText>(p.scene);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2].text, "");
  // 13 px text: 16.25 px lines, three of them centred in the 200 px view.
  EXPECT_DOUBLE_EQ(texts[0].top_left.y, (200 - 3 * 16.25) / 2);
  EXPECT_DOUBLE_EQ(texts[0].top_left.x, (300 - 7 * 6.5) / 2);
  EXPECT_FALSE(p.scale);
  EXPECT_TRUE(paint(state, spec, {}, 70, 40).scene.empty());

  ChartSpec one_point = spec_of({{5, 5}});
  one_point.empty_text = "Empty";
  EXPECT_EQ(testing::texts_of(paint(state, one_point, {}).scene), (std::vector<std::string>{"Empty"}));
  one_point.style = ChartStyle::Candles;
  one_point.bars = {core::ChartBar{5, 1, 3, 0, 2, 0}};
  EXPECT_TRUE(paint(state, one_point, {}).scale) << "a single candle is data";
}

TEST(ChartAreaPaint, ValueLabelsAreNeverCutAndALogAxisStaysLog) {
  // A portfolio over 35 million moving by a few thousand: compact ticks would repeat, so the
  // labels are whole amounts, and the plot gives them the room they take.
  struct Case {
    const char* name;
    double low, high;
    core::Currency currency;
  };
  const Case cases[] = {
      {"35M in dollars", 35'030'000, 35'034'000, core::Currency::USD},
      {"35M in euros", 35'030'000, 35'034'000, core::Currency::EUR},
      {"350M in Swiss francs", 350'300'000, 350'340'000, core::Currency::CHF},
      {"a small one keeps the least room", 100, 200, core::Currency::USD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartSpec spec = spec_of({{0, c.low}, {86400, c.high}});
    spec.value_kind = ChartValueKind::money(c.currency);
    ChartAreaState state;
    const double width = 400;
    const ChartPaint p = paint(state, spec, {}, width, 400);
    ASSERT_TRUE(p.scale);
    size_t value_labels = 0;
    for (const DrawText& t : ops_of<DrawText>(p.scene)) {
      if (t.top_left.y > p.scale->bottom) continue;  // time labels sit under the plot
      ++value_labels;
      EXPECT_LE(t.top_left.x + testing::fake_text_size(t.text, t.style).width, width) << t.text;
    }
    EXPECT_GT(value_labels, 2u);
    EXPECT_LE(p.scale->right, width - line_chart::kValueAxisMinWidth);
  }

  // One chart writes its money in one form at every size: a card's short plot has fewer,
  // wider-apart ticks, which alone could read apart in the compact form ("$35.0M", "$35.1M")
  // while the tall plot needs whole amounts. A zero tick among compact ones reads "$0".
  for (const auto& [low, high] :
       {std::pair{35'000'000.0, 35'120'000.0}, std::pair{0.0, 35'000'000.0}, std::pair{1'380.0, 1'420.0}}) {
    SCOPED_TRACE(std::to_string(low) + " to " + std::to_string(high));
    ChartSpec spec = spec_of({{0, low}, {86400, high}});
    spec.value_kind = ChartValueKind::money(core::Currency::USD);
    auto compact = [&](double height) {
      ChartAreaState state;
      const ChartPaint p = paint(state, spec, {}, 400, height);
      std::set<bool> forms;
      for (const DrawText& t : ops_of<DrawText>(p.scene)) {
        if (!p.scale || t.top_left.y > p.scale->bottom) continue;
        if (t.text == "$0") continue;
        EXPECT_NE(t.text, "$0.00");
        forms.insert(t.text.find_first_of("KM") != std::string::npos);
      }
      EXPECT_EQ(forms.size(), 1u) << "one form on one axis";
      return forms.empty() ? false : *forms.begin();
    };
    EXPECT_EQ(compact(150), compact(420));
  }

  // Prices from 1 to 1,000 on a log axis: padded in log space, the lower bound stays above 0.
  ChartSpec log_spec = ChartSpec::with_series({series_of("a", {{0, 1}, {1, 30}, {2, 1000}})}, true);
  ChartAreaState state;
  const ChartPaint p = paint(state, log_spec, {});
  ASSERT_TRUE(p.scale);
  EXPECT_TRUE(is_log(*p.scale)) << p.scale->y_min;
  EXPECT_GT(p.scale->y_min, 0.5);
  EXPECT_LT(p.scale->y_min, 1);
  EXPECT_GT(p.scale->y_max, 1000);
  EXPECT_LT(p.scale->y_max, 2000);
}

// A currency without minor units has no fraction of a unit to mark: a yen axis near zero
// steps by whole yen at least ("¥0", "¥1", "¥2"), never "¥0.50", at any plot height; a
// dollar axis over the same span keeps its cents.
TEST(ChartAreaPaint, AMoneyAxisNeverStepsBelowTheCurrencysSmallestUnit) {
  struct Case {
    const char* name;
    double low, high;
  };
  const Case cases[] = {{"zero to two", 0, 2},
                        {"around zero", -1, 1.5},
                        {"within one unit", 0.2, 0.9},
                        {"a few yen over a hundred", 100, 103}};
  for (const Case& c : cases) {
    for (const double height : {120.0, 200.0, 420.0}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(height));
      ChartSpec spec = spec_of({{0, c.low}, {86400, c.high}});
      spec.value_kind = ChartValueKind::money(core::Currency::JPY);
      ChartAreaState state;
      const ChartPaint p = paint(state, spec, {}, 400, height);
      ASSERT_TRUE(p.scale);
      ASSERT_TRUE(state.value_ticks.step);
      EXPECT_GE(*state.value_ticks.step, 1.0);
      std::set<std::string> seen;
      for (const DrawText& t : ops_of<DrawText>(p.scene)) {
        if (t.top_left.y > p.scale->bottom) continue;
        EXPECT_EQ(t.text.find('.'), std::string::npos) << t.text;
        EXPECT_TRUE(seen.insert(t.text).second) << t.text << " twice";
      }
      for (const TickEntry& e : state.value_ticks.entries) EXPECT_EQ(e.value, std::round(e.value));
    }
  }
  ChartSpec dollars = spec_of({{0, 0}, {86400, 2}});
  dollars.value_kind = ChartValueKind::money(core::Currency::USD);
  ChartAreaState state;
  const ChartPaint p = paint(state, dollars, {}, 400, 420);
  ASSERT_TRUE(p.scale);
  EXPECT_LT(*state.value_ticks.step, 1.0);
  EXPECT_TRUE(testing::has_text(p.scene, "$0.50")) << ::testing::PrintToString(testing::texts_of(p.scene));
}

// A flat series (a stale one) has its range padded by 1.0 either way and the axis marks its
// one value alone, in the value kind's own text: a $35M line is never written in cents.
TEST(ChartAreaPaint, AFlatSeriesMarksItsOneValue) {
  struct Case {
    double value;
    ChartValueKind kind;
    const char* label;
  };
  const Case cases[] = {
      {35621087, ChartValueKind::money(core::Currency::USD), "$35.62M"},
      {100, ChartValueKind::money(core::Currency::USD), "$100.00"},
      {-250, ChartValueKind::money(core::Currency::USD), "-$250.00"},
      {0, ChartValueKind::money(core::Currency::JPY), "\u00a50"},
      {0, ChartValueKind::signed_percent(), "0%"},
      {12.5, ChartValueKind::plain(), "12.5"},
  };
  for (const Case& c : cases) {
    for (const double height : {120.0, 200.0, 420.0}) {
      SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(height));
      ChartSpec spec = spec_of({{0, c.value}, {86400, c.value}, {2 * 86400, c.value}});
      spec.value_kind = c.kind;
      ChartAreaState state;
      const ChartPaint p = paint(state, spec, {}, 400, height);
      ASSERT_TRUE(p.scale);
      EXPECT_EQ(p.scale->y_min, c.value - 1);
      EXPECT_EQ(p.scale->y_max, c.value + 1);
      std::vector<std::string> values;
      for (const DrawText& t : ops_of<DrawText>(p.scene))
        if (t.top_left.y <= p.scale->bottom) values.push_back(t.text);
      EXPECT_EQ(values, std::vector<std::string>{c.label});
    }
  }
  // Once the line moves, the axis is a scale again.
  ChartAreaState state;
  ChartSpec flat = spec_of({{0, 35621087}, {86400, 35621087}});
  ASSERT_TRUE(paint(state, flat, {}, 400, 420).scale);
  ChartSpec moving = spec_of({{0, 35621087}, {86400, 36621087}});
  const ChartPaint p = paint(state, moving, {}, 400, 420);
  ASSERT_TRUE(p.scale);
  EXPECT_GE(state.value_ticks.entries.size(), 3u);
  EXPECT_TRUE(state.value_ticks.step);
}

TEST(ChartAreaPaint, TheHighestPointStaysUnderALegendDrawnOverThePlotsTop) {
  // A pane's legend chip covers its plot's top 40 px: the value range reaches higher, so the
  // highest close, or a candle's high, is drawn below it; the low end does not move.
  struct Case {
    const char* name;
    bool log;
    bool candles;
  };
  const Case cases[] = {{"a line", false, false}, {"a log line", true, false}, {"candles", false, true}};
  constexpr double kLegend = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartSpec spec =
        ChartSpec::with_series({series_of("a", {{0, 10}, {86400, 180}, {2 * 86400, 60}})}, c.log);
    double highest = 180;
    if (c.candles) {
      spec.style = ChartStyle::Candles;
      spec.bars = {core::ChartBar{0, 10, 12, 8, 11, 0}, core::ChartBar{86400, 11, 190, 9, 180, 0},
                   core::ChartBar{2 * 86400, 180, 181, 50, 60, 0}};
      highest = 190;
    }
    ChartAreaState bare_state;
    const ChartPaint bare = paint(bare_state, spec, {}, 400, 300);
    ASSERT_TRUE(bare.scale);
    EXPECT_LT(y_of(*bare.scale, highest), bare.scale->top + kLegend)
        << "without the inset it runs under the legend";

    spec.top_inset = kLegend;
    ChartAreaState state;
    const ChartPaint p = paint(state, spec, {}, 400, 300);
    ASSERT_TRUE(p.scale);
    EXPECT_GE(y_of(*p.scale, highest), p.scale->top + kLegend - 0.5);
    EXPECT_DOUBLE_EQ(p.scale->y_min, bare.scale->y_min);
    EXPECT_EQ(p.scale->top, bare.scale->top) << "the plot keeps its place; only its range grows";

    // A plot under three legends tall keeps its range: it would flatten the data.
    ChartAreaState short_state, short_bare_state;
    const ChartPaint low = paint(short_state, spec, {}, 400, 2 * kLegend + 30);
    spec.top_inset = 0;
    const ChartPaint low_bare = paint(short_bare_state, spec, {}, 400, 2 * kLegend + 30);
    ASSERT_TRUE(low.scale && low_bare.scale);
    EXPECT_DOUBLE_EQ(low.scale->y_max, low_bare.scale->y_max);
  }
}

// A legend box reaching over the value axis (a pane narrower than it expects, or before the
// chart has told it where the labels are) covers no label: the ones under it give way, and
// the others stay where they were.
TEST(ChartAreaPaint, AValueLabelUnderTheLegendBoxGivesWay) {
  const ChartSpec plain =
      ChartSpec::with_series({series_of("a", {{0, 10}, {86400, 180}, {2 * 86400, 60}})}, false);
  ChartAreaState bare_state;
  const ChartPaint bare = paint(bare_state, plain, {}, 400, 300);
  ASSERT_TRUE(bare.scale);
  const auto labels_right_of = [](const ChartPaint& p, double x) {
    std::vector<DrawText> out;
    for (const DrawText& t : ops_of<DrawText>(p.scene))
      if (t.top_left.x >= x) out.push_back(t);
    return out;
  };
  const std::vector<DrawText> all = labels_right_of(bare, bare.scale->right);
  ASSERT_GE(all.size(), 3u);
  const double top_label = std::min_element(all.begin(), all.end(), [](const DrawText& a, const DrawText& b) {
                             return a.top_left.y < b.top_left.y;
                           })->top_left.y;

  ChartSpec covered = plain;
  covered.top_box = Rect{8, 0, 400, top_label + 4};  // over the top label, across the axis
  ChartAreaState state;
  const ChartPaint p = paint(state, covered, {}, 400, 300);
  const std::vector<DrawText> shown = labels_right_of(p, bare.scale->right);
  EXPECT_EQ(shown.size(), all.size() - 1);
  for (const DrawText& t : shown) EXPECT_GT(t.top_left.y, top_label + 3) << t.text;

  // A box left of the axis takes none.
  covered.top_box = Rect{8, 0, bare.scale->right - 10, top_label + 20};
  ChartAreaState clear_state;
  EXPECT_EQ(labels_right_of(paint(clear_state, covered, {}, 400, 300), bare.scale->right).size(), all.size());
}

TEST(ChartAreaPaint, TimeLabelsNeverRepeat) {
  // The data's span, from a day (a range reaching past the last stored point keeps one)
  // to decades; ticks at nice steps, or at the data.
  const double day = 86400, start = 1782777600;  // 2026-06-30
  for (const double span :
       {0.2 * day, day, 2 * day, 9 * day, 45 * day, 180 * day, 400 * day, 1100 * day, 7300 * day}) {
    for (const bool at_data : {false, true}) {
      SCOPED_TRACE(std::to_string(span / day) + (at_data ? " days, at the data" : " days"));
      PointList pts;
      for (int i = 0; i <= 24; ++i) pts.push_back({start + span * i / 24, 100.0 + i});
      ChartSpec spec = spec_of(pts);
      spec.x_ticks_at_data = at_data;
      ChartAreaState state;
      const ChartPaint p = paint(state, spec, {}, 700, 240);
      ASSERT_TRUE(p.scale);
      std::vector<std::string> labels;
      for (const DrawText& t : ops_of<DrawText>(p.scene))
        if (t.top_left.y > p.scale->bottom) labels.push_back(t.text);
      EXPECT_FALSE(labels.empty());
      EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
          << ::testing::PrintToString(labels);
    }
  }
  // A day of stored points under an axis that covers the range asked for (6M, 1Y, 5Y):
  // the labels spread over the range and still never repeat.
  for (const double asked : {30 * day, 182 * day, 365 * day, 1826 * day}) {
    SCOPED_TRACE(std::to_string(asked / day) + " days asked for");
    const double end = start + 182 * day;  // today, half a year after the last point
    ChartSpec spec =
        ChartSpec::with_time_span(spec_of({{start - day, 100}, {start, 101}}), Range{end - asked, end});
    ChartAreaState state;
    const ChartPaint p = paint(state, spec, {}, 700, 240);
    ASSERT_TRUE(p.scale);
    EXPECT_EQ(p.scale->x_min, end - asked);
    EXPECT_EQ(p.scale->x_max, end);
    std::vector<std::string> labels;
    for (const DrawText& t : ops_of<DrawText>(p.scene))
      if (t.top_left.y > p.scale->bottom) labels.push_back(t.text);
    EXPECT_GE(labels.size(), 3u);
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
        << ::testing::PrintToString(labels);
  }
}

TEST(ChartAreaPaint, BaselineSplitsExactlyAtTheCrossing) {
  ChartAreaState state;
  ChartSpec spec = spec_of({{0, 10}, {10, -10}, {20, 10}});
  spec.baseline = 0.0;
  spec.y_range = Range{-20, 20};
  const ChartPaint p = paint(state, spec, {});
  // Plot 10..240 across, 10..170 down; the baseline at y 90 crosses at t 5 and 15.
  const auto fills = ops_of<FillPolygon>(p.scene);
  ASSERT_EQ(fills.size(), 3u);
  const Color positive = token_color(test_look(), ThemeToken::ChartBaselinePositive);
  EXPECT_EQ(fills[0].color.r, positive.r);
  EXPECT_EQ(fills[0].points[1], (Point{67.5, 90}));
  EXPECT_EQ(fills[1].color.r, positive.r) << "the run after the second crossing is above again";
  EXPECT_EQ(fills[1].points.front(), (Point{182.5, 90}));
  EXPECT_EQ(fills[2].points.front(), (Point{67.5, 90}));
}

TEST(ChartAreaPaint, CrosshairBadgesTakeThePlaceOfTheAxisLabelsUnderThem) {
  PointList pts;
  for (int d = 0; d <= 100; ++d) pts.push_back({1704067200.0 + d * 86400.0, static_cast<double>(d)});
  const ChartSpec spec = spec_of(pts);
  // Badges are drawn in 11 px text with 6 and 3 px around it; axis labels in 10 px text.
  auto boxes = [](const Scene& scene, double size) {
    std::vector<Rect> out;
    for (const auto& t : ops_of<DrawText>(scene)) {
      if (t.style.size != size) continue;
      const TextSize ts = testing::fake_text_size(t.text, t.style);
      const double pad_x = size == 11 ? 6 : 0;
      const double pad_y = size == 11 ? 3 : 0;
      out.push_back({t.top_left.x - pad_x, t.top_left.y - pad_y, t.top_left.x + ts.width + pad_x,
                     t.top_left.y + ts.height + pad_y});
    }
    return out;
  };
  ChartAreaState idle_state;
  const size_t all_labels = boxes(paint(idle_state, spec, {}).scene, 10).size();
  for (const Point pointer : {Point{125, 90}, Point{20, 12}, Point{238, 168}}) {
    SCOPED_TRACE(pointer.x);
    ChartAreaState state;
    ChartAreaInputs in;
    in.hover = pointer;
    const Scene scene = paint(state, spec, in).scene;
    const auto badges = boxes(scene, 11);
    const auto labels = boxes(scene, 10);
    ASSERT_EQ(badges.size(), 2u) << "the value and the date";
    for (const Rect& l : labels) {
      for (const Rect& b : badges)
        EXPECT_FALSE(l.x0 < b.x1 && b.x0 < l.x1 && l.y0 < b.y1 && b.y0 < l.y1) << "a label under a badge";
    }
    EXPECT_LT(labels.size(), all_labels) << "the labels under the badges give way";
    EXPECT_GE(labels.size(), all_labels - 3) << "and only those";
  }
}

// The value badge at the pointer's height is as wide as its text, which for a franc or a
// euro portfolio in millions ("CHF 30.35M") is wider than the axis labels ("CHF 20M"): the
// room right of the plot holds it, where its end was cut off at the chart's edge.
TEST(ChartAreaPaint, TheValueBadgeFitsInsideTheChart) {
  for (const core::Currency currency : {core::Currency::USD, core::Currency::CHF}) {
    SCOPED_TRACE(std::string(core::code(currency)));
    PointList pts;
    for (int d = 0; d <= 100; ++d) pts.push_back({1704067200.0 + d * 86400.0, 1e6 + d * 3.2e5});
    ChartSpec spec = spec_of(pts);
    spec.value_kind = ChartValueKind::money(currency);
    const double width = 300;
    for (const double y : {12.0, 60.0, 168.0}) {
      SCOPED_TRACE(y);
      ChartAreaState state;
      ChartAreaInputs in;
      in.hover = Point{125, y};
      const Scene scene = paint(state, spec, in, width).scene;
      // Badges are drawn in 11 px text with 6 px either side; nothing drawn passes the edge.
      size_t badges = 0;
      for (const auto& t : ops_of<DrawText>(scene)) {
        const double pad = t.style.size == 11 ? 6 : 0;
        if (t.style.size == 11) ++badges;
        EXPECT_LE(t.top_left.x + testing::fake_text_size(t.text, t.style).width + pad, width) << t.text;
      }
      EXPECT_GE(badges, 2u) << "the value and the date";
    }
  }
}

class ChartAreaBoxes : public ::testing::Test {
 protected:
  ChartAreaBoxes() {
    spec = spec_of({{0, 0}, {100, 100}});
    spec.y_range = Range{0, 100};
    EventPin a;
    a.kind = EventKind::Cash;
    a.time = 50;
    a.amount = 5;
    EventPin b = a;
    b.amount = 7;
    spec.pins = {a, b};
    ReferenceLine r;
    r.title = "Rebalance";
    r.detail = "Quarterly";
    r.time = 20;
    spec.ref_lines = {r};
  }
  // Plot 10..240 across, 10..170 down: t 50 → x 125, value 50 → y 90; t 20 → x 56.
  bool has(const ChartAreaInputs& in, const std::string& text) {
    ChartAreaState state;
    return testing::has_text(paint(state, spec, in).scene, text);
  }
  ChartSpec spec;
};

TEST_F(ChartAreaBoxes, PinBoxesRefLineBoxesAndTheCrosshair) {
  ChartAreaInputs in;
  in.hover = Point{132, 90};  // 7 px from both pins: one box with both rows
  EXPECT_TRUE(has(in, "Cash"));
  EXPECT_TRUE(has(in, "$7.00"));
  in.hover = Point{134, 90};  // 9 px
  EXPECT_FALSE(has(in, "$7.00"));

  in.selected_pin = std::optional<size_t>{};  // given but holding none: hover picks nothing
  in.hover = Point{125, 90};
  EXPECT_FALSE(has(in, "$7.00"));
  in.selected_pin = std::optional<size_t>{2};  // past the end: no box, the crosshair draws
  ChartAreaState state;
  const Scene crosshair = paint(state, spec, in).scene;
  EXPECT_FALSE(testing::has_text(crosshair, "$7.00"));
  EXPECT_TRUE(testing::has_text(crosshair, "a"));

  ChartAreaInputs ref;
  ref.hover = Point{56 + 3.9, 60};
  EXPECT_TRUE(has(ref, "Rebalance"));
  EXPECT_FALSE(has(ref, "a")) << "no crosshair under an open box";
  ref.hover = Point{56 + 4.5, 60};
  EXPECT_FALSE(has(ref, "Rebalance"));

  ChartAreaInputs outside;
  EventPin far = spec.pins[0];
  far.time = 500;
  outside.hovered_pin = far;
  EXPECT_TRUE(has(outside, "$5.00"));
}

TEST_F(ChartAreaBoxes, StemsAndNoteSpansStayOnTheSeries) {
  spec.pin_stems = true;
  EventPin note;
  note.kind = EventKind::Note;
  note.time = 80;
  note.end_time = 400;
  spec.pins.push_back(note);
  ChartAreaState state;
  const Scene scene = paint(state, spec, {}).scene;
  size_t stems = 0;
  for (const auto& s : ops_of<StrokePath>(scene)) stems += s.points.size() == 2 && s.points[1].y == 170;
  EXPECT_GE(stems, 3u);
  // The span band runs from t 80 to the series' last point at t 100 (x 194 to 240).
  bool band = false;
  for (const auto& r : ops_of<FillRect>(scene)) band |= r.rect == Rect{194, 10, 240, 170};
  EXPECT_TRUE(band);
}

}  // namespace
}  // namespace vek::app::charts
