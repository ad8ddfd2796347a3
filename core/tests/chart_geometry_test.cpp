/*
 * Checks how chart drawings map to pane pixels and how dragging a handle or moving a whole drawing
 * changes them. A single builder gives each kind the same anchors, and a single pane gives round
 * pixel values, so expected points can be worked out by hand. The geometry tests go from drawing
 * and pane to outlines, handles and bounds; the edit tests change the drawing itself and look at
 * its fields or its payload.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/chart/drawing.h"
#include "core/chart/drawing_geometry.h"
#include "time_helpers.h"

namespace vek::core {
namespace {

using time_testing::at_secs;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

BarAnchor anchor(int64_t secs, const char* price) { return BarAnchor{"AAPL", at_secs(secs), dec(price)}; }

// Every field is filled whatever the kind, so the same builder works for all of them; each kind
// reads only the fields it uses. The point at (1500, 150) lies exactly on the line between the two
// anchors, which keeps the channel arithmetic below simple.
Drawing drawing_of(Drawing::Kind kind) {
  Drawing d;
  d.kind = kind;
  d.id = DrawingId("d-1");
  d.from = anchor(1000, "100");
  d.to = anchor(2000, "200");
  d.at = anchor(1500, "150");
  d.y = dec("150");
  d.width = dec("10");
  d.levels = {dec("0.5")};
  d.content = "x";
  return d;
}

// One second is 0.4 pixels across and one price unit is 3 pixels, with y growing downwards. Time
// 1500 at price 150 is therefore x = 500 × 0.4 = 200 and y = (200 − 150) × 3 = 150.
const PaneTransform kPane{1000, 2000, dec("100"), dec("200"), 400, 300, false};

constexpr Drawing::Kind kKinds[] = {
    Drawing::Kind::TrendLine, Drawing::Kind::Horizontal,      Drawing::Kind::Vertical,
    Drawing::Kind::Rect,      Drawing::Kind::ParallelChannel, Drawing::Kind::Fib,
    Drawing::Kind::Text,      Drawing::Kind::Measurement};

TEST(DrawingGeometry, DegeneratePanes) {
  PaneTransform no_width = kPane;
  no_width.width = 0;
  PaneTransform no_height = kPane;
  no_height.height = 0;
  for (auto kind : kKinds) {
    const Drawing d = drawing_of(kind);
    for (const auto& pane : {no_width, no_height}) {
      EXPECT_TRUE(drawing_geometry::outline(d, pane).empty()) << drawing::name(kind);
      EXPECT_TRUE(drawing_geometry::handles(d, pane).empty()) << drawing::name(kind);
      EXPECT_FALSE(drawing_geometry::visible_bounds(d, pane)) << drawing::name(kind);
    }
  }

  PaneTransform no_time = kPane;
  no_time.time_end = no_time.time_start;
  PaneTransform no_price = kPane;
  // Written with another scale on purpose: 100 and 100.00 must count as equal bounds, so the range
  // is empty.
  no_price.price_max = dec("100.00");
  for (auto kind : kKinds) {
    const Drawing d = drawing_of(kind);
    // A horizontal line runs over the full pane width and needs no time axis, so it alone survives
    // an empty time range.
    const size_t time_points = kind == Drawing::Kind::Horizontal ? 2 : 0;
    EXPECT_EQ(drawing_geometry::outline(d, no_time).size(), time_points) << drawing::name(kind);
    const auto flat = drawing_geometry::outline(d, no_price);
    // With no price range the line is still drawn, at half of the 300-pixel height. A vertical
    // line needs no price at all, and the other kinds give no points.
    if (kind == Drawing::Kind::Horizontal) {
      ASSERT_EQ(flat.size(), 2u);
      EXPECT_EQ(flat[0], (PanePoint{0, 150}));
      EXPECT_EQ(flat[1], (PanePoint{400, 150}));
    } else if (kind == Drawing::Kind::Vertical) {
      EXPECT_EQ(flat.size(), 2u);
    } else {
      EXPECT_TRUE(flat.empty()) << drawing::name(kind);
    }
  }
}

TEST(DrawingGeometry, OutlinesHandlesAndBounds) {
  struct Case {
    Drawing::Kind kind;
    std::vector<PanePoint> outline;
    std::vector<DrawingHandle> handles;
  };
  using H = HandleKind;
  // The channel's width of 10 is 30 pixels. Its second line runs from price 110 (y 270) to 210 (y
  // −30, above the pane and not clamped), and the middle handle sits at 150 + 10 = 160, which is y
  // 120. Its outline holds only the base line. A Fib's outline has the left and right ends at each
  // anchor's price, without its 0.5 level.
  const Case cases[] = {
      {Drawing::Kind::TrendLine, {{0, 300}, {400, 0}}, {{H::From, 0, 300}, {H::To, 400, 0}}},
      {Drawing::Kind::Horizontal, {{0, 150}, {400, 150}}, {{H::Body, 200, 150}}},
      {Drawing::Kind::Vertical, {{200, 0}, {200, 300}}, {{H::Body, 200, 150}}},
      {Drawing::Kind::Text, {{200, 150}}, {{H::Body, 200, 150}}},
      {Drawing::Kind::Fib, {{0, 300}, {400, 300}, {0, 0}, {400, 0}}, {{H::From, 0, 300}, {H::To, 400, 0}}},
      {Drawing::Kind::Rect,
       {{0, 300}, {400, 0}},
       {{H::RectFromTimeFromPrice, 0, 300},
        {H::RectToTimeToPrice, 400, 0},
        {H::RectFromTimeToPrice, 0, 0},
        {H::RectToTimeFromPrice, 400, 300}}},
      {Drawing::Kind::ParallelChannel,
       {{0, 300}, {400, 0}},
       {{H::From, 0, 300},
        {H::To, 400, 0},
        {H::ChannelMiddle, 200, 120},
        {H::ChannelFrom, 0, 270},
        {H::ChannelTo, 400, -30}}},
  };
  for (const Case& c : cases) {
    const Drawing d = drawing_of(c.kind);
    EXPECT_EQ(drawing_geometry::outline(d, kPane), c.outline) << drawing::name(c.kind);
    EXPECT_EQ(drawing_geometry::handles(d, kPane), c.handles) << drawing::name(c.kind);
  }

  // One anchor outside the time range: both points stay, and the box still meets the pane.
  Drawing line = drawing_of(Drawing::Kind::TrendLine);
  line.to = anchor(3000, "200");
  const auto pts = drawing_geometry::outline(line, kPane);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].x, 800);
  EXPECT_EQ(drawing_geometry::visible_bounds(line, kPane), (PaneBox{0, 0, 800, 300}));
  // Now both ends lie right of the pane, at x 600 and 800 against a width of 400, so there is
  // nothing to bound.
  line.from = anchor(2500, "100");
  EXPECT_FALSE(drawing_geometry::visible_bounds(line, kPane));
  line.from = anchor(2000, "100");  // touching the right edge counts
  EXPECT_TRUE(drawing_geometry::visible_bounds(line, kPane));
}

TEST(DrawingGeometry, LogAxes) {
  PaneTransform log_pane = kPane;
  log_pane.log_scale = true;
  log_pane.price_min = dec("10");
  log_pane.price_max = dec("1000");
  auto p = drawing_geometry::anchor_point(log_pane, at_secs(1500), dec("100"));
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 150, 1e-4);
  // Zero has no logarithm. anchor_point still returns a point and leaves the non-finite y to its
  // caller, while project_point returns nothing; callers of the first must check the value
  // themselves.
  p = drawing_geometry::anchor_point(log_pane, at_secs(1500), dec("0"));
  ASSERT_TRUE(p);
  EXPECT_FALSE(std::isfinite(p->y));
  EXPECT_FALSE(drawing_geometry::project_point(log_pane, at_secs(1500), dec("0")));

  // A range not wholly above zero maps linearly.
  log_pane.price_min = dec("-100");
  log_pane.price_max = dec("100");
  p = drawing_geometry::anchor_point(log_pane, at_secs(1500), dec("50"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->y, 75);

  // A Fib with one anchor that does not project keeps the other anchor's two points.
  log_pane.price_min = dec("10");
  log_pane.price_max = dec("1000");
  Drawing fib = drawing_of(Drawing::Kind::Fib);
  fib.from.price = dec("-1");
  EXPECT_EQ(drawing_geometry::outline(fib, log_pane).size(), 4u);  // non-finite, yet projected
}

TEST(DrawingGeometry, OverlappingHandlesPickInListOrder) {
  Drawing rect = drawing_of(Drawing::Kind::Rect);
  // All four handles now fall on (0, 300), so the order in which handles lists them decides which
  // one is picked.
  rect.to = rect.from;  // every corner on one spot
  const auto hs = drawing_geometry::handles(rect, kPane);
  ASSERT_EQ(hs.size(), 4u);
  auto pick = [&](float x, float y) -> std::optional<HandleKind> {
    for (const auto& h : hs) {
      if (std::fabs(h.x - x) <= 4 && std::fabs(h.y - y) <= 4) return h.kind;
    }
    return std::nullopt;
  };
  EXPECT_EQ(pick(0, 300), HandleKind::RectFromTimeFromPrice);
}

TEST(DrawingEdits, SetHandle) {
  using H = HandleKind;
  struct Case {
    Drawing::Kind kind;
    H handle;
    const char* price;
    const char* expected_payload_part;  // nullptr: unchanged
  };
  // ChannelFrom and ChannelTo measure from the anchor's own price, 100 or 200, although the
  // pointer's time is 1500. ChannelMiddle measures from the base line at that time: 160 − 150 =
  // 10. A width is never left at nearly nothing: 0 becomes 0.01 and −0.004 becomes −0.01, keeping
  // its side. Handles that do not belong to the kind change nothing.
  const Case cases[] = {
      {Drawing::Kind::Rect, H::From, "1", nullptr},
      {Drawing::Kind::TrendLine, H::Body, "1", nullptr},
      {Drawing::Kind::Horizontal, H::Body, "7", "y = \"7\""},
      {Drawing::Kind::ParallelChannel, H::ChannelFrom, "100", "width = \"0.01\""},
      {Drawing::Kind::ParallelChannel, H::ChannelFrom, "99.996", "width = \"-0.01\""},
      {Drawing::Kind::ParallelChannel, H::ChannelTo, "212.5", "width = \"12.5\""},
      {Drawing::Kind::ParallelChannel, H::ChannelMiddle, "160", "width = \"10.0\""},
  };
  for (const Case& c : cases) {
    Drawing d = drawing_of(c.kind);
    const Drawing before = d;
    drawing::set_handle(d, c.handle, at_secs(1500), dec(c.price));
    if (!c.expected_payload_part) {
      EXPECT_EQ(drawing::payload(d), drawing::payload(before)) << c.price;
    } else {
      EXPECT_NE(drawing::payload(d).find(c.expected_payload_part), std::string::npos) << drawing::payload(d);
    }
  }
  Drawing rect = drawing_of(Drawing::Kind::Rect);
  // This corner mixes the anchors: it writes the time of from and the price of to, and leaves the
  // other two coordinates alone.
  drawing::set_handle(rect, HandleKind::RectFromTimeToPrice, at_secs(1200), dec("7"));
  EXPECT_EQ(rect.from, anchor(1200, "100"));
  EXPECT_EQ(rect.to, anchor(2000, "7"));

  // A channel whose anchors share a second measures against from's price.
  Drawing same = drawing_of(Drawing::Kind::ParallelChannel);
  // Only 300 milliseconds apart, the anchors span zero whole seconds, so there is no slope to
  // divide by. The width is then 130 − 100 = 30 at whatever time is asked.
  same.to.ts = same.from.ts + milliseconds(300);
  EXPECT_EQ(drawing_geometry::channel_width_at(same.from, same.to, at_secs(5000), dec("130")), dec("30"));
}

TEST(DrawingEdits, Shift) {
  for (auto kind : kKinds) {
    Drawing d = drawing_of(kind);
    // The sub-second part must survive a shift by whole seconds.
    d.from.ts += milliseconds(250);
    const Drawing before = d;
    drawing::shift(d, 0, Decimal(0));
    EXPECT_EQ(d, before) << drawing::name(kind);
    // A horizontal line takes only the price part of the move and a vertical line only the time
    // part. Prices are compared as text where the scale matters, since 151.50 must not turn into
    // 151.5.
    drawing::shift(d, 60, dec("1.50"));
    if (kind == Drawing::Kind::Horizontal) {
      EXPECT_EQ(d.y.to_string(), "151.50");
    } else if (kind == Drawing::Kind::Vertical) {
      EXPECT_EQ(d.at, anchor(1560, "150"));
    } else if (kind == Drawing::Kind::Text) {
      EXPECT_EQ(d.at, anchor(1560, "151.50"));
    } else {
      EXPECT_EQ(d.from.ts, at_secs(1060) + milliseconds(250)) << drawing::name(kind);
      EXPECT_EQ(d.to.price.to_string(), "201.50") << drawing::name(kind);
    }
  }

  // Moves that would leave the date-time or decimal range change nothing.
  Drawing line = drawing_of(Drawing::Kind::TrendLine);
  const Drawing before = line;
  drawing::shift(line, INT64_MAX / 2, Decimal(0));
  EXPECT_EQ(line, before);
  // The ten seconds alone would fit, but the price overflows. Neither is applied, so a drawing is
  // never moved halfway.
  drawing::shift(line, 10, Decimal::max_value());
  EXPECT_EQ(line, before);
}

}  // namespace
}  // namespace vek::core
