/*
 * Checks the geometry and the drawing of two small charts, the sparkline and the scatter plot,
 * without a window. The sparkline tests compare computed points directly. The scatter tests go
 * from layout and axis ticks through hit testing and pointer handling to the finished scene, a
 * list of drawing operations read back by kind. A fixed text measure makes label and tooltip boxes
 * predictable, so overlaps can be checked as plain rectangles. Layout and scene must be asked for
 * the same points and size, or the positions taken from one do not fit the other.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/components/scatter.h"
#include "app/logic/kit/components/sparkline.h"
#include "app/logic/kit/theme/colors.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace vek::app::components {
namespace {

// Each value gets its index as x, so the points are evenly spaced.
std::vector<Point> values(std::vector<double> ys) {
  std::vector<Point> out;
  for (size_t i = 0; i < ys.size(); ++i) out.push_back({static_cast<double>(i), ys[i]});
  return out;
}

TEST(Sparkline, ValuesMapIntoTheInsetBox) {
  struct Case {
    const char* name;
    std::vector<double> ys;
    double width, height;
    bool area;
    std::vector<Point> expected;
  };
  // The line keeps 1 px free on every side: x runs from 1 to 99 and y from 29 for the lowest value
  // up to 1 for the highest, so 2, halfway between 1 and 3, lands on 15. The area view ends at 97
  // instead, which moves its middle point to 49. In a 1 px width the inset would leave a negative
  // span, so x is held at 1. A flat series has no range to divide by and takes the middle height.
  const Case cases[] = {
      {"line view", {1, 3, 2}, 100, 30, false, {{1, 29}, {50, 1}, {99, 15}}},
      {"area view keeps room for its dot", {1, 3, 2}, 100, 30, true, {{1, 29}, {49, 1}, {97, 15}}},
      {"a flat series runs through the middle", {4, 4}, 100, 30, false, {{1, 15}, {99, 15}}},
      {"a 1 px width puts every point at x = 1", {1, 2}, 1, 30, false, {{1, 29}, {1, 1}}},
      {"a single point gives nothing", {5}, 100, 30, false, {}},
  };
  for (const Case& c : cases) {
    const auto series = values(c.ys);
    EXPECT_EQ(
        c.area ? area_line_points(series, c.width, c.height) : sparkline_points(series, c.width, c.height),
        c.expected)
        << c.name;
  }
  // The arguments are the point count, the width and the height. Two points are the least that
  // make a line, and both sides must be above zero.
  EXPECT_FALSE(sparkline_drawable(1, 100, 30));
  EXPECT_FALSE(sparkline_drawable(3, 0, 30));
  EXPECT_FALSE(sparkline_drawable(3, 100, -1));
  EXPECT_TRUE(sparkline_drawable(2, 1, 1));
}

TEST(Sparkline, TheAreaFillReachesTheBottomEdge) {
  const auto line = area_line_points(values({1, 3, 2}), 100, 30);
  // The outline follows the line, then drops to the full height of 30 under the last point and
  // returns under the first; the line itself stops at 29.
  EXPECT_EQ(area_fill_polygon(line, 30), (std::vector<Point>{{1, 29}, {49, 1}, {97, 15}, {97, 30}, {1, 30}}));
  // A change of up to half a pixel in either direction is ignored; 0.6 px counts.
  EXPECT_FALSE(spark_size_changed(100, 30, 100.5, 29.5));
  EXPECT_TRUE(spark_size_changed(100, 30, 100.6, 30));
}

// The name is the label plus " Inc", which lets the tooltip's "label · name" text be told from the
// bare label.
ScatterPoint point(std::string label, double x, double y, bool highlighted = false) {
  return {label, label + " Inc", *core::Decimal::from_double_shortest(x),
          *core::Decimal::from_double_shortest(y), highlighted};
}

TEST(ScatterLayout, LogAxisPaddingAndTheSmallestPlot) {
  const std::vector<ScatterPoint> nine = {point("A", 1, 1), point("B", 2, 9)};
  const std::vector<ScatterPoint> eight = {point("A", 1, 1), point("B", 2, 8)};
  // The largest value must be more than 8 times the smallest: 9 / 1 switches to a log axis, 8 / 1
  // does not.
  EXPECT_TRUE(scatter_layout(nine, 300, 200)->y_log) << "9 / 1 > 8";
  EXPECT_FALSE(scatter_layout(eight, 300, 200)->y_log);
  const std::vector<ScatterPoint> negative = {point("A", 1, -1), point("B", 2, 90)};
  EXPECT_FALSE(scatter_layout(negative, 300, 200)->y_log) << "only for positive values";

  const auto one = scatter_layout(std::vector<ScatterPoint>{point("A", 5, 20)}, 300, 200);
  ASSERT_TRUE(one);
  // A lone value has no range, so a tenth of it is added on each side: 5 ± 0.5 and 20 ± 2. A tenth
  // of zero would still leave no range, hence the fixed 1 checked below.
  EXPECT_DOUBLE_EQ(one->x_min, 4.5);
  EXPECT_DOUBLE_EQ(one->x_max, 5.5);
  EXPECT_DOUBLE_EQ(one->y_min, 18);
  EXPECT_DOUBLE_EQ(one->y_max, 22);
  // The plot starts at 44, 18 and gives up 64 px of width and 40 px of height to its margins,
  // which puts the middle at 162, 98.
  EXPECT_DOUBLE_EQ(one->positions[0].x, 44 + (300 - 64) / 2.0) << "one point sits in the middle";
  EXPECT_DOUBLE_EQ(one->positions[0].y, 18 + (200 - 40) / 2.0);
  const auto zero = scatter_layout(std::vector<ScatterPoint>{point("Z", 0, 0)}, 300, 200);
  EXPECT_DOUBLE_EQ(zero->x_min, -1) << "a zero value is padded by 1";

  // Both sides of the plot must be at least 20 px: 84 - 64 = 20 is accepted, while 83 - 64 and 59
  // - 40 give 19. No points means no layout either.
  EXPECT_FALSE(scatter_layout(nine, 83, 200)) << "plot width 19";
  EXPECT_TRUE(scatter_layout(nine, 84, 200));
  EXPECT_FALSE(scatter_layout(nine, 300, 59)) << "plot height 19";
  EXPECT_FALSE(scatter_layout({}, 300, 200));
  EXPECT_EQ(scatter_median({3, 1, 4, 2}), 3) << "the upper middle, no averaging";
}

TEST(ScatterAxes, RoundedTicksAndTheirTexts) {
  struct Case {
    double a, b;
    std::vector<double> ticks;
  };
  // Ticks stay inside the range instead of widening it: 3.2 to 47.9 with a step of 10 starts at 10
  // and ends at 40. Equal ends give that one value and reversed ends give none.
  const Case cases[] = {
      {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {3.2, 47.9, {10, 20, 30, 40}},
      {0.9, 1.1, {0.9, 0.95, 1, 1.05, 1.1}},
      {2, 2, {2}},
      {3, 2, {}},
  };
  for (const Case& c : cases) {
    const auto ticks = nice_ticks(c.a, c.b);
    // Stops the case when the counts differ, because the loop below indexes the expected list by
    // the size of the computed one.
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.a << " … " << c.b;
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.a << " … " << c.b;
  }
  EXPECT_EQ(scatter_tooltip_value(core::dec("0.05"), true), "+5.0%");
  EXPECT_EQ(scatter_tooltip_value(core::dec("12.3"), false), "12.3\u00d7");
}

// One axis reads at one precision: "5.0×" never stands beside "10×".
TEST(ScatterAxes, EachAxisWritesItsTicksAtOnePrecision) {
  struct Case {
    std::vector<double> ticks;
    bool percent;
    std::vector<std::string> texts;
  };
  const std::string x = "\u00d7";
  // The tick that needs the most places sets them for its whole axis: 2.5 turns 5 into "5.0", and
  // 0.95 turns 1 into "1.00". Percent axes sign values above zero with a plus but leave zero bare.
  const Case cases[] = {
      {{5, 10, 15, 20}, false, {"5" + x, "10" + x, "15" + x, "20" + x}},
      {{2.5, 5, 7.5, 10}, false, {"2.5" + x, "5.0" + x, "7.5" + x, "10.0" + x}},
      {{0.9, 0.95, 1, 1.05}, false, {"0.90" + x, "0.95" + x, "1.00" + x, "1.05" + x}},
      {{0, 0.05, 0.1}, true, {"0%", "+5%", "+10%"}},
      {{-0.01, -0.005, 0, 0.005}, true, {"-1.0%", "-0.5%", "0.0%", "+0.5%"}},
  };
  for (const Case& c : cases) EXPECT_EQ(scatter_tick_texts(c.ticks, c.percent), c.texts) << c.ticks.back();
  for (const Case& c : cases) {
    // The same ranges again with ticks from nice_ticks, whose values may differ from the lists
    // above, so the rule is checked rather than the exact texts.
    const auto ticks = nice_ticks(c.ticks.front(), c.ticks.back());
    const auto texts = scatter_tick_texts(ticks, c.percent);
    std::set<size_t> places;
    for (const std::string& t : texts) {
      const size_t point = t.find('.');
      places.insert(point == std::string::npos ? 0
                                               : t.find_first_not_of("0123456789", point + 1) - point - 1);
    }
    EXPECT_EQ(places.size(), 1u) << "the rounded ticks over " << c.ticks.front() << " … " << c.ticks.back();
  }
}

// A log axis marks round values (1, 2, 5 a decade), so its texts need no more places than
// a linear one: a tick at 10^0.5 would read "3.2×" beside "10×".
TEST(ScatterAxes, ALogAxisMarksRoundValues) {
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
  };
  // The wider the range, the fewer marks in each decade. 3 to 60 spans about 1.3 decades and uses
  // 1, 2 and 5; 0.8 to 400 spans about 2.7 and uses 1 and 3; 0.02 to 900 spans over 4 and keeps
  // only the powers of ten. 8 to 40, less than one decade, adds 15 and 30.
  const Case cases[] = {
      {3, 60, {5, 10, 20, 50}},
      {0.8, 400, {1, 3, 10, 30, 100, 300}},
      {0.02, 900, {0.1, 1, 10, 100}},
      {8, 40, {10, 15, 20, 30}},
  };
  for (const Case& c : cases) {
    const auto ticks = scatter_log_ticks(c.lo, c.hi);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.lo << " … " << c.hi;
    for (size_t i = 0; i < ticks.size(); ++i)
      EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.lo << " … " << c.hi;
  }
  EXPECT_EQ(scatter_tick_texts(scatter_log_ticks(3, 60), false),
            (std::vector<std::string>{"5\u00d7", "10\u00d7", "20\u00d7", "50\u00d7"}));
  // Zero has no logarithm, so a range that starts there gives no ticks.
  EXPECT_TRUE(scatter_log_ticks(0, 10).empty());
}

TEST(ScatterHover, TheNearestPointWithinTenPixelsTiesToTheEarlier) {
  ScatterLayout layout;
  // The third point lies exactly on the first, so index 0 must win over a coincident point as well
  // as over one at the same distance on the other side.
  layout.positions = {{100, 100}, {120, 100}, {100, 100}};
  EXPECT_EQ(scatter_hit(layout, {110, 100}), 0u) << "equal distance: the earlier point";
  EXPECT_EQ(scatter_hit(layout, {90, 100}), 0u) << "exactly 10 px";
  EXPECT_EQ(scatter_hit(layout, {89.99, 100}), std::nullopt) << "10.01 px";
  EXPECT_EQ(scatter_hit(layout, {119, 100}), 1u);
}

class ScatterPointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    hovered = scope.run([] { return reactive::create_signal(std::optional<size_t>()); });
    data.points = std::make_shared<const std::vector<ScatterPoint>>(
        std::vector<ScatterPoint>{point("AAA", 1, 10), point("BBB", 2, 12, true), point("CCC", 3, 11)});
    // Laid out at 300 by 200, the size the tests mostly pass on, so layout.positions[i] is exactly
    // where point i is hit and drawn. The dereference relies on that size being large enough.
    layout = *scatter_layout(*data.points, 300, 200);
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  reactive::Signal<std::optional<size_t>> hovered;
  ScatterData data;
  ScatterLayout layout;
  ScatterPointer pointer;
};

TEST_F(ScatterPointerTest, MovesHoverPressesClickAndLeavingClears) {
  // The result tells whether a repaint is needed. It is also true for a move within the reach of
  // the same point, since the tooltip moves with the pointer.
  EXPECT_TRUE(scatter_pointer_move(pointer, hovered, data, 300, 200, layout.positions[1]));
  EXPECT_EQ(hovered.get_untracked(), 1u);
  EXPECT_TRUE(scatter_pointer_move(pointer, hovered, data, 300, 200, layout.positions[1] + Point{1, 1}))
      << "the tooltip follows while a point stays hovered";
  // A click needs both halves: down remembers the hovered index, and up gives the label when the
  // same index is still hovered, then forgets it.
  scatter_pointer_down(pointer, hovered.get_untracked());
  EXPECT_EQ(scatter_pointer_up(pointer, hovered.get_untracked(), data), "BBB");
  EXPECT_EQ(scatter_pointer_up(pointer, hovered.get_untracked(), data), std::nullopt)
      << "pressed was cleared";

  scatter_pointer_down(pointer, 1);
  auto shrunk = data;
  // The data is swapped between press and release. Index 1 is still both pressed and hovered, but
  // the new list holds one point, so the index must be checked before it is used.
  shrunk.points =
      std::make_shared<const std::vector<ScatterPoint>>(std::vector<ScatterPoint>{point("AAA", 1, 1)});
  EXPECT_EQ(scatter_pointer_up(pointer, 1, shrunk), std::nullopt) << "an index past the list gives no click";

  EXPECT_TRUE(scatter_pointer_move(pointer, hovered, data, 300, 200, {0, 0}))
      << "off the point: repaint once";
  EXPECT_EQ(hovered.get_untracked(), std::nullopt);
  EXPECT_FALSE(scatter_pointer_move(pointer, hovered, data, 300, 200, {1, 1}))
      << "nothing hovered, nothing new";

  scatter_pointer_move(pointer, hovered, data, 300, 200, layout.positions[0]);
  EXPECT_TRUE(scatter_pointer_leave(pointer, hovered));
  EXPECT_FALSE(pointer.inside);
  EXPECT_EQ(hovered.get_untracked(), std::nullopt);
  // The first leave already cleared the hover, so the second has nothing to repaint.
  EXPECT_FALSE(scatter_pointer_leave(pointer, hovered));

  scatter_pointer_move(pointer, hovered, data, 300, 200, layout.positions[0]);
  // 80 px leaves a plot 16 px wide, under the smallest allowed, so there is no layout to hit. The
  // result is still true because the old hover has to be painted away.
  EXPECT_TRUE(scatter_pointer_move(pointer, hovered, data, 80, 200, layout.positions[0]));
  EXPECT_EQ(hovered.get_untracked(), std::nullopt) << "too small to lay out: the hover clears";
}

// 7 px per character, 11 high.
charts::TextSize fixed_measure(std::string_view text, const charts::TextStyle&) {
  // Counts bytes, not characters: a "·" or "×" takes two bytes in UTF-8 and measures 14 px. The
  // labels checked as boxes are plain ASCII.
  return {7.0 * static_cast<double>(text.size()), 11};
}

// Keeps the drawing order, which the tests rely on when they take the ring or the tooltip lines
// from the end.
template <class Op>
std::vector<Op> ops_of(const charts::Scene& scene) {
  std::vector<Op> out;
  for (const auto& op : scene)
    if (const auto* o = std::get_if<Op>(&op)) out.push_back(*o);
  return out;
}

TEST_F(ScatterPointerTest, TheSceneDrawsPointsLabelsAndTheHoverTooltip) {
  const auto look = charts::look_of(core::theme::built_in_default(), "Inter");
  EXPECT_TRUE(scatter_scene(data, 80, 200, pointer, std::nullopt, look, fixed_measure).empty());

  const auto still = scatter_scene(data, 300, 200, pointer, 1, look, fixed_measure);
  const auto dots = ops_of<charts::Dot>(still);
  ASSERT_EQ(dots.size(), 3u) << "no ring while the pointer is outside";
  // The highlighted point has the larger dot, 4.5 against 3.
  EXPECT_EQ(dots[1].radius, 4.5);
  EXPECT_EQ(dots[0].radius, 3);
  const auto texts = ops_of<charts::DrawText>(still);
  const auto label = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "BBB"; });
  ASSERT_NE(label, texts.end());
  EXPECT_EQ(label->style.weight, look.theme.fonts.weight_strong) << "the highlighted label is bold";
  // The last point's label would pass the plot's right edge: it goes to the left.
  const auto ccc = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "CCC"; });
  // From the point leftwards: the dot's radius of 3, a gap of 6 and the text's 3 * 7 = 21 px.
  EXPECT_DOUBLE_EQ(ccc->top_left.x, layout.positions[2].x - 3 - 6 - 21);

  pointer.inside = true;
  pointer.at = {250, 150};
  const auto hovered_scene = scatter_scene(data, 300, 200, pointer, 1, look, fixed_measure);
  const auto rings = ops_of<charts::Dot>(hovered_scene);
  ASSERT_EQ(rings.size(), 4u);
  EXPECT_EQ(rings.back().radius, 8) << "the ring of a highlighted point";
  const auto boxes = ops_of<charts::FillRoundedRect>(hovered_scene);
  ASSERT_EQ(boxes.size(), 1u);
  const Rect box = boxes[0].rect;
  // The plot ends at 44 + 236 = 280 and 18 + 160 = 178. From a pointer at 250, 150 the box would
  // pass both edges, so it is moved back to end on them.
  EXPECT_DOUBLE_EQ(box.x1, 280) << "pulled left to end at the plot's right edge";
  EXPECT_DOUBLE_EQ(box.y1, 178) << "and up to its bottom";
  // Three lines of 11 px with 8 px of padding above and below, 49 px in all, which puts the top of
  // the box at 129.
  EXPECT_DOUBLE_EQ(box.height(), 3 * 11 + 16);
  const auto lines = ops_of<charts::DrawText>(hovered_scene);
  // The tooltip is drawn last, so its three lines are counted from the end; labels and axis texts
  // come before them. The last line starts below the padding and two lines.
  EXPECT_EQ(lines[lines.size() - 3].text, "BBB · BBB Inc");
  EXPECT_EQ(lines[lines.size() - 1].top_left.y, box.y0 + 8 + 22);
}

// The hover card's figures and the axis ticks are read, in every built-in theme: 4.5:1 on the
// card and on the surface the chart sits on.
TEST_F(ScatterPointerTest, TicksAndTheHoverCardReadAtFourAndAHalfToOne) {
  // The card has to be showing: its three lines and its background are half of what is measured.
  pointer.inside = true;
  pointer.at = {250, 150};
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    const auto look = charts::look_of(t, "Inter");
    const auto scene = scatter_scene(data, 300, 200, pointer, 1, look, fixed_measure);
    const auto boxes = ops_of<charts::FillRoundedRect>(scene);
    ASSERT_EQ(boxes.size(), 1u);
    const core::theme::Color surface = *core::theme::token_color(t, core::theme::ThemeToken::BgSurface);
    const auto texts = ops_of<charts::DrawText>(scene);
    ASSERT_GE(texts.size(), 3u);
    for (size_t i = 0; i < texts.size(); ++i) {
      // The last three texts lie on the card, the others on the chart's surface. Adding 3 to i
      // avoids subtracting from an unsigned size.
      const bool on_card = i + 3 >= texts.size();
      // The small allowance keeps a ratio of exactly 4.5 from failing on rounding.
      EXPECT_GE(theme::contrast_ratio(texts[i].color, on_card ? boxes[0].color : surface), 4.5 - 1e-9)
          << texts[i].text;
    }
  }
}

// Companies on one x (the same growth) pile up: each label is drawn only where it crosses
// no other, the highlighted one first; every point keeps its dot.
TEST_F(ScatterPointerTest, LabelsThatWouldCrossAreLeftOut) {
  const auto look = charts::look_of(core::theme::built_in_default(), "Inter");
  std::vector<ScatterPoint> piled;
  // The y values run from 10 to 10.7 while FAR at 40 stretches the axis, so all eight points fall
  // within 4 px, less than the height of one 11 px label.
  for (int i = 0; i < 8; ++i) piled.push_back(point(("P" + std::to_string(i)).c_str(), 0, 10 + 0.1 * i));
  piled.push_back(point("HIGH", 0, 10.35, true));
  piled.push_back(point("FAR", 0, 40));
  ScatterData heap = data;
  heap.points = std::make_shared<const std::vector<ScatterPoint>>(piled);
  const auto scene = scatter_scene(heap, 300, 200, pointer, std::nullopt, look, fixed_measure);
  EXPECT_EQ(ops_of<charts::Dot>(scene).size(), piled.size());
  std::vector<std::string> labels;
  std::vector<Rect> boxes;
  for (const auto& t : ops_of<charts::DrawText>(scene)) {
    // The scene also holds the axis texts, which are skipped here. The remaining labels keep their
    // drawing order, so the first one in the list was placed first.
    if (t.text.front() != 'P' && t.text != "HIGH" && t.text != "FAR") continue;
    labels.push_back(t.text);
    boxes.push_back({t.top_left.x, t.top_left.y, t.top_left.x + 7.0 * t.text.size(), t.top_left.y + 11});
  }
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), "HIGH") << "the subject's label is placed first";
  EXPECT_NE(std::find(labels.begin(), labels.end(), "FAR"), labels.end());
  EXPECT_LT(labels.size(), piled.size()) << "the piled labels are thinned";
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].x0 < boxes[j].x1 && boxes[j].x0 < boxes[i].x1 && boxes[i].y0 < boxes[j].y1 &&
                   boxes[j].y0 < boxes[i].y1)
          << labels[i] << " crosses " << labels[j];
}

// A neighbour's label goes aside rather than away, and over a dense cloud no two labels
// cross, none leaves the plot and every point keeps its dot.
TEST_F(ScatterPointerTest, CrowdedLabelsMoveAsideOrStayOutButNeverCross) {
  const auto look = charts::look_of(core::theme::built_in_default(), "Inter");
  // Gives the label boxes by name together with the layout for the same points and size, so both
  // use one set of coordinates. The "XA" prefix separates labels from axis texts, and the names
  // must be unique because they are the map's keys.
  const auto labels_of = [&](const std::vector<ScatterPoint>& pts) {
    ScatterData d = data;
    d.points = std::make_shared<const std::vector<ScatterPoint>>(pts);
    const auto scene = scatter_scene(d, 400, 260, pointer, std::nullopt, look, fixed_measure);
    EXPECT_EQ(ops_of<charts::Dot>(scene).size(), pts.size());
    std::map<std::string, Rect> out;
    for (const auto& t : ops_of<charts::DrawText>(scene))
      if (t.text.starts_with("XA"))
        out[t.text] = {t.top_left.x, t.top_left.y, t.top_left.x + 7.0 * t.text.size(), t.top_left.y + 11};
    return std::pair{out, *scatter_layout(pts, 400, 260)};
  };
  const auto crosses = [](const Rect& a, const Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  };

  // Two companies a few pixels apart on one level: the second label no longer drops out.
  const std::vector<ScatterPoint> neighbours = {point("XAAD", 10, 20), point("XAAE", 10.3, 20),
                                                point("XAAF", 0, 5), point("XAAG", 40, 60)};
  const auto [near_labels, near_layout] = labels_of(neighbours);
  ASSERT_TRUE(near_labels.contains("XAAD") && near_labels.contains("XAAE"));
  EXPECT_FALSE(crosses(near_labels.at("XAAD"), near_labels.at("XAAE")));
  for (const auto& [label, box] : near_labels)
    for (size_t j = 0; j < neighbours.size(); ++j) {
      const Point q = near_layout.positions[j];
      if (neighbours[j].label != label) {
        // A label must also stay off the 3 px dots of the other points; its own point is left out
        // of the check.
        EXPECT_FALSE(crosses(box, {q.x - 3, q.y - 3, q.x + 3, q.y + 3})) << label;
      }
    }

  std::vector<ScatterPoint> cloud;
  for (int i = 0; i < 40; ++i) {
    // The remainders scatter the points without randomness. x repeats every 23 steps and y every
    // 29, so no two of the 40 points coincide.
    const double x = 10 + (i * 37 % 23) * 0.4, y = 20 + (i * 53 % 29) * 0.5;
    cloud.push_back(
        point("XA" + std::string(1, char('A' + i / 26)) + std::string(1, char('A' + i % 26)), x, y, i == 7));
  }
  const auto [cloud_labels, cloud_layout] = labels_of(cloud);
  EXPECT_TRUE(cloud_labels.contains(cloud[7].label)) << "the subject is labelled first";
  EXPECT_GT(cloud_labels.size(), 4u);
  EXPECT_LT(cloud_labels.size(), cloud.size()) << "the cloud is thinned";
  for (auto a = cloud_labels.begin(); a != cloud_labels.end(); ++a) {
    const Rect& plot = cloud_layout.plot;
    EXPECT_TRUE(a->second.x0 >= plot.x0 && a->second.x1 <= plot.x1 && a->second.y0 >= plot.y0 &&
                a->second.y1 <= plot.y1)
        << a->first;
    // Starts after a, so each pair is compared once and no label with itself.
    for (auto b = std::next(a); b != cloud_labels.end(); ++b)
      EXPECT_FALSE(crosses(a->second, b->second)) << a->first << " crosses " << b->first;
  }
}

// Over a cloud where some labels find no place clear of the others' dots (a tag's members
// piled near zero on a linear axis), such a label is left out rather than drawn over a
// neighbour's dot; its point stays, and resting on it names it.
TEST_F(ScatterPointerTest, NoLabelCoversAnotherPoint) {
  const auto look = charts::look_of(core::theme::built_in_default(), "Inter");
  // The two high values stretch the y axis to 390, which squeezes the other 22 points, all between
  // 0 and 24, into about 11 px. The zeros among them keep the axis linear.
  std::vector<ScatterPoint> pile = {point("XAAU", 11, 390), point("XACW", -3, 300)};
  for (int i = 0; i < 22; ++i)
    pile.push_back(point("XB" + std::string(1, char('A' + i)), -11 + i * 2.1, (i * 7 % 5) * 6));
  ScatterData d = data;
  d.points = std::make_shared<const std::vector<ScatterPoint>>(pile);
  const auto layout = *scatter_layout(pile, 400, 220);
  const auto scene = scatter_scene(d, 400, 220, pointer, std::nullopt, look, fixed_measure);
  EXPECT_EQ(ops_of<charts::Dot>(scene).size(), pile.size()) << "every point keeps its dot";
  size_t labelled = 0;
  for (const auto& t : ops_of<charts::DrawText>(scene)) {
    // Texts that match no point's label are axis texts and are skipped.
    const auto own = std::find_if(pile.begin(), pile.end(), [&](const auto& p) { return p.label == t.text; });
    if (own == pile.end()) continue;
    ++labelled;
    const Rect box{t.top_left.x, t.top_left.y, t.top_left.x + 7.0 * t.text.size(), t.top_left.y + 11};
    for (size_t j = 0; j < pile.size(); ++j) {
      if (pile[j].label == t.text) continue;
      const Point q = layout.positions[j];
      EXPECT_FALSE(box.x0 < q.x + 3 && q.x - 3 < box.x1 && box.y0 < q.y + 3 && q.y - 3 < box.y1)
          << t.text << " covers " << pile[j].label;
    }
  }
  EXPECT_GT(labelled, 4u);
  EXPECT_LT(labelled, pile.size()) << "the pile is thinned";
  // A point left unlabelled names itself under the pointer.
  for (size_t i = 0; i < pile.size(); ++i) {
    const auto& texts = ops_of<charts::DrawText>(scene);
    if (std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == pile[i].label; }))
      continue;
    // Places the pointer right on the unlabelled point and passes its index as hovered, as a
    // pointer move there would. Only the first such point is tried.
    ScatterPointer on{true, layout.positions[i], false};
    const auto hovered = scatter_scene(d, 400, 220, on, i, look, fixed_measure);
    const auto& lines = ops_of<charts::DrawText>(hovered);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& t) {
      return t.text == pile[i].label + " \u00b7 " + pile[i].name;
    })) << pile[i].label;
    break;
  }
}

}  // namespace
}  // namespace vek::app::components
