/*
 * Drives the event ribbon without a window: the fixture fills a Ribbon with data, a pointer
 * position and a settable clock, and the tests read back what its functions hit, paint, open or
 * write. Events go in through set(), whose default window gives each pixel one hour, so expected
 * positions are plain pixel numbers. Painted output is a list of drawing operations, picked out by
 * kind with ops_of. The pointer position stays in the ribbon between calls, so a hit_at() also
 * changes what the next scene() paints. The range_window test at the end needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/window/charts/ribbon.h"

namespace vek::app {
namespace {
namespace ribbon_test {

using events_store::EventMarker;
using events_store::EventMarkerKind;
using ribbon::RibbonData;
using testing::fake_measure;
using testing::ops_of;
using testing::test_look;

constexpr int64_t kDay = 86400;
constexpr int64_t kT0 = 1'704'067'200;  // 2024-01-01 00:00 UTC
constexpr int64_t kPx = 3600;           // one pixel of the 700 px ribbon below is an hour

core::Date day(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// The date is worked out from ts, so the two agree. Ids repeat as "e" unless a test names them, so
// a test that checks ids must pass its own.
EventMarker event(EventMarkerKind kind, int64_t ts, std::string id = "e") {
  EventMarker e;
  e.kind = kind;
  e.ts = ts;
  e.date = charts::utc_date_of(ts);
  e.id = std::move(id);
  return e;
}

// An event `x` pixels into the window below.
EventMarker at(double x, EventMarkerKind kind = EventMarkerKind::Buy, std::string id = "e") {
  // The cast drops any fraction of a second: at(113) is kT0 + 406,800 s. The time lands back on
  // pixel 113 only with a 700 px ribbon and the default window of set().
  return event(kind, kT0 + static_cast<int64_t>(x * kPx), std::move(id));
}

class RibbonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // The signal is created inside the scope, so TearDown's dispose releases it along with the
    // effects a test adds there.
    scope.run([&] { r.data = reactive::create_signal(ribbon::SharedRibbonData()); });
    r.width = 700;
    r.height = 18;
    // Reads the member at each call, so a test can move the clock by assigning now after SetUp.
    r.now = [this] { return now; };
    r.open_link = [this](const std::string& link) { opened.push_back(link); };
  }
  void TearDown() override { scope.dispose(); }

  // Replaces the whole data with a new immutable snapshot. The bounds are doubles, which lets a
  // test pass an infinite end.
  void set(std::vector<EventMarker> events, bool detailed = true, double start = kT0,
           double end = kT0 + 700 * kPx) {
    RibbonData d;
    d.events = std::move(events);
    d.start = start;
    d.end = end;
    d.detailed = detailed;
    r.data.set(std::make_shared<const RibbonData>(std::move(d)));
  }
  // Leaves hover_x set. A test that wants the resting look afterwards must reset it before calling
  // scene().
  std::optional<ribbon::HoverGroup> hit_at(double x) {
    r.hover_x = x;
    return ribbon::hit(r);
  }
  charts::Scene scene() const { return ribbon::paint(r, test_look(), fake_measure()); }

  reactive::Scope scope;
  ribbon::Ribbon r;
  // The clock stands at the end of the default window, so events up to pixel 700 are not in the
  // future.
  double now = static_cast<double>(kT0 + 700 * kPx);
  std::vector<std::string> opened;
};

TEST_F(RibbonTest, GroupsMeasureFromTheirFirstEventAndCentreOnTheMean) {
  // 127 is within reach of 113 but not of the group's first event, 100.
  set({at(0), at(10), at(100), at(113), at(127)});
  // Grouping takes only the events inside the window, so the split comes first, with the bounds
  // that set() used.
  const auto split = ribbon::split_events(r.data.get_untracked()->events, kT0, kT0 + 700 * kPx, now);
  const auto groups = ribbon::group_events(*r.data.get_untracked(), split.in_window, 700);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].members, (std::vector<size_t>{0, 1}));
  EXPECT_DOUBLE_EQ(groups[0].centre, 10) << "their mean, 5, held inside the left end";
  EXPECT_EQ(groups[1].members, (std::vector<size_t>{2, 3}));
  EXPECT_DOUBLE_EQ(groups[1].centre, 106.5);
  EXPECT_EQ(groups[2].members, (std::vector<size_t>{4}));

  // A group of two shows its count on a muted disc.
  const charts::Scene s = scene();
  EXPECT_TRUE(testing::has_text(s, "2"));
  // The group at 127 has a single event, so it shows the letter of its kind instead of a count.
  EXPECT_TRUE(testing::has_text(s, "B"));
}

// However dense the events, no disc is drawn over another, and every event stays in one group.
TEST_F(RibbonTest, DenseEventsNeverDrawOneCountOverAnother) {
  // From 701 events one pixel apart to events 15 px apart, where groups are small or single.
  for (const double step : {1.0, 3.0, 9.0, 15.0}) {
    SCOPED_TRACE(step);
    std::vector<EventMarker> events;
    for (double x = 0; x <= 700; x += step) events.push_back(at(x));
    // Counted here because the next statement moves the vector away.
    const size_t n = events.size();
    set(std::move(events));
    const auto split = ribbon::split_events(r.data.get_untracked()->events, kT0, kT0 + 700 * kPx, now);
    size_t grouped = 0;
    for (const auto& g : ribbon::group_events(*r.data.get_untracked(), split.in_window, 700))
      grouped += g.members.size();
    EXPECT_EQ(grouped, n);
    const auto dots = ops_of<charts::Dot>(scene());
    ASSERT_FALSE(dots.empty());
    // Counts of different lengths give discs of different radii, so the gap is checked against the
    // sum of both. An equal distance passes: discs may touch.
    for (size_t i = 1; i < dots.size(); ++i)
      EXPECT_GE(dots[i].center.x - dots[i - 1].center.x, dots[i].radius + dots[i - 1].radius)
          << "discs " << i - 1 << " and " << i;
  }
}

// An event on the window's first or last day shows whole, as a marker or as a tick.
TEST_F(RibbonTest, MarkersAtEitherEndShowWhole) {
  r.width = 700;
  for (const bool detailed : {true, false}) {
    SCOPED_TRACE(detailed ? "markers" : "ticks");
    set({at(0, EventMarkerKind::Dividend), at(700, EventMarkerKind::Dividend)}, detailed);
    const charts::Scene s = scene();
    if (detailed) {
      const auto dots = ops_of<charts::Dot>(s);
      ASSERT_EQ(dots.size(), 2u);
      for (const charts::Dot& d : dots) {
        EXPECT_GE(d.center.x - d.radius, 0);
        EXPECT_LE(d.center.x + d.radius, 700);
      }
      EXPECT_TRUE(hit_at(696)) << "the last one is under the pointer where it is drawn";
    } else {
      const auto ticks = ops_of<charts::FillRoundedRect>(s);
      ASSERT_EQ(ticks.size(), 2u);
      for (const charts::FillRoundedRect& t : ticks) {
        EXPECT_GE(t.rect.x0, 0);
        EXPECT_LE(t.rect.x1, 700);
      }
    }
  }
}

// Twelve events at one instant with one id still count as twelve: duplicates are neither dropped
// nor split into several discs.
TEST_F(RibbonTest, AGroupOfTwelveWidensItsDiscToItsCount) {
  std::vector<EventMarker> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(at(300));
  set(twelve);
  const auto dots = ops_of<charts::Dot>(scene());
  ASSERT_EQ(dots.size(), 1u);
  // The radius is half the width of "12" plus 3 px. The check against 6, the radius of a single
  // marker at rest, shows that the disc really grew.
  const double text = fake_measure()("12", {test_look().ui_family, 11, 400}).width;
  EXPECT_DOUBLE_EQ(dots[0].radius, text / 2 + 3);
  EXPECT_GT(dots[0].radius, 6);
  EXPECT_EQ(dots[0].fill, charts::token_color(test_look(), charts::ThemeToken::BgMuted));
}

TEST_F(RibbonTest, HoverReachesEightPixelsAndGrowsTheTarget) {
  set({at(100, EventMarkerKind::Dividend)});
  // The reach is inclusive: 108 is exactly 8 px from the marker at 100 and hits, while 8.5 px on
  // either side misses.
  EXPECT_TRUE(hit_at(108));
  EXPECT_FALSE(hit_at(108.5));
  EXPECT_FALSE(hit_at(91.5));
  const auto h = hit_at(93);
  ASSERT_TRUE(h);
  EXPECT_DOUBLE_EQ(h->x, 100);
  // Painted while hover_x is still 93 from the hit above, hence the grown radius; after the reset
  // the same marker is back at 6.
  EXPECT_DOUBLE_EQ(ops_of<charts::Dot>(scene())[0].radius, 7.5);
  r.hover_x.reset();
  EXPECT_DOUBLE_EQ(ops_of<charts::Dot>(scene())[0].radius, 6);
}

TEST_F(RibbonTest, UpcomingEventsSitAtTheRightWithTheirDaysWhileTheWindowIsRecent) {
  // The window ends today; the next earnings are a week away.
  const int64_t today = kT0 + 100 * kDay;
  // An hour into the day, the flagged event is 6 days and 23 hours away and must still read "7d",
  // not a truncated "6d".
  now = static_cast<double>(today + 3600);
  EventMarker next = event(EventMarkerKind::Earnings, today + 7 * kDay);
  next.flag = events_store::kUpcomingFlag;
  // Also in the future, but without the flag it gets no ring and no place in the hover group.
  EventMarker unflagged = event(EventMarkerKind::Earnings, today + 8 * kDay);
  set({next, unflagged}, true, kT0, static_cast<double>(today));
  charts::Scene s = scene();
  const auto rings = ops_of<charts::StrokePath>(s);
  ASSERT_EQ(rings.size(), 3u);  // two hairlines and one dashed ring
  EXPECT_EQ(rings[2].dash, (std::vector<double>{2, 2}));
  double cx = 0;
  // The mean of the outline's points is the ring's centre, as they are spread evenly round it. It
  // lies 10 px inside the right edge.
  for (const auto& p : rings[2].points) cx += p.x / static_cast<double>(rings[2].points.size());
  EXPECT_NEAR(cx, 690, 1e-9);
  EXPECT_TRUE(testing::has_text(s, "7d"));
  EXPECT_TRUE(testing::has_text(s, "E"));
  const auto h = hit_at(688);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->events.size(), 1u);
  EXPECT_DOUBLE_EQ(h->x, 690);

  // The same window seen ten days after it ended: nothing upcoming.
  now = static_cast<double>(today + 10 * kDay);
  // Drops the hover left by hit_at(688), so the scene is painted at rest.
  r.hover_x.reset();
  s = scene();
  EXPECT_EQ(ops_of<charts::StrokePath>(s).size(), 2u);
  EXPECT_FALSE(testing::has_text(s, "7d"));

  // Slots past the left end stack at x = 6.
  EXPECT_DOUBLE_EQ(ribbon::upcoming_x(40, 0), 30);
  // Slots start 10 px inside the edge and step 14 px to the left: 40 - 10 = 30, then 16, then 2,
  // which is raised to 6.
  EXPECT_DOUBLE_EQ(ribbon::upcoming_x(40, 1), 16);
  EXPECT_DOUBLE_EQ(ribbon::upcoming_x(40, 2), 6);
  EXPECT_DOUBLE_EQ(ribbon::upcoming_x(40, 5), 6);
}

TEST_F(RibbonTest, CompactTicksReportEveryEventNearThePointerNearestFirst) {
  set({at(100, EventMarkerKind::Buy, "a"), at(104, EventMarkerKind::Sell, "b"), at(120)}, false);
  // The pointer is 1 px from "b" and 3 px from "a", so "b" comes first although it is later in
  // time, and the group takes its x.
  const auto h = hit_at(103);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->events.size(), 2u);
  EXPECT_EQ(h->events[0].id, "b");
  EXPECT_EQ(h->events[1].id, "a");
  EXPECT_DOUBLE_EQ(h->x, 104);
  // 112 is 8 px from both 104 and 120: near enough for a detailed marker, too far for a tick.
  EXPECT_FALSE(hit_at(112));

  const auto ticks = ops_of<charts::FillRoundedRect>(scene());
  ASSERT_EQ(ticks.size(), 3u);
  // A tick is 6 px wide around its event and 12 px high, centred in the 18 px ribbon. The hover
  // left at 112 touches none, so this is the resting size.
  EXPECT_EQ(ticks[0].rect, (charts::Rect{97, 3, 103, 15}));
  EXPECT_EQ(ticks[0].color, charts::token_color(test_look(), charts::ThemeToken::TextPositive));
  EXPECT_GT(ticks[0].blur, 0);
}

TEST_F(RibbonTest, AReleaseOpensTheLatestFilingsWebLinkOnly) {
  auto filing = [](double x, std::string link) {
    EventMarker e = at(x, EventMarkerKind::Filing);
    e.filing = events_store::MarkerFiling{"10-K", "acc", std::move(link)};
    return e;
  };
  set({filing(200, "https://example.org/older"), filing(204, "https://example.org/later"), at(202)});
  // The three events form one group under 202. With the last argument false nothing opens; with
  // true the later filing wins by time, and the Buy between them is passed over.
  EXPECT_FALSE(ribbon::release(r, 202, false));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(ribbon::release(r, 202, true));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/later"});

  // Not a web link, or no document at all: nothing opens and the click goes on.
  set({filing(300, "file:///etc/passwd")});
  EXPECT_FALSE(ribbon::release(r, 300, true));
  EventMarker bare = at(400, EventMarkerKind::Filing);
  set({bare});
  EXPECT_FALSE(ribbon::release(r, 400, true));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(RibbonTest, OutputsAreWrittenOnlyWhenWhatIsUnderThePointerChanges) {
  auto group = scope.run([] { return reactive::create_signal(std::optional<ribbon::HoverGroup>()); });
  auto first = scope.run([] { return reactive::create_signal(std::optional<EventMarker>()); });
  r.hovered_group = group;
  r.hovered_event = first;
  // Starting at -1 cancels the run each effect makes when it is created. The counters are shared
  // because the effects live until TearDown, after this body's locals are gone.
  auto group_writes = std::make_shared<int>(-1);
  auto event_writes = std::make_shared<int>(-1);
  scope.run([&] {
    reactive::create_effect([group, group_writes] {
      group.track();
      ++*group_writes;
    });
    reactive::create_effect([first, event_writes] {
      first.track();
      ++*event_writes;
    });
  });
  set({at(100, EventMarkerKind::Dividend, "d1"), at(104, EventMarkerKind::Dividend, "d2"),
       at(300, EventMarkerKind::Sell)});
  // 1,601 moves but only four changes, so a write on each move would show up at once in the
  // counts.
  for (double x = 0; x <= 400; x += 0.25) ribbon::move(r, x);
  // None, the dividends, none, the sale, none.
  EXPECT_EQ(*group_writes, 4);
  EXPECT_EQ(*event_writes, 4);
  ribbon::move(r, 102);
  ASSERT_TRUE(group.get_untracked());
  EXPECT_EQ(group.get_untracked()->events.size(), 2u);
  EXPECT_DOUBLE_EQ(group.get_untracked()->x, 102);
  ribbon::leave(r);
  EXPECT_FALSE(group.get_untracked());
  EXPECT_FALSE(first.get_untracked());
  EXPECT_FALSE(r.hover_x);
  // Taken after the first leave has cleared the outputs: the second finds nothing to clear and
  // must not write again.
  const int writes = *group_writes;
  ribbon::leave(r);
  EXPECT_EQ(*group_writes, writes);
}

TEST_F(RibbonTest, AnUnusableWindowDrawsTheBackgroundAndHairlinesOnly) {
  // Lengths of zero, minus ten seconds and infinity: none gives a scale on which an event could be
  // placed, so even the event at kT0 is neither drawn nor hit.
  for (const auto& [start, end] : {std::pair<double, double>{kT0, kT0}, {kT0 + 10, kT0}, {kT0, INFINITY}}) {
    set({at(0), at(50)}, true, start, end);
    const charts::Scene s = scene();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(ops_of<charts::FillRect>(s).size(), 1u);
    EXPECT_EQ(ops_of<charts::StrokePath>(s).size(), 2u);
    EXPECT_FALSE(hit_at(0));
  }
}

TEST(RibbonRangeWindow, PresetsCountFixedDaysBackAndCustomCoversWholeUtcDays) {
  const double now = static_cast<double>(kT0 + 30 * kDay + 12 * 3600);  // Jan 31, 2024 noon
  using K = core::TimeRange::Kind;
  auto start_of = [&](K kind) { return ribbon::range_window({kind, {}, {}}, now); };
  // Month1 goes back exactly 30 days, from January 31 noon to January 1 noon, while Ytd below
  // starts at midnight of January 1. A missing second value leaves the end open.
  EXPECT_EQ(start_of(K::Month1).first, now - 30 * kDay);
  EXPECT_FALSE(start_of(K::Month1).second);
  EXPECT_EQ(start_of(K::Year1).first, now - 365 * kDay);
  EXPECT_EQ(start_of(K::Ytd).first, static_cast<double>(kT0));
  EXPECT_FALSE(start_of(K::All).first);
  EXPECT_FALSE(start_of(K::All).second);

  // The window's clock gives the same instants.
  const data::ManualClock clock(
      std::chrono::system_clock::time_point(std::chrono::seconds(kT0 + 30 * kDay + 43200)));
  EXPECT_EQ(ribbon::range_window({K::Month1, {}, {}}, clock).first, now - 30 * kDay);

  const auto march = ribbon::range_window({K::Custom, day(2024, 3, 1), day(2024, 3, 31)}, now);
  EXPECT_EQ(march.first, 1'709'251'200.0);   // 2024-03-01 00:00:00 UTC
  // The last day is included up to its final second: 31 * 86,400 - 1 seconds after the start.
  EXPECT_EQ(march.second, 1'711'929'599.0);  // 2024-03-31 23:59:59 UTC
}

}  // namespace ribbon_test
}  // namespace
}  // namespace vek::app
