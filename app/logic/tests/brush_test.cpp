#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/window/charts/brush.h"
#include "core/chart/range.h"

namespace vek::app {
namespace {
namespace brush_test {

using brush::BrushData;
using brush::BrushDrag;
using brush::BrushPoint;
using charts::ThemeToken;
using testing::fake_measure;
using testing::ops_of;
using testing::test_look;

constexpr int64_t kDay = 86400;
constexpr int64_t kT0 = 1'704'067'200;  // 2024-01-01 00:00 UTC

core::Date day(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

std::vector<BrushPoint> ramp(size_t n, int64_t t0 = kT0, int64_t step = kDay) {
  std::vector<BrushPoint> out;
  for (size_t i = 0; i < n; ++i)
    out.emplace_back(t0 + static_cast<int64_t>(i) * step, static_cast<double>(i));
  return out;
}

TEST(BrushDownsample120, KeepsShortSeriesAndAveragesLongOnesInto120Buckets) {
  EXPECT_TRUE(brush::downsample_120({}).empty());
  const auto exact = ramp(120);
  EXPECT_EQ(brush::downsample_120(exact), exact);

  // 121 points: the first 119 buckets hold one point each, the last two.
  const auto in = ramp(121);
  const auto out = brush::downsample_120(in);
  ASSERT_EQ(out.size(), 120u);
  for (size_t i = 0; i < 119; ++i) EXPECT_EQ(out[i], in[i]) << i;
  EXPECT_EQ(out[119].first, (in[119].first + in[120].first) / 2);
  EXPECT_DOUBLE_EQ(out[119].second, 119.5);
}

TEST(BrushDownsample120, MeanTimeTruncatesTowardZeroAndSurvivesLargeSums) {
  // Two points a second apart average to the earlier second, also before 1970.
  std::vector<BrushPoint> neg = ramp(240, -1'000'001, 1);
  auto out = brush::downsample_120(neg);
  ASSERT_EQ(out.size(), 120u);
  EXPECT_EQ(out[0].first, -1'000'000);  // (-1000001 + -1000000) / 2 = -1000000.5, toward zero
  EXPECT_DOUBLE_EQ(out[0].second, 0.5);

  // Times whose bucket sum passes 64 bits still average to their own scale.
  const int64_t big = INT64_MAX / 2;
  std::vector<BrushPoint> large = ramp(600, big, 1);
  out = brush::downsample_120(large);
  ASSERT_EQ(out.size(), 120u);
  EXPECT_EQ(out[0].first, big + 2);  // mean of big .. big+4
  EXPECT_EQ(out[119].first, big + 597);
}

// A 1000 × 40 strip over 100 days from kT0, in a scope of the test's own.
class BrushStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      BrushData d;
      d.domain = std::pair<int64_t, int64_t>{kT0, kT0 + 100 * kDay};
      d.points = ramp(101);
      d.selection = {kT0 + 20 * kDay, kT0 + 40 * kDay};
      strip.data = reactive::create_signal(std::make_shared<const BrushData>(d));
      strip.range = reactive::create_signal(core::TimeRange{});
      range_writes = std::make_shared<int>(-1);
      reactive::create_effect([range = strip.range, writes = range_writes] {
        range.track();
        ++*writes;
      });
    });
    strip.width = 1000;
    strip.height = 40;
  }
  void TearDown() override { scope.dispose(); }

  void set_data(BrushData d) { strip.data.set(std::make_shared<const BrushData>(std::move(d))); }
  // The pixel of a time in the strip above.
  static double x(int64_t t) { return 1000.0 * static_cast<double>(t - kT0) / (100.0 * kDay); }
  std::pair<int64_t, int64_t> selection() const { return strip.data.get_untracked()->selection; }
  charts::Scene scene() const { return brush::paint(strip, test_look(), fake_measure()); }

  reactive::Scope scope;
  brush::BrushStrip strip;
  std::shared_ptr<int> range_writes;
};

