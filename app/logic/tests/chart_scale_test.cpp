#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app/logic/kit/charts/axis.h"
#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/charts/ticks.h"
#include "app/logic/kit/charts/tooltip.h"
#include "app/logic/kit/charts/value_format.h"
#include "app/logic/tests/chart_fixture.h"
#include "core/datetime.h"

namespace vek::app::charts {
namespace {

using testing::fake_measure;
using testing::ops_of;
using testing::test_look;

TEST(ChartScale, MapsAndFallsToTheMiddleOfADegenerateSpan) {
  const ChartScale s{10, 20, 110, 220, 0, 100, 0, 50, false};
  EXPECT_DOUBLE_EQ(x_of(s, 25), 35);
  EXPECT_DOUBLE_EQ(y_of(s, 25), 120);
  EXPECT_DOUBLE_EQ(t_of(s, 60), 50);
  ChartScale flat = s;
  flat.x_max = flat.x_min;
  flat.y_max = flat.y_min;
  EXPECT_DOUBLE_EQ(x_of(flat, 1e9), 60);
  EXPECT_DOUBLE_EQ(y_of(flat, -5), 120);
  ChartScale narrow = s;
  narrow.right = narrow.left;
  EXPECT_DOUBLE_EQ(t_of(narrow, 500), 0);
}

TEST(ChartScale, LogarithmicOnlyWhileBothBoundsArePositive) {
  ChartScale s{0, 0, 100, 100, 0, 1, 1, 100, true};
  EXPECT_TRUE(is_log(s));
  EXPECT_DOUBLE_EQ(y_of(s, 10), 50);
  s.y_min = 0;
  EXPECT_FALSE(is_log(s));
  EXPECT_DOUBLE_EQ(y_of(s, 10), 90);
}

TEST(ChartTicks, NiceTicksAndTheStickyStep) {
  struct Case {
    unsigned count;
    std::optional<double> previous;
    double min, max;
    std::vector<double> ticks;
    std::optional<double> step;
  };
  const std::vector<Case> cases = {
      {5, std::nullopt, 0, 100, {0, 20, 40, 60, 80, 100}, 20},
      {5, 25, 0, 110, {0, 25, 50, 75, 100}, 25},   // 4.4 intervals: kept
      {5, 5, 0, 110, {0, 50, 100}, 50},            // 22 intervals: dropped
      {5, std::nullopt, 7, 7, {7}, std::nullopt},  // degenerate span
      {6, std::nullopt, -3, 3, {-3, -2, -1, 0, 1, 2, 3}, 1},
  };
  for (const Case& c : cases) {
    const NiceTicks t = nice_ticks(c.count, c.previous, c.min, c.max);
    EXPECT_EQ(t.ticks, c.ticks) << c.min << ".." << c.max;
    EXPECT_EQ(t.step, c.step) << c.min << ".." << c.max;
  }
  EXPECT_EQ(value_tick_count(179), 2u);
  EXPECT_EQ(value_tick_count(180), 3u);
  EXPECT_EQ(value_tick_count(359), 5u);
  EXPECT_EQ(value_tick_count(360), 6u);
  EXPECT_EQ(value_tick_count(2000), 6u);
}

TEST(ChartTicks, LogarithmicTicksRefineWhenTooFew) {
  EXPECT_EQ(log_ticks(1, 1000), (std::vector<double>{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}));
  EXPECT_EQ(log_ticks(150, 400), (std::vector<double>{150, 200, 250, 300, 400}));
  EXPECT_TRUE(log_ticks(5, 5).empty());
  EXPECT_TRUE(log_ticks(1, std::numeric_limits<double>::infinity()).empty());
  EXPECT_TRUE(log_ticks(std::nan(""), 10).empty());
}

TEST(ChartTicks, TimeLabelsAndDataTicks) {
  const double day = 86400;
  EXPECT_EQ(time_label_kind(0, 401 * day, false), TimeLabel::MonthYear);
  EXPECT_EQ(time_label_kind(0, 399 * day, false), TimeLabel::MonthDayYear) << "1970 into 1971";
  EXPECT_EQ(time_label_kind(0, 300 * day, false), TimeLabel::MonthDay);
  EXPECT_EQ(time_label_kind(0, 10 * day, true), TimeLabel::MonthYear);
  EXPECT_EQ(timestamp_text(1700000000, TimeLabel::MonthDay), "Nov 14");
  EXPECT_EQ(timestamp_text(1700000000, TimeLabel::MonthYear), "Nov 2023") << "never read as a day";
  EXPECT_EQ(date_text(1700000000), "Nov 14, 2023");
  EXPECT_EQ(date_text(std::numeric_limits<double>::infinity()), "");

  // A day a person reads is never zero-led, on the axis, in the crosshair or anywhere else
  // the one formatter writes it.
  struct Day {
    int y;
    unsigned m, d;
    const char* axis;
    const char* full;
  };
  for (const Day& c :
       {Day{2024, 3, 5, "Mar 5", "Mar 5, 2024"}, Day{2025, 1, 1, "Jan 1", "Jan 1, 2025"},
        Day{2019, 2, 9, "Feb 9", "Feb 9, 2019"}, Day{2026, 12, 31, "Dec 31", "Dec 31, 2026"}}) {
    const core::Date date{std::chrono::year(c.y), std::chrono::month(c.m), std::chrono::day(c.d)};
    const double at = static_cast<double>(
                          std::chrono::sys_seconds(std::chrono::sys_days(date)).time_since_epoch().count()) +
                      3600;
    EXPECT_EQ(timestamp_text(at, TimeLabel::MonthDay), c.axis);
    EXPECT_EQ(date_text(at), c.full);
    EXPECT_EQ(core::calendar_day_text(date), c.axis);
    EXPECT_EQ(core::calendar_date_text(date), c.full);
  }

  std::vector<double> xs;
  for (int i = 11; i >= 0; --i) xs.push_back(i * day);
  xs.push_back(3 * day);  // a duplicate is dropped
  EXPECT_EQ(data_ticks(xs, 0, 11 * day),
            (std::vector<double>{0, 2 * day, 4 * day, 6 * day, 8 * day, 11 * day}));
  EXPECT_EQ(data_ticks(xs, 1, 11 * day), (std::vector<double>{2 * day, 4 * day, 6 * day, 8 * day, 11 * day}));
  const std::vector<double> few{3, 1, 2};
  EXPECT_EQ(data_ticks(few, 0, 10), (std::vector<double>{1, 2, 3}));
}

// Over each range the painted axis labels are of one style, never repeat, and carry the
// year whenever the range crosses from one year into the next.
TEST(ChartTicks, TimeLabelsCarryTheYearWhenTheRangeCrossesOne) {
  const auto at = [](int y, unsigned m, unsigned d) {
    const core::Date date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    return static_cast<double>(
        std::chrono::sys_seconds(std::chrono::sys_days(date)).time_since_epoch().count());
  };
  struct Range {
    double from, to;
    TimeLabel kind;
    std::vector<std::string> labels;
  };
  const std::vector<Range> ranges = {
      // A year's range that ends at the midnight after today.
      {at(2025, 12, 30),
       at(2026, 12, 31),
       TimeLabel::MonthDayYear,
       {"Feb 2, 2026", "May 28, 2026", "Sep 21, 2026"}},
      {at(2025, 12, 1),
       at(2026, 1, 15),
       TimeLabel::MonthDayYear,
       {"Dec 6, 2025", "Dec 17, 2025", "Dec 29, 2025", "Jan 9, 2026"}},
      // Up to the midnight that starts a year holds none of that year.
      {at(2026, 1, 1), at(2027, 1, 1), TimeLabel::MonthDay, {"Feb 2", "May 28", "Sep 21"}},
      // Ticks hours apart: each day is written once.
      {at(2026, 6, 29), at(2026, 7, 1), TimeLabel::MonthDay, {"Jun 29", "Jun 30"}},
      {at(2024, 12, 30), at(2026, 12, 31), TimeLabel::MonthYear, {"Feb 2025", "Oct 2025", "May 2026"}},
  };
  for (const Range& r : ranges) {
    EXPECT_EQ(time_label_kind(r.from, r.to, false), r.kind) << r.labels.front();
    TickSet set;
    update_tick_set(set, {}, nice_ticks(6, std::nullopt, r.from, r.to).ticks, true);
    Scene scene;
    paint_time_axis(scene, {0, 0, 800, 200, r.from, r.to, 0, 1, false}, set, r.kind, test_look(),
                    fake_measure());
    EXPECT_EQ(testing::texts_of(scene), r.labels);
  }
}

TEST(ChartTicks, FadesTicksInAndOut) {
  using namespace std::chrono_literals;
  TickSet set;
  const std::vector<double> first{0, 10, 20};
  EXPECT_FALSE(update_tick_set(set, 0ns, first, false));  // an empty set shows at once
  ASSERT_EQ(set.entries.size(), 3u);
  EXPECT_EQ(set.entries[1], (TickEntry{10, 1, 1}));

  const std::vector<double> second{0, 20, 40};
  EXPECT_TRUE(update_tick_set(set, 100ms, second, false));
  ASSERT_EQ(set.entries.size(), 4u);
  const double f = 1 - std::exp(-1.0);
  EXPECT_NEAR(set.entries[1].opacity, 1 - f, 1e-12);  // 10 leaving
  EXPECT_NEAR(set.entries[3].opacity, f, 1e-12);      // 40 arriving
  EXPECT_EQ(set.entries[3].value, 40);

  // About 0.46 s after it began to leave, the old tick is gone.
  EXPECT_TRUE(update_tick_set(set, 500ms, second, false));
  EXPECT_TRUE(update_tick_set(set, 600ms, second, false));
  ASSERT_EQ(set.entries.size(), 3u);
  EXPECT_EQ(set.entries[1].value, 20);

  const std::vector<double> third{5};
  EXPECT_FALSE(update_tick_set(set, 700ms, third, true));  // without motion: immediate
  ASSERT_EQ(set.entries.size(), 1u);
  EXPECT_EQ(set.entries[0], (TickEntry{5, 1, 1}));
}

TEST(ChartTicks, RoundStepsOfOneTwoTwoAndAHalfOrFive) {
  struct Case {
    double min, max;
    unsigned intervals;
    std::vector<double> ticks;
  };
  const std::vector<Case> cases = {
      {0, 100, 4, {0, 25, 50, 75, 100}},
      {0, 108, 4, {0, 50, 100}},
      {-4212, 6588, 5, {-2500, 0, 2500, 5000}},  // 2160 a step: 2.5 × 10^3, not 2
      {-4212, 6588, 4, {0, 5000}},
      {0, 1, 4, {0, 0.25, 0.5, 0.75, 1}},
      {-54, 0, 4, {-40, -20, 0}},
      {0.0001, 0.0009, 4, {0.0002, 0.0004, 0.0006, 0.0008}},
      {95, 105, 5, {96, 98, 100, 102, 104}},
      {-1e9, 3e9, 2, {0, 2e9}},
      {0, 7, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
    const auto ticks = round_ticks(c.min, c.max, c.intervals);
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12 * std::abs(c.max));
    for (double t : ticks) {
      if (std::abs(t) < 1e-300) {
        EXPECT_FALSE(std::signbit(t)) << "zero is 0, not -0";
      }
    }
  }
  EXPECT_TRUE(round_ticks(5, 5, 4).empty());
  EXPECT_TRUE(round_ticks(5, 1, 4).empty());
  EXPECT_TRUE(round_ticks(0, std::numeric_limits<double>::infinity(), 4).empty());
  EXPECT_TRUE(round_ticks(0, 1, 0).empty());
}

TEST(ChartFormat, TrailingZerosOfRoundTicks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"$5.0K", "$5K"}, {"$2.5K", "$2.5K"}, {"$500.00", "$500"}, {"-$2,500.00", "-$2,500"},
      {"2.50", "2.5"},  {"0.00", "0"},      {"+10.0%", "+10%"},  {"1.25M", "1.25M"},
      {"100", "100"},   {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(without_trailing_zeros(in), out) << in;
}

TEST(ChartFormat, ValueTextsByKind) {
  struct Case {
    ChartValueKind kind;
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {ChartValueKind::signed_percent(), 5, "+5.00%"},
      {ChartValueKind::signed_percent(), -12.34, "-12.3%"},
      {ChartValueKind::signed_percent(), 250, "+250%"},
      {ChartValueKind::compact(), 1234567, "1.2M"},
      {ChartValueKind::compact(), 950, "950"},
      {ChartValueKind::compact(), -2.5e12, "-2.50T"},
      {ChartValueKind::compact(), 1500, "1.5K"},
      {ChartValueKind::plain(), 72, "72.00"},
      {ChartValueKind::money(core::Currency::USD), 1500, "$1.50K"},
      {ChartValueKind::money(core::Currency::USD), std::nan(""), ""},
      // A tick a hair off zero, either side, is zero: no sign.
      {ChartValueKind::signed_percent(), -1e-15, "0.00%"},
      {ChartValueKind::signed_percent(), 0, "0.00%"},
      {ChartValueKind::signed_percent(), -0.004, "0.00%"},
      {ChartValueKind::signed_percent(), -0.006, "-0.01%"},
      {ChartValueKind::plain(), -1e-9, "0.00"},
      {ChartValueKind::plain(), -0.004, "0.00"},
      {ChartValueKind::compact(), -0.4, "0"},
      {ChartValueKind::money(core::Currency::USD), -1e-12, "$0.00"},
      {ChartValueKind::money(core::Currency::USD), -833.3, "-$833.30"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_value(c.kind, c.value), c.text) << c.value;
  EXPECT_EQ(percent_text(42.5, 1), "42.5%");
  EXPECT_EQ(percent_text(0.5 * 100, 0), "50%");
  EXPECT_EQ(percent_text(2.5, 0), "2%");  // an exact half goes to the even neighbour
}

// One axis, one precision: the fewest places that write every tick, a change keeps its
// sign, compact ticks share the largest one's unit unless they lie too close for it.
TEST(ChartFormat, AxisTicksShareOnePrecision) {
  struct Case {
    ChartValueKind kind;
    std::vector<double> ticks;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {ChartValueKind::signed_percent(), {-10, -5, 0, 5, 10}, {"-10%", "-5%", "0%", "+5%", "+10%"}},
      {ChartValueKind::signed_percent(), {0, 50, 100}, {"0%", "+50%", "+100%"}},
      {ChartValueKind::signed_percent(), {0, 0.5, 1.0}, {"0.0%", "+0.5%", "+1.0%"}},
      {ChartValueKind::signed_percent(), {0.1 + 0.2, 0.25}, {"+0.30%", "+0.25%"}},
      {ChartValueKind::plain(), {0, 25, 50, 75, 100}, {"0", "25", "50", "75", "100"}},
      {ChartValueKind::plain(), {-1, -0.5, -1e-17, 0.5, 1}, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
      {ChartValueKind::compact(), {0, 5e5, 1e6, 1.5e6}, {"0", "0.5M", "1.0M", "1.5M"}},
      {ChartValueKind::compact(), {-2e3, 0, 2e3, 4e3}, {"-2K", "0", "2K", "4K"}},
      {ChartValueKind::compact(), {999.5, 1000, 1000.5}, {"999.5", "1000.0", "1000.5"}},
      {ChartValueKind::compact(), {0, 250, 500}, {"0", "250", "500"}},
      {ChartValueKind::money(core::Currency::USD), {1500}, {"$1.50K"}},
  };
  for (const Case& c : cases) EXPECT_EQ(axis_value_texts(c.kind, c.ticks), c.texts) << c.ticks.front();
}

TEST(ChartFormat, LogLabels) {
  EXPECT_EQ(log_label(0.000001), "1e-6");
  EXPECT_EQ(log_label(12.5), "12.5");
  EXPECT_EQ(log_label(100), "100");
  EXPECT_EQ(log_label(1.5e15), "1.5e15");
  EXPECT_EQ(log_label(0), "0");
  EXPECT_EQ(log_label(std::numeric_limits<double>::infinity()), "-");
}

TooltipRow row(std::string label, std::optional<std::string> value = std::nullopt, bool swatch = false) {
  return TooltipRow{std::move(label), std::move(value), {}, false, swatch, {}};
}

TEST(ChartTooltip, BoxSizeAndPlacement) {
  const ChartLook look = test_look();
  struct Case {
    std::vector<TooltipRow> rows;
    Point anchor;
    double right_bound;
    Rect box;
    double indent;
  };
  // Labels are 5.75 px per character at 11.5.
  const std::vector<Case> cases = {
      {{row("Equity")}, {100, 100}, 1000, {112, 81.5, 222, 118.5}, 0},  // one row: 37 high, 110 wide
      {{row(std::string(100, 'x'))}, {100, 100}, 2000, {112, 81.5, 432, 118.5}, 0},  // at most 320
      {{row("Equity"), row("Bonds", "40%", true)}, {100, 100}, 1000, {112, 73, 222, 127}, 17},
      {{row("Equity")}, {900, 100}, 1000, {778, 81.5, 888, 118.5}, 0},  // near the right edge: left
      {{row("Equity")}, {100, 0}, 150, {4, 4, 114, 41}, 0},             // never left of 4 or above 4
  };
  for (const Case& c : cases) {
    const TooltipLayout l = layout_tooltip(c.rows, c.anchor, c.right_bound, look, fake_measure());
    EXPECT_EQ(l.box, c.box) << c.anchor.x;
    EXPECT_EQ(l.indent, c.indent);
  }
}

TEST(ChartTooltip, LabelsStartAfterTheSwatchAndLongOnesEndInAnEllipsis) {
  const ChartLook look = test_look();
  Scene plain;
  paint_tooltip(plain, {row("Equity")}, {100, 100}, 1000, look, fake_measure());
  ASSERT_EQ(ops_of<DrawText>(plain).size(), 1u);
  EXPECT_EQ(ops_of<DrawText>(plain)[0].top_left.x, 112 + 12);

  Scene swatched;
  paint_tooltip(swatched, {row("Equity"), row("Bonds", std::nullopt, true)}, {100, 100}, 1000, look,
                fake_measure());
  for (const DrawText& t : ops_of<DrawText>(swatched)) EXPECT_EQ(t.top_left.x, 112 + 29);
  const auto swatches = ops_of<FillRoundedRect>(swatched);
  ASSERT_EQ(swatches.size(), 4u);  // two shadows, the box, one swatch
  EXPECT_EQ(swatches[3].rect, (Rect{124, 73 + 10 + 17 + 4, 133, 73 + 10 + 17 + 13}));

  // 320 wide leaves 296 for the label, 51 characters of 5.75 px with the ellipsis.
  const TooltipLayout l = layout_tooltip({row(std::string(100, 'x'))}, {0, 0}, 2000, look, fake_measure());
  EXPECT_EQ(l.labels[0], std::string(50, 'x') + "\u2026");
  // A value leaves less room: 296 − 3 × 5.75 − 16.
  const TooltipLayout v =
      layout_tooltip({row(std::string(100, 'x'), "12%")}, {0, 0}, 2000, look, fake_measure());
  EXPECT_EQ(v.labels[0], std::string(44, 'x') + "\u2026");
}

}  // namespace
}  // namespace vek::app::charts
