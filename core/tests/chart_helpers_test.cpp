/*
 * Checks the small pure functions behind a chart: reading an indicator from its text form, placing
 * and navigating panes, labelling a time span, projecting a point and snapping to a bar. They are
 * independent of each other and keep no state between calls. The tables concentrate on boundaries,
 * where rounding, ties, empty ranges or extreme 64-bit values decide the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/drawing_geometry.h"
#include "core/chart/drawing_snap.h"
#include "core/chart/indicator.h"
#include "core/chart/layout.h"
#include "core/chart/range.h"
#include "time_helpers.h"

namespace vek::core {
namespace {

using time_testing::at_secs;
TEST(IndicatorSpec, NamesAndWindow) {
  struct Case {
    const char* text;
    IndicatorKind kind;
    const char* window;  // nullptr: no parameters
  };
  // Several spellings lead to one kind, such as "dd" and "drawdown". A colon with nothing after it
  // counts as no parameter, so "sma:" equals "sma". The window stays text and is not checked here:
  // "50:3" is accepted as it stands.
  const Case cases[] = {
      {"sma:50", IndicatorKind::Sma, "50"},
      {"sma:", IndicatorKind::Sma, nullptr},
      {"rsi", IndicatorKind::Rsi, nullptr},
      {"macd:12", IndicatorKind::Macd, "12"},
      {"bb", IndicatorKind::BollingerBands, nullptr},
      {"bollinger_bands:20", IndicatorKind::BollingerBands, "20"},
      {"dd", IndicatorKind::Drawdown, nullptr},
      {"drawdown", IndicatorKind::Drawdown, nullptr},
      {"rcorr:30", IndicatorKind::RollingCorrelation, "30"},
      {"rolling_correlation", IndicatorKind::RollingCorrelation, nullptr},
      {"volume_ma:10", IndicatorKind::VolumeMa, "10"},
      {"ema: 7 ", IndicatorKind::Ema, " 7 "},    // kept as written
      {"sma:50:3", IndicatorKind::Sma, "50:3"},  // split at the first colon only
      {"wma", IndicatorKind::Wma, nullptr},
      {"vwap", IndicatorKind::Vwap, nullptr},
      {"atr", IndicatorKind::Atr, nullptr},
      {"obv", IndicatorKind::Obv, nullptr},
  };
  for (const auto& c : cases) {
    const auto inst = indicator::parse_spec(c.text);
    ASSERT_TRUE(inst.has_value()) << c.text;
    EXPECT_EQ(inst->kind, c.kind) << c.text;
    if (c.window) {
      EXPECT_EQ(inst->params, (std::map<std::string, std::string>{{"window", c.window}})) << c.text;
    } else {
      EXPECT_TRUE(inst->params.empty()) << c.text;
    }
    // The text form carries no style or target, so every parsed indicator starts with these
    // defaults.
    EXPECT_EQ(inst->style, (IndicatorStyle{std::nullopt, 1.5, true}));
    EXPECT_EQ(inst->target, IndicatorTarget::Main);
  }
  // Names must match exactly: capitals, a leading space, a longer word or a shortened one are all
  // refused.
  for (const char* bad : {"SMA:50", "sma 50", " sma", "", ":50", "smaa", "bollinger"}) {
    EXPECT_FALSE(indicator::parse_spec(bad).has_value()) << bad;
  }
}

TEST(LayoutPresetCells, ThreeIsTallLeftAndTwoStackedRight) {
  // Each cell is row, column, row span and column span, listed in pane order. {0, 1, 1, 1} is thus
  // the second column of the first row, which is what TwoHorizontal means by side by side.
  EXPECT_EQ(placements(LayoutPreset::Single), (std::vector<PaneLayout>{{0, 0, 1, 1}}));
  EXPECT_EQ(placements(LayoutPreset::TwoHorizontal), (std::vector<PaneLayout>{{0, 0, 1, 1}, {0, 1, 1, 1}}));
  EXPECT_EQ(placements(LayoutPreset::TwoVertical), (std::vector<PaneLayout>{{0, 0, 1, 1}, {1, 0, 1, 1}}));
  // The first pane spans both rows; the row span of 2 makes it the tall one.
  EXPECT_EQ(placements(LayoutPreset::Three),
            (std::vector<PaneLayout>{{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}}));
  EXPECT_EQ(placements(LayoutPreset::TwoByTwo),
            (std::vector<PaneLayout>{{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}}));
}

TEST(LayoutPresetNeighbor, EveryPaneAndDirection) {
  using D = PaneDirection;
  constexpr std::optional<size_t> kNo;
  struct Case {
    LayoutPreset preset;
    size_t pane;
    std::optional<size_t> up, down, left, right;
  };
  // In Three, the tall pane touches both panes on its right, and moving right picks the upper one,
  // pane 1. Both of those lead back to pane 0, so going right and then left from pane 2 ends at
  // pane 1. There is no wrapping at the edges.
  const Case cases[] = {
      {LayoutPreset::Single, 0, kNo, kNo, kNo, kNo},
      {LayoutPreset::TwoHorizontal, 0, kNo, kNo, kNo, 1},
      {LayoutPreset::TwoHorizontal, 1, kNo, kNo, 0, kNo},
      {LayoutPreset::TwoVertical, 0, kNo, 1, kNo, kNo},
      {LayoutPreset::TwoVertical, 1, 0, kNo, kNo, kNo},
      {LayoutPreset::Three, 0, kNo, kNo, kNo, 1},
      {LayoutPreset::Three, 1, kNo, 2, 0, kNo},
      {LayoutPreset::Three, 2, 1, kNo, 0, kNo},
      {LayoutPreset::TwoByTwo, 0, kNo, 2, kNo, 1},
      {LayoutPreset::TwoByTwo, 1, kNo, 3, 0, kNo},
      {LayoutPreset::TwoByTwo, 2, 0, kNo, kNo, 3},
      {LayoutPreset::TwoByTwo, 3, 1, kNo, 2, kNo},
      // Panes the layout does not have.
      {LayoutPreset::Single, 1, kNo, kNo, kNo, kNo},
      {LayoutPreset::Three, 3, kNo, kNo, kNo, kNo},
      {LayoutPreset::TwoByTwo, 4, kNo, kNo, kNo, kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.preset) << " pane " << c.pane);
    EXPECT_EQ(neighbor(c.preset, c.pane, D::Up), c.up);
    EXPECT_EQ(neighbor(c.preset, c.pane, D::Down), c.down);
    EXPECT_EQ(neighbor(c.preset, c.pane, D::Left), c.left);
    EXPECT_EQ(neighbor(c.preset, c.pane, D::Right), c.right);
  }
}

TEST(SpanLabel, Table) {
  constexpr int64_t kDay = 86400;
  // The unit changes at 21 days, 61 days and one year, and the count is rounded within it: 60 days
  // is 8.57 weeks, shown as 9w. 1000 days is about 32.9 months, so 33, or 2y 9m. From ten years on
  // the months are left out, as with 3800 days, which is about 10 years and 5 months. Anything
  // shorter than a day, even a negative span, reads 1d.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "1d"},
      {-5 * kDay, "1d"},
      {kDay / 2, "1d"},      // half a day rounds away from zero
      {kDay / 2 - 1, "1d"},  // rounds to 0, counted as 1
      {kDay + kDay / 2, "2d"},
      {20 * kDay, "20d"},
      {21 * kDay, "3w"},
      {60 * kDay, "9w"},
      {61 * kDay, "2m"},
      {364 * kDay, "1y"},  // 12 months
      {365 * kDay, "1y"},
      {548 * kDay, "1y 6m"},
      {730 * kDay, "2y"},  // 11.98 months carry into a year
      {3650 * kDay, "10y"},
      {3800 * kDay, "10y"},
      {1000 * kDay, "2y 9m"},
      {INT64_MAX, "292271023045y"},
      {INT64_MIN, "1d"},
  };
  for (const auto& [secs, label] : cases) EXPECT_EQ(range::span_label(secs), label) << secs;
}

TEST(ProjectPoint, LinearAndLogScales) {
  // Here x = (seconds − 1000) × 0.4 and y = (200 − price) × 3.
  PaneTransform pane{1000, 2000, dec("100"), dec("200"), 400, 300, false};
  auto p = drawing_geometry::project_point(pane, at_secs(1500), dec("150"));
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 200);
  EXPECT_DOUBLE_EQ(p->y, 150);
  // Sub-second parts are dropped; points outside the pane are not clamped.
  p = drawing_geometry::project_point(pane, at_secs(2500) + std::chrono::milliseconds(900), dec("50"));
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 600);
  EXPECT_DOUBLE_EQ(p->y, 450);

  PaneTransform log = pane;
  log.log_scale = true;
  log.price_min = dec("10");
  log.price_max = dec("1000");
  p = drawing_geometry::project_point(log, at_secs(1000), dec("100"));
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 0);
  EXPECT_NEAR(p->y, 150, 1e-9);  // 100 is half-way between 10 and 1000 on a log axis

  // A value at or below zero has no place on a log axis: no point, never a NaN.
  EXPECT_FALSE(drawing_geometry::project_point(log, at_secs(1500), dec("0")));
  EXPECT_FALSE(drawing_geometry::project_point(log, at_secs(1500), dec("-3")));

  // A log scale whose lower bound is 0 is drawn linearly, so 0 has its place.
  PaneTransform zero_low = log;
  zero_low.price_min = dec("0");
  zero_low.price_max = dec("100");
  p = drawing_geometry::project_point(zero_low, at_secs(1500), dec("0"));
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->y, 300);
  // On the linear fallback 25 lies a quarter of the way up, which is 225 of 300 pixels from the
  // top.
  p = drawing_geometry::project_point(zero_low, at_secs(1500), dec("25"));
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->y, 225);
}

TEST(ProjectPoint, DegeneratePanes) {
  const PaneTransform ok{0, 100, dec("1"), dec("2"), 10, 10, false};
  struct Case {
    const char* what;
    PaneTransform pane;
  };
  // Changes a copy of a working pane, so each case has exactly one defect and a point returned by
  // mistake can be traced to it.
  auto with = [&](auto change) {
    PaneTransform p = ok;
    change(p);
    return p;
  };
  const Case cases[] = {
      {"no width", with([](PaneTransform& p) { p.width = 0; })},
      {"no height", with([](PaneTransform& p) { p.height = 0; })},
      {"no time span", with([](PaneTransform& p) { p.time_end = p.time_start; })},
      {"100 to 100", with([](PaneTransform& p) {
         p.price_min = dec("100");
         p.price_max = dec("100.00");
       })},
      {"0 to 0", with([](PaneTransform& p) {
         p.price_min = dec("0");
         p.price_max = dec("0");
       })},
      {"-5 to -5", with([](PaneTransform& p) {
         p.price_min = dec("-5");
         p.price_max = dec("-5");
       })},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(drawing_geometry::project_point(c.pane, at_secs(50), dec("1.5"))) << c.what;
  }
  // A tiny range after the log step gives the middle of the pane.
  PaneTransform tiny{0, 100, dec("1"), dec("1.0000000000001"), 10, 10, true};
  auto p = drawing_geometry::project_point(tiny, at_secs(50), dec("7"));
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->y, 5);
  // Extreme time bounds do not overflow.
  PaneTransform wide{INT64_MIN, INT64_MAX, dec("1"), dec("2"), 10, 10, false};
  p = drawing_geometry::project_point(wide, at_secs(0), dec("1.5"));
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 5, 1e-9);
}

TEST(NearestBar, TiesGoToTheEarlierBar) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  const Instant t0 = at_secs(36000);  // 10:00
  // The gaps are uneven, 2 and 3 minutes, so a tie has to be found by distance and not by
  // position. The target at 3:30 is 90 seconds from both neighbours and goes to the bar at 2.
  const std::vector<Instant> bars = {t0, t0 + minutes(2), t0 + minutes(5)};
  const std::pair<Instant, Instant> cases[] = {
      {t0 + minutes(1), t0},  // equally far: the earlier
      {t0 + seconds(90), t0 + minutes(2)},
      {t0 + seconds(59), t0},
      {t0 + minutes(2), t0 + minutes(2)},   // exact
      {t0 - minutes(30), t0},               // before the first
      {t0 + minutes(50), t0 + minutes(5)},  // after the last
      {t0 + minutes(5), t0 + minutes(5)},
      {t0 + seconds(210), t0 + minutes(2)},  // 3:30 is equally far from 2 and 5
  };
  for (const auto& [target, expected] : cases) {
    EXPECT_EQ(drawing_snap::nearest_bar(bars, target), expected) << target.time_since_epoch().count();
  }
  const std::vector<Instant> one = {t0};
  EXPECT_EQ(drawing_snap::nearest_bar(one, t0 + minutes(9)), t0);
  // Without bars there is nothing to snap to, and the result is empty instead of the target
  // itself.
  EXPECT_FALSE(drawing_snap::nearest_bar({}, t0).has_value());
  // Bars far apart: the distances do not overflow.
  const std::vector<Instant> far = {Instant::min(), Instant::max()};
  EXPECT_EQ(drawing_snap::nearest_bar(far, at_secs(1)), Instant::max());
}

}  // namespace
}  // namespace vek::core