TEST_F(BrushStripTest, DomainFallsBackToThePointsAndDegenerateInputsDrawLess) {
  BrushData d;
  d.domain = std::pair<int64_t, int64_t>{500, 500};
  d.points = {{100, 1}, {200, 2}};
  EXPECT_EQ(brush::domain_of(d), (brush::Domain{100, 200}));
  d.points = {{100, 1}};
  EXPECT_FALSE(brush::domain_of(d));

  // No domain: only the background and its frame.
  set_data(d);
  EXPECT_EQ(scene().size(), 2u);

  // Under 4 px either way: nothing.
  set_data(*strip.data.get_untracked());
  for (auto [w, h] : {std::pair{3.9, 40.0}, std::pair{1000.0, 3.9}}) {
    strip.width = w;
    strip.height = h;
    EXPECT_TRUE(scene().empty()) << w << " x " << h;
  }
}

TEST_F(BrushStripTest, OverviewIsAnAreaThinnedToTheWidthOrAFlatLine) {
  struct Case {
    size_t points;
    double width;
    size_t drawn;
  };
  for (const Case& c :
       {Case{3000, 1000, 2000}, Case{3000, 300, 800}, Case{500, 1000, 500}, Case{3000, 2000, 2500}}) {
    BrushData d;
    d.points = ramp(c.points, kT0, 3600);
    set_data(d);
    strip.width = c.width;
    const auto areas = ops_of<charts::FillPolygon>(scene());
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].points.size(), c.drawn + 2)
        << c.points << " in " << c.width;  // and the two floor corners
    EXPECT_EQ(areas[0].color, charts::token_color(test_look(), ThemeToken::BrushOverviewFill));
    // The top of the data range sits 4 px below the top edge, the bottom 4 px above the floor.
    double top = 1e9, bottom = -1e9;
    for (size_t i = 1; i + 1 < areas[0].points.size(); ++i) {
      top = std::min(top, areas[0].points[i].y);
      bottom = std::max(bottom, areas[0].points[i].y);
    }
    EXPECT_DOUBLE_EQ(top, 4);
    EXPECT_DOUBLE_EQ(bottom, 36);
  }

  BrushData flat;
  flat.points = {{kT0, 5}, {kT0 + kDay, 5}, {kT0 + 2 * kDay, 5}};
  set_data(flat);
  strip.width = 1000;
  const charts::Scene s = scene();
  EXPECT_TRUE(ops_of<charts::FillPolygon>(s).empty());
  const auto lines = ops_of<charts::StrokeLine>(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].from.y, 20);
  EXPECT_EQ(lines[0].to.x, 1000);
  EXPECT_EQ(lines[0].color, charts::token_color(test_look(), ThemeToken::TextTertiary));
}

TEST_F(BrushStripTest, PressGrabsTheNearHandleTheStartFirstOrTheWindow) {
  struct Case {
    std::pair<int64_t, int64_t> selection;
    double x;
    std::optional<BrushDrag> grabbed;
  };
  const int64_t a = kT0 + 20 * kDay, b = kT0 + 40 * kDay;
  for (const Case& c : {
           Case{{a, b}, x(a) + 6, BrushDrag::StartHandle},
           Case{{a, b}, x(b) - 6, BrushDrag::EndHandle},
           Case{{a, b}, x(a) + 50, BrushDrag::Window},
           Case{{a, b}, x(b) + 7, std::nullopt},
           // Handles 4 px apart: the start wins when both are in reach.
           Case{{a, a + 34560}, x(a) + 2, BrushDrag::StartHandle},
       }) {
    BrushData d = *strip.data.get_untracked();
    d.selection = c.selection;
    set_data(d);
    brush::press(strip, c.x);
    EXPECT_EQ(strip.drag, c.grabbed) << c.x;
    brush::release(strip, c.x, 10);
  }
  // Grabbing the window keeps the pointer's offset into it.
  brush::press(strip, x(a) + 50);
  EXPECT_EQ(strip.grab_offset, 5 * kDay);
}

