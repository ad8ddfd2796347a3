// The line chart's input and the shaping of its series: content hash, value and time
// domains, rebasing to a window, LTTB thinning and time frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/logic/kit/charts/downsample.h"
#include "app/logic/kit/charts/frame.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/series.h"
#include "app/logic/tests/chart_fixture.h"
#include "core/siphash.h"

namespace vek::app::charts {
namespace {

using std::chrono::day;
using std::chrono::floor;
using std::chrono::month;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::year;
using testing::series_of;

// Only x is shifted by start; y always counts up from 0. Asking for 0 points gives an empty list.
PointList ramp(size_t n, double start = 0) {
  PointList out;
  for (size_t i = 0; i < n; ++i) out.push_back({start + static_cast<double>(i), static_cast<double>(i)});
  return out;
}

TEST(ChartSpecHash, FollowsTheDrawnDataOnly) {
  // Each call builds both series from nothing and applies the edit before with_series, which is
  // where the hash is taken. Equal results therefore mean equal content and not a shared object.
  auto build = [](auto edit) {
    std::vector<ChartSeries> list = {series_of("a", {{0, 1}, {1, 2}}), series_of("b", {{0, 5}, {1, 6}})};
    list[1].label = "Benchmark";
    edit(list);
    return ChartSpec::with_series(std::move(list), false).content_hash;
  };
  const uint64_t base = build([](auto&) {});
  EXPECT_EQ(base, build([](auto&) {})) << "an equal spec rebuilt";
  // The key and the account key name a series without changing what is drawn, so neither may reach
  // the hash. A rename must leave it as it was.
  EXPECT_EQ(base, build([](auto& l) { l[0].key = "renamed"; }));
  EXPECT_EQ(base, build([](auto& l) { l[1].account_key = "acct"; }));
  // The points are swapped for a new list that differs by one ten-millionth in a single y. A hash
  // that rounded values or counted points would miss it.
  EXPECT_NE(base, build([](auto& l) { l[0].points = share_points({{0, 1}, {1, 2.0000001}}); }));
  EXPECT_NE(base, build([](auto& l) { l[0].style = SeriesStyle::Dashed; }));
  EXPECT_NE(base, build([](auto& l) { l[0].color.a = 254; }));
  EXPECT_NE(base, build([](auto& l) { l[1].label = "Other"; }));
  EXPECT_NE(base, build([](auto& l) { l[1].label.reset(); }));
  EXPECT_NE(base, build([](auto& l) { l[0].column_base = 0.0; }));
  EXPECT_NE(base, build([](auto& l) { l.pop_back(); }));

  // With no series, the hash equals that of a single 64-bit zero fed to the hasher, so it is a
  // real hash and not the number 0. The spec below also asks for a log scale, which shows that
  // this flag does not enter the hash.
  core::SipHash13 zero;
  zero.feed_u64(0);
  const ChartSpec empty = ChartSpec::with_series({}, true);
  EXPECT_EQ(empty.content_hash, zero.finish());
  EXPECT_TRUE(empty.log_scale);
  EXPECT_FALSE(line_chart::has_data(empty));
}

TEST(ChartSpecHash, BandsAddTheirCountsAndColoursInOrder) {
  const ChartSpec spec = ChartSpec::with_series({series_of("a", {{0, 1}, {1, 2}})}, false);
  EXPECT_EQ(ChartSpec::with_bands(spec, {}).content_hash, spec.content_hash);
  // Band a has 2 upper points and 1 lower, a count of 3, and its first three colour parts add up
  // to 6. Band b has a count of 2 and a colour sum of 8. The fourth colour part is left out of
  // both sums.
  const Band a{share_points({{0, 1}, {1, 2}}), share_points({{0, 0}}), {1, 2, 3, 4}};
  const Band b{share_points({{0, 1}}), share_points({{0, 0}}), {8, 0, 0, 4}};
  const uint64_t ab = ChartSpec::with_bands(spec, {a, b}).content_hash;
  // The running value starts at 1 and is multiplied by 131 before each band's count and colour sum
  // are added: 131 + 9 = 140, then 140 × 131 + 10 = 18350. Swapping the bands gives 141 × 131 + 9
  // = 18480, which is how order shows. The subtraction is unsigned, so it holds even if adding to
  // the spec's hash wrapped round.
  EXPECT_EQ(ab - spec.content_hash, (1u * 131 + 3 + 6) * 131 + 2 + 8);
  EXPECT_NE(ab, ChartSpec::with_bands(spec, {b, a}).content_hash);
  // The moved band still has two upper points and one lower, and only its alpha changes, so it
  // contributes the same 3 + 6. Band coordinates and opacity can change without changing this
  // hash.
  Band a_moved = a;
  a_moved.upper = share_points({{0, 100}, {5, 200}});
  a_moved.fill.a = 99;
  EXPECT_EQ(ab, ChartSpec::with_bands(spec, {a_moved, b}).content_hash);
}

TEST(ChartSpecHash, PinFingerprintCountsOrderAndItsFields) {
  EventPin buy;
  buy.kind = EventKind::Buy;
  buy.time = 100;
  EventPin note;
  note.kind = EventKind::Note;
  note.time = 200;
  note.body = "text";
  const std::vector<EventPin> pins = {buy, note};
  EXPECT_NE(pins_fingerprint(pins), pins_fingerprint(std::vector<EventPin>{note, buy}));
  EXPECT_NE(pins_fingerprint(pins), pins_fingerprint({}));
  // The edit works on a copy and touches the note at index 1, so the original pins stay the base
  // for each comparison.
  auto with = [&](auto edit) {
    auto copy = pins;
    edit(copy[1]);
    return pins_fingerprint(copy);
  };
  EXPECT_NE(pins_fingerprint(pins), with([](EventPin& p) { p.end_time = 300; }));
  EXPECT_NE(pins_fingerprint(pins), with([](EventPin& p) { p.color = "#ff0000"; }));
  EXPECT_NE(pins_fingerprint(pins), with([](EventPin& p) { p.flag = 1; }));
  // Fields the fingerprint does not read.
  EXPECT_EQ(pins_fingerprint(pins), with([](EventPin& p) { p.amount = 5; }));
  EXPECT_EQ(pins_fingerprint(pins), with([](EventPin& p) { p.source_id = "x"; }));
}

TEST(ChartDomains, ValueRangeRules) {
  using K = YRangeRule::Kind;
  struct Case {
    std::optional<YRangeRule> rule;
    double min, max;
    Range expected;
  };
  // Except for Fixed, which is returned untouched, the padding is a share of the span but at least
  // 1. With no rule it is 5 %: 0..200 grows by 10 on both sides, and the flat 100..100 falls back
  // to 1. Padded takes 8 %, so 5..6 would get 0.08 and gets 1. The two zero rules pin one end at
  // 0, measure the span from there and pad only the other end: -30..0 gives 1.5, and 0..500 gives
  // 25.
  const Case cases[] = {
      {std::nullopt, 100, 100, {99, 101}},
      {std::nullopt, 0, 200, {-10, 210}},
      {YRangeRule{K::Padded}, 0, 100, {-8, 108}},
      {YRangeRule{K::Padded}, 5, 6, {4, 7}},
      {YRangeRule{K::EndAtZero}, -30, -10, {-31.5, 0}},
      {YRangeRule{K::EndAtZero}, -3, -1, {-4, 0}},
      {YRangeRule{K::StartAtZero}, 200, 500, {0, 525}},
      {YRangeRule{K::Fixed, -2, 7}, 100, 200, {-2, 7}},
  };
  for (const Case& c : cases) {
    const Range r = line_chart::value_range(c.rule, c.min, c.max);
    EXPECT_DOUBLE_EQ(r.first, c.expected.first) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(r.second, c.expected.second) << c.min << ".." << c.max;
  }
}

TEST(ChartDomains, TimeDomainPrefersWindowThenExplicitRangeAndPadsAFlatOne) {
  // Both points share the time 100, so the data alone has no width. One second is added on each
  // side to keep the domain from being empty.
  ChartSpec spec = ChartSpec::with_series({series_of("a", {{100, 1}, {100, 2}})}, false);
  EXPECT_EQ(line_chart::time_domain(spec, std::nullopt), (Range{99, 101}));
  spec.x_range = Range{50, 50};  // not a range: ignored
  EXPECT_EQ(line_chart::time_domain(spec, std::nullopt), (Range{99, 101}));
  spec.x_range = Range{0, 500};
  EXPECT_EQ(line_chart::time_domain(spec, std::nullopt), (Range{0, 500}));
  // The window wins even though the explicit range is still set and does not lie inside it.
  EXPECT_EQ(line_chart::time_domain(spec, Range{10, 20}), (Range{10, 20}));
  // Bars count in a bar style only.
  spec = ChartSpec::with_series({series_of("a", {{100, 1}, {200, 2}})}, false);
  // The bar's time, 50, lies before the first point at 100, so its effect shows as an earlier
  // start. Under Candles the domain joins both sources: 50 from the bar and 200 from the line.
  spec.bars = {core::ChartBar{50, 1, 2, 0, 1, 0}};
  EXPECT_EQ(line_chart::time_domain(spec, std::nullopt), (Range{100, 200}));
  spec.style = ChartStyle::Candles;
  EXPECT_EQ(line_chart::time_domain(spec, std::nullopt), (Range{50, 200}));

  // A window needs an end after its start; one of zero width counts as no window.
  EXPECT_FALSE(line_chart::active_window(Range{5, 5}));
  EXPECT_TRUE(line_chart::active_window(Range{5, 6}));
}

TEST(ChartDomains, ValueTargetInsideAWindowWithRebaseAndBaseline) {
  ChartSpec spec = ChartSpec::with_series(
      {series_of("a", {{0, 10}, {10, 20}, {20, 40}, {30, 0}}), series_of("b", {{0, -5}, {30, 5}})}, false);
  spec.y_rule = YRangeRule{YRangeRule::Kind::Fixed, 0, 0};
  spec.y_rule.reset();
  const Range no_window = *line_chart::value_target(spec, std::nullopt, {}, std::nullopt);
  // The extent covers both series, from -5 in b to 40 in a. The span is 45, and 5 % of it is 2.25.
  EXPECT_DOUBLE_EQ(no_window.first, -5 - 2.25);
  EXPECT_DOUBLE_EQ(no_window.second, 40 + 2.25);

  // Only the points inside [5, 25]: 20 and 40 of a, none of b.
  const Range windowed = *line_chart::value_target(spec, Range{5, 25}, {}, std::nullopt);
  EXPECT_DOUBLE_EQ(windowed.first, 20 - 1);
  EXPECT_DOUBLE_EQ(windowed.second, 40 + 1);
  // The baseline joins the extent before padding: 20..40 becomes 0..40, so the padding is 2 and
  // the low end is -2.
  const Range with_base = *line_chart::value_target(spec, Range{5, 25}, {}, 0.0);
  EXPECT_DOUBLE_EQ(with_base.first, -2);

  // A window holding no point keeps the current domain; the fallback is [0, 1].
  EXPECT_FALSE(line_chart::value_target(spec, Range{1, 2}, {}, std::nullopt));
  EXPECT_EQ(line_chart::fallback_value_domain(spec, Range{1, 2}), (Range{0, 1}));

  // An explicit value range is returned as it stands, without padding. It also answers for a
  // window that holds no point, where the lookup just above gave nothing.
  spec.y_range = Range{-1, 1};
  EXPECT_EQ(line_chart::value_target(spec, Range{1, 2}, {}, std::nullopt), (Range{-1, 1}));
}

TEST(ChartDomains, RebaseToWindowFromSourceOrSharedLabel) {
  ChartSpec spec =
      ChartSpec::with_series({series_of("p", {{0, 0}, {10, 10}}), series_of("q", {{0, 0}, {10, 5}}),
                              series_of("r", {{0, 0}, {10, 1}})},
                             false);
  // Only p and q share a label, and q gets no entry in the source map below. Any rebase it has
  // must therefore come from p.
  spec.series[0].label = "Portfolio";
  spec.series[1].label = "Portfolio";
  auto source = std::make_shared<std::map<std::string, SharedPoints>>();
  // Underlying values 100 → 150 → 200: at t = 5 the value is 150.
  (*source)["p"] = share_points({{0, 100}, {10, 200}});
  (*source)["r"] = share_points({{0, 0}, {10, 0}});  // value 0 at the window start
  spec.rebase_source = source;
  const auto rebases = line_chart::series_rebases(spec, 5);
  // The checks below index the list, so a wrong size has to stop the test here.
  ASSERT_EQ(rebases.size(), 3u);
  ASSERT_TRUE(rebases[0]);
  // A percentage s since the start stands for the value 100 + s. Measured from 150 it becomes (100
  // + s) / 150 × 100 - 100, which is s × ratio + offset with a ratio of 2/3 and an offset of about
  // -33.3. At the end, s = 100 gives about 33.3 %, the rise from 150 to 200.
  EXPECT_DOUBLE_EQ(rebases[0]->ratio, 100.0 / 150.0);
  EXPECT_DOUBLE_EQ(rebases[0]->offset, -100 + 100.0 / 150.0 * 100);
  // 50 % since the start is 0 % since the window start.
  EXPECT_NEAR(rebases[0]->ratio * 50 + rebases[0]->offset, 0, 1e-12);
  EXPECT_EQ(rebases[1], rebases[0]) << "shares the first series' label";
  // Rebasing divides by the value at the window start, so a zero there yields no rebase instead of
  // an infinite ratio.
  EXPECT_FALSE(rebases[2]) << "a zero source value at the window start";

  // With the follow flag set, the fixed 3 gives way to a level taken at the window start. Without
  // a window there is nothing to follow, and the 3 stands.
  spec.baseline = 3.0;
  spec.baseline_follows_window = true;
  EXPECT_EQ(line_chart::effective_baseline(spec, Range{5, 10}), 5.0);
  EXPECT_EQ(line_chart::effective_baseline(spec, std::nullopt), 3.0);
}

TEST(ChartDomains, VisibleSpanReachesOnePointBeyondEachEdge) {
  // The result is a half-open pair of indices. One extra point on each side gives the segments
  // that cross the window's edges both of their ends.
  const PointList pts = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  EXPECT_EQ(line_chart::visible_span(pts, 12, 18), (std::pair<size_t, size_t>{1, 3})) << "between two points";
  // Only index 3 lies inside. The span reaches back to index 2, and its end stops at the list's
  // size because no later point exists.
  EXPECT_EQ(line_chart::visible_span(pts, 30, 50), (std::pair<size_t, size_t>{2, 4}));
  EXPECT_EQ(line_chart::visible_span(pts, 10, 20), (std::pair<size_t, size_t>{0, 4}));
  EXPECT_EQ(line_chart::visible_span(pts, -10, 100), (std::pair<size_t, size_t>{0, 4}));
}

// The method written out plainly: bucket i holds the indices whose position among the inner
// points falls in [i × every, (i + 1) × every).
PointList lttb_reference(const PointList& pts, size_t n) {
  // Targets of 2 or less return the whole list, not two points. This also keeps n - 2 from being
  // zero or wrapping round in the division below.
  if (n >= pts.size() || n <= 2) return pts;
  // The width is usually fractional, and flooring each edge spreads the remainder. Thinning 23
  // points to 7 gives 21 / 5 = 4.2, so the buckets start at 1, 5, 9, 13 and 17 and hold 4, 4, 4, 4
  // and 5 points.
  const double every = static_cast<double>(pts.size() - 2) / static_cast<double>(n - 2);
  auto bucket = [&](size_t i) {
    std::vector<size_t> out;
    // The scan includes the last point, although it is not an inner one. The bucket after the
    // final inner one then holds just that point: for 23 points to 7 it starts at index 22. Its
    // average is the end point itself.
    for (size_t k = 1; k + 1 < pts.size() + 1 && k < pts.size(); ++k) {
      const auto lo = static_cast<size_t>(std::floor(static_cast<double>(i) * every)) + 1;
      const auto hi = static_cast<size_t>(std::floor(static_cast<double>(i + 1) * every)) + 1;
      if (k >= lo && k < hi) out.push_back(k);
    }
    return out;
  };
  PointList out = {pts.front()};
  // Written as i + 2 < n to avoid an unsigned subtraction. It runs n - 2 times, and the two end
  // points make up the rest.
  for (size_t i = 0; i + 2 < n; ++i) {
    const auto next = bucket(i + 1);
    Point c = pts.back();
    if (!next.empty()) {
      c = {0, 0};
      for (size_t k : next) c = c + pts[k];
      c = c * (1.0 / static_cast<double>(next.size()));
    }
    // The triangle starts at the point kept last, not at the neighbour in the data, so each choice
    // depends on the one before and the buckets must be taken in order.
    const Point a = out.back();
    const auto current = bucket(i);
    std::vector<double> areas;
    for (size_t k : current) {
      // This is twice the area of the triangle a, pts[k], c. The factor is the same for each
      // candidate, so halving it would not change the winner.
      areas.push_back(std::abs((a.x - c.x) * (pts[k].y - a.y) - (c.y - a.y) * (a.x - pts[k].x)));
    }
    const auto best = std::max_element(areas.begin(), areas.end()) - areas.begin();  // the first of equals
    // Here n is below the list's size, so a bucket is wider than one point and cannot be empty.
    // The index is therefore valid.
    out.push_back(pts[current[static_cast<size_t>(best)]]);
  }
  out.push_back(pts.back());
  return out;
}

TEST(Lttb, MatchesTheReferenceOnSmallSeries) {
  PointList wave;
  for (int i = 0; i < 23; ++i) wave.push_back({i * 1.5, std::sin(i * 0.7) * 10 + (i % 4)});
  // The targets cover both early returns (0 and 2; 23 and 40), the smallest real thinning at 3,
  // uneven buckets, and 22, which drops a single point.
  for (size_t n : {size_t{0}, size_t{2}, size_t{3}, size_t{4}, size_t{7}, size_t{11}, size_t{22}, size_t{23},
                   size_t{40}}) {
    const PointList got = downsample::lttb(wave, n);
    // Exact equality is fair because thinning picks input points and never outputs the averages.
    EXPECT_EQ(got, lttb_reference(wave, n)) << "n = " << n;
    EXPECT_EQ(got.size(), n > 2 && n < wave.size() ? n : wave.size());
    EXPECT_EQ(got.front(), wave.front());
    EXPECT_EQ(got.back(), wave.back());
  }
}

TEST(Lttb, TenPointsToFourTakeOnePerBucketAndTiesGoToTheEarliest) {
  // A flat line: every triangle has area 0, so each bucket yields its first point.
  PointList flat = ramp(10);
  for (Point& p : flat) p.y = 1;
  // Eight inner points in two buckets make four each, starting at indices 1 and 5.
  EXPECT_EQ(downsample::lttb(flat, 4), (PointList{flat[0], flat[1], flat[5], flat[9]}));

  // Spikes in both buckets: {1, 2, 3, 4} and {5, 6, 7, 8}.
  PointList spikes = ramp(10);
  for (Point& p : spikes) p.y = 0;
  spikes[3].y = 9;
  // The second spike points down. It wins only because the area is taken as an absolute value.
  spikes[6].y = -9;
  EXPECT_EQ(downsample::lttb(spikes, 4), (PointList{spikes[0], spikes[3], spikes[6], spikes[9]}));
}

TEST(SeriesThinning, DownsampleAllReplacesOnlyLongLists) {
  std::vector<ChartSeries> list = {series_of("short", ramp(5)), series_of("long", ramp(50))};
  // Copies of the handles let the test tell whether a series still refers to the same list, which
  // comparing contents could not show.
  const SharedPoints long_before = list[1].points;
  const SharedPoints short_before = list[0].points;
  downsample_all(list, 10);
  EXPECT_EQ(list[1].points->size(), 10u);
  EXPECT_NE(list[1].points, long_before);
  EXPECT_EQ(list[0].points, short_before) << "before any days were kept, a short list stays";
  EXPECT_EQ(series::downsample_points(ramp(5), 10), ramp(5));

  // A price and its bands, thinned together, keep the same days: a hovered point reads one
  // bar's close and bands. A series of other days is thinned on its own.
  PointList price = ramp(50);
  // The two saw-tooth patterns peak on different days. Thinned separately, the lists would hardly
  // keep the same ones, so matching x values show a shared choice.
  for (size_t i = 0; i < price.size(); ++i) price[i].y = static_cast<double>((i * 7) % 11);
  PointList upper = ramp(50);
  for (size_t i = 0; i < upper.size(); ++i) upper[i].y = static_cast<double>((i * 5) % 13);
  PointList other;
  // The half-day shift means no x matches a price day. This list has to be thinned by itself, and
  // it keeps its own first point at 0.5.
  for (size_t i = 0; i < 50; ++i) other.push_back({static_cast<double>(i) + 0.5, static_cast<double>(i % 3)});
  std::vector<ChartSeries> together = {series_of("price", price), series_of("upper", upper),
                                       series_of("other", other)};
  downsample_all(together, 10);
  ASSERT_EQ(together[0].points->size(), 10u);
  ASSERT_EQ(together[1].points->size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ((*together[1].points)[i].x, (*together[0].points)[i].x) << i;
  EXPECT_EQ(together[2].points->size(), 10u);
  EXPECT_EQ(together[2].points->front().x, 0.5);
  EXPECT_TRUE(series::downsample_points({}, 10).empty());

  // A line under the limit that starts later (an average over the last days) keeps only the
  // price's days too: none the price dropped.
  const PointList late(price.begin() + 42, price.end());
  // The average has only 8 points, on days 42 to 49, so its length alone would not call for
  // thinning. The price in front of it sets the days that are kept.
  std::vector<ChartSeries> with_average = {series_of("price", price), series_of("average", late)};
  downsample_all(with_average, 10);
  const PointList& kept_days = *with_average[0].points;
  // Without this check, an empty average would pass the loop below without testing anything.
  ASSERT_FALSE(with_average[1].points->empty());
  for (const Point& p : *with_average[1].points)
    EXPECT_TRUE(std::any_of(kept_days.begin(), kept_days.end(), [&](const Point& k) { return k.x == p.x; }))
        << "a day the price dropped: " << p.x;
}

// Dates are taken as UTC days, so the results do not depend on the machine's time zone.
core::Instant at(int y, unsigned m, unsigned d, int64_t second_of_day = 0) {
  return core::Instant(sys_days(year{y} / month{m} / day{d}) + seconds(second_of_day));
}
// Point times are whole seconds since the epoch held as a double. Flooring drops any fraction of a
// second.
double secs(core::Instant t) { return static_cast<double>(floor<seconds>(t).time_since_epoch().count()); }

TEST(SeriesFrame, CustomRangeIncludesItsWholeLastDay) {
  // The points sit on both edges of March: the day before it, its first midnight, its last second
  // and the midnight that follows. Only the middle two belong.
  const PointList pts = {{secs(at(2024, 2, 29)), 1},
                         {secs(at(2024, 3, 1)), 2},
                         {secs(at(2024, 3, 31, 86399)), 3},
                         {secs(at(2024, 4, 1)), 4}};
  core::TimeRange range{core::TimeRange::Kind::Custom, year{2024} / 3 / 1, year{2024} / 3 / 31};
  // The frame takes the counter's current value as its id and leaves the next one behind. Starting
  // at 7 tells this apart from an id that is always 0.
  std::atomic<uint64_t> counter{7};
  const auto f = frame::frame_for_range(pts, range, false, 4, counter, at(2025, 1, 1));
  EXPECT_EQ(*f.points, (PointList{pts[1], pts[2]}));
  EXPECT_EQ(f.id, 7u);
  EXPECT_EQ(counter.load(), 8u);
  EXPECT_EQ(f.source_count, 2u);
  EXPECT_EQ(f.y_min, 2);
  EXPECT_EQ(f.y_max, 3);
  EXPECT_EQ(f.x_min, pts[1].x);

  // An end before the start gives an empty frame with bounds 0.
  core::TimeRange backwards{core::TimeRange::Kind::Custom, year{2024} / 3 / 31, year{2024} / 3 / 1};
  const auto empty = frame::frame_for_range(pts, backwards, false, 4, counter, at(2025, 1, 1));
  EXPECT_TRUE(empty.points->empty());
  EXPECT_EQ(empty.source_count, 0u);
  // An empty frame uses up an id too.
  EXPECT_EQ(empty.id, 8u);
  EXPECT_EQ(empty.y_max, 0);
}

TEST(SeriesFrame, RangesCountBackFromNowAndRebaseToPercent) {
  const core::Instant now = at(2024, 6, 30);
  const PointList pts = {{secs(at(2023, 1, 1)), 80},
                         {secs(at(2024, 6, 10)), 50},
                         {secs(at(2024, 6, 20)), 55},
                         {secs(at(2024, 6, 29)), 45}};
  std::atomic<uint64_t> counter{0};
  // A month back is 30 May: the line opens at the value standing then, the old point's.
  const auto month = frame::frame_for_range(pts, {core::TimeRange::Kind::Month1}, true, 4, counter, now);
  ASSERT_EQ(month.points->size(), 4u);
  // Percentages are measured from the opening value 80: 50 / 80 - 1 is -37.5 %, 55 gives -31.25 %
  // and 45 gives -43.75 %.
  const double expected[] = {0, -37.5, -31.25, -43.75};
  for (size_t i = 0; i < 4; ++i) {
    // The opening point keeps its own time in 2023; it is not moved to the start of the range.
    EXPECT_EQ((*month.points)[i].x, pts[i].x);
    EXPECT_NEAR((*month.points)[i].y, expected[i], 1e-9);
  }
  // The bounds are in percent as well, so they follow the rebased values and not the raw 45..80.
  EXPECT_NEAR(month.y_min, -43.75, 1e-9);
  EXPECT_NEAR(month.y_max, 0, 1e-9);
  // A custom range from 20 June opens at that day's own point.
  const auto days =
      frame::frame_for_range(pts,
                             {core::TimeRange::Kind::Custom, core::Date(std::chrono::year(2024) / 6 / 20),
                              core::Date(std::chrono::year(2024) / 6 / 30)},
                             true, 4, counter, now);
  // The base is now 55, so the last point reads 45 / 55 - 1, about -18.2 %. The earlier 50 is not
  // carried in.
  ASSERT_EQ(days.points->size(), 2u);
  EXPECT_EQ(days.points->front().x, pts[2].x);
  EXPECT_NEAR(days.points->back().y, (45.0 / 55 - 1) * 100, 1e-9);

  const auto all = frame::frame_for_range(pts, {core::TimeRange::Kind::All}, false, 4, counter, now);
  EXPECT_EQ(all.points->size(), 4u);

  // No percentage can be taken from a first value of 0, so each y becomes 0 instead of infinity or
  // NaN, and the times stay.
  const PointList zero_first = {{1, 0}, {2, 5}};
  const auto zeros = frame::frame_for_range(zero_first, {core::TimeRange::Kind::All}, true, 4, counter, now);
  EXPECT_EQ(*zeros.points, (PointList{{1, 0}, {2, 0}}));
}

TEST(SeriesFrame, ThinsOnlyPastTheBudgetAndKeepsTheFullBounds) {
  // One point more than the 256 that a budget of 2 lets through. Crossing that limit thins to 128,
  // half of it, while exactly 256 points stay whole.
  PointList pts = ramp(257);
  pts[100].y = 1000;
  std::atomic<uint64_t> counter{0};
  const auto f = frame::frame_for_range(pts, {core::TimeRange::Kind::All}, false, 2, counter, at(2024, 1, 1));
  EXPECT_EQ(f.points->size(), 128u);
  // The source count is taken before thinning, so it still reports all 257 points.
  EXPECT_EQ(f.source_count, 257u);
  EXPECT_EQ(f.y_max, 1000);
  const auto kept =
      frame::frame_for_range(ramp(256), {core::TimeRange::Kind::All}, false, 2, counter, at(2024, 1, 1));
  EXPECT_EQ(kept.points->size(), 256u);
}

}  // namespace
}  // namespace vek::app::charts