TEST_F(BrushStripTest, DraggingMovesTheWindowKeepsADayAndStaysInTheDomain) {
  const int64_t a = kT0 + 20 * kDay, b = kT0 + 40 * kDay, end = kT0 + 100 * kDay;
  struct Case {
    const char* name;
    double press_x;
    double move_x;
    std::pair<int64_t, int64_t> expected;
    std::pair<int64_t, int64_t> from = {kT0 + 20 * kDay, kT0 + 40 * kDay};
  };
  for (const Case& c : {
           Case{"end handle out", x(b), x(kT0 + 60 * kDay), {a, kT0 + 60 * kDay}},
           Case{"start past the end swaps the ends", x(a), x(kT0 + 50 * kDay), {b, kT0 + 50 * kDay}},
           // Three hours short of the end: a window is at least a day from the dragged start.
           Case{"one day minimum", x(a), x(b - 3 * 3600), {b - 3 * 3600, b - 3 * 3600 + kDay}},
           Case{"window keeps its length", x(a) + 100, x(a) + 200, {a + 10 * kDay, b + 10 * kDay}},
           Case{"window pinned at the end", x(a) + 100, 990, {end - 20 * kDay, end}},
           Case{"window held at the start", x(a) + 100, -50, {kT0, kT0 + 20 * kDay}},
           // The domain's end cuts the one-day minimum short.
           Case{"end cuts the minimum", x(a), x(end - 3 * 3600), {end - 3 * 3600, end}, {a, end}},
       }) {
    BrushData d = *strip.data.get_untracked();
    d.selection = c.from;
    set_data(d);
    ASSERT_TRUE(brush::press(strip, c.press_x)) << c.name;
    EXPECT_TRUE(brush::move(strip, c.move_x, 10));
    EXPECT_EQ(selection(), c.expected) << c.name;
    brush::release(strip, c.move_x, 10);
  }
}

TEST_F(BrushStripTest, ReleasePublishesTheUtcDaysOnlyAfterAMove) {
  auto live = scope.run([] { return reactive::create_signal(std::optional<brush::Window>()); });
  strip.live_range = live;
  const int64_t a = kT0 + 20 * kDay, b = kT0 + 40 * kDay;

  // Press and release in place: nothing is published.
  brush::press(strip, x(b));
  brush::release(strip, x(b), 10);
  EXPECT_EQ(*range_writes, 0);

  brush::press(strip, x(b));
  brush::move(strip, x(kT0 + 70 * kDay) + 0.05, 10);
  EXPECT_EQ(selection().first, a);
  EXPECT_GT(selection().second, kT0 + 70 * kDay);
  EXPECT_EQ(live.get_untracked(), (brush::Window{double(a), double(selection().second)}));
  brush::release(strip, 2000, 10);  // released outside the strip
  EXPECT_EQ(*range_writes, 1);
  const core::TimeRange r = strip.range.get_untracked();
  EXPECT_EQ(r.kind, core::TimeRange::Kind::Custom);
  EXPECT_EQ(r.from, day(2024, 1, 21));
  EXPECT_EQ(r.to, day(2024, 3, 11));
  EXPECT_FALSE(live.get_untracked());
  EXPECT_FALSE(strip.drag);
  EXPECT_FALSE(strip.hovered);

  // A window ending at 0 publishes nothing.
  BrushData d;
  d.domain = std::pair<int64_t, int64_t>{-100 * kDay, 0};
  d.selection = {-50 * kDay, -10 * kDay};
  set_data(d);
  brush::press(strip, 900);
  brush::move(strip, 1000, 10);
  EXPECT_EQ(selection(), (std::pair<int64_t, int64_t>{-50 * kDay, 0}));
  brush::release(strip, 1000, 10);
  EXPECT_EQ(*range_writes, 1);
}

TEST_F(BrushStripTest, AnExternalWindowIsShownThenAdoptedByThePress) {
  auto ext = scope.run([] { return reactive::create_signal(std::optional<brush::Window>()); });
  strip.external_range = ext;
  const int64_t a = kT0 + 60 * kDay, b = kT0 + 80 * kDay;
  ext.set(brush::Window{a + 0.7, b + 0.2});

  const auto band = [&] {
    for (const auto& r : ops_of<charts::FillRect>(scene())) {
      if (r.color == charts::token_color(test_look(), ThemeToken::BrushWindow)) return r.rect;
    }
    return charts::Rect{};
  };
  EXPECT_DOUBLE_EQ(band().x0, x(a));
  EXPECT_DOUBLE_EQ(band().x1, x(b));

  EXPECT_TRUE(brush::press(strip, x(b)));
  EXPECT_EQ(strip.drag, BrushDrag::EndHandle);
  EXPECT_EQ(selection(), (std::pair<int64_t, int64_t>{a, b}));
  EXPECT_FALSE(ext.get_untracked());
  brush::move(strip, x(b) + 100, 10);
  EXPECT_EQ(selection(), (std::pair<int64_t, int64_t>{a, b + 10 * kDay}));
}

TEST(BrushLabels, RangeTextDropsTheSharedYearAndPairsKeepTheirGap) {
  EXPECT_EQ(brush::range_label_text(day(2024, 1, 5), day(2024, 3, 3), "8w"),
            "Jan 5 \u2013 Mar 3, 2024 \u00b7 8w");
  EXPECT_EQ(brush::range_label_text(day(2023, 12, 20), day(2024, 1, 15), "4w"),
            "Dec 20, 2023 \u2013 Jan 15, 2024 \u00b7 4w");

  struct Case {
    double wa, wb, xa, xb, W;
    std::pair<double, double> expected;
  };
  for (const Case& c : {
           Case{40, 40, 100, 300, 1000, {80, 280}},    // far apart: each centred on its end
           Case{40, 40, 100, 120, 1000, {68, 112}},    // too close: pushed apart around the middle
           Case{40, 40, 0, 10, 1000, {2, 46}},         // at the left edge
           Case{40, 40, 995, 1000, 1000, {914, 958}},  // at the right edge
       }) {
    EXPECT_EQ(brush::place_label_pair(c.wa, c.wb, c.xa, c.xb, c.W), c.expected) << c.xa << " " << c.xb;
  }
}

TEST_F(BrushStripTest, LabelsFollowTheDragTheExternalWindowAndTheHover) {
  const auto pills = [&] {
    std::vector<std::string> out;
    const charts::Scene s = scene();
    const auto texts = ops_of<charts::DrawText>(s);
    for (const auto& t : texts) {
      if (t.color == charts::token_color(test_look(), ThemeToken::TextInverse)) out.push_back(t.text);
    }
    return out;
  };
  // Idle, not hovered: no label; hovered: one pill for the window.
  EXPECT_TRUE(pills().empty());
  brush::move(strip, 500, 10);
  EXPECT_EQ(pills(), std::vector<std::string>{"Jan 21 \u2013 Feb 10, 2024 \u00b7 20d"});
  EXPECT_TRUE(brush::leave(strip));
  EXPECT_TRUE(pills().empty());

  // A window dragged narrow collapses its chips into one pill: Jan 5 to Mar 3, 2024.
  BrushData d = *strip.data.get_untracked();
  d.domain = std::pair<int64_t, int64_t>{kT0, kT0 + 1000 * kDay};
  d.selection = {kT0 + 3 * kDay, kT0 + 61 * kDay};
  set_data(d);
  brush::press(strip, 30);
  brush::move(strip, 31, 10);  // a day on: Jan 5 to Mar 3
  ASSERT_EQ(strip.drag, BrushDrag::Window);
  EXPECT_EQ(pills(), std::vector<std::string>{"Jan 5 \u2013 Mar 3, 2024 \u00b7 8w"});
  brush::release(strip, 31, 10);

  // A wide window dragged by an end: that end's date chip and the span pill.
  d.selection = {kT0, kT0 + 500 * kDay};
  set_data(d);
  brush::press(strip, 500);
  brush::move(strip, 600, 10);
  const auto texts = testing::texts_of(scene());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Aug 23, 2025"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), core::range::span_label(600 * kDay)), texts.end());
}

}  // namespace brush_test
}  // namespace
}  // namespace vek::app
