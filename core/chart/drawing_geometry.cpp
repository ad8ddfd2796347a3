/*
 * Turns drawings into pane coordinates: the points of their outline, the handles to drag and the
 * box they cover; it also works out a channel's width from a price. Anchors go through project,
 * which maps whole seconds to x and price to y, and anchor_point then rounds to float precision.
 * outline feeds visible_bounds and the body handles of horizontal and vertical lines. The channel
 * width is computed in Decimal from data alone, with no pane involved. No state is kept between
 * calls.
 */
#include "core/chart/drawing_geometry.h"

#include <algorithm>
#include <cmath>

namespace vek::core::drawing_geometry {

namespace drawing_geometry_detail {
namespace {

int64_t whole_seconds(Instant t) {
  // Floor keeps the steps even across 1970: half a second before it is -1, where truncation would
  // give 0.
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

bool has_area(const PaneTransform& pane) { return pane.width != 0 && pane.height != 0; }

bool log_axis(const PaneTransform& pane) {
  // With an end at or below zero there is no logarithm to take, so the axis falls back to linear
  // even when log_scale is set.
  return pane.log_scale && pane.price_min.is_positive() && pane.price_max.is_positive();
}

// x of a whole second; the pane must have a time span.
double time_x(const PaneTransform& pane, int64_t secs) {
  // Differences in 128 bits: far-apart ends must not overflow.
  using i128 = __int128;
  const double span = static_cast<double>(i128(pane.time_end) - i128(pane.time_start));
  const double offset = static_cast<double>(i128(secs) - i128(pane.time_start));
  // Not clamped: with a pane from 100 to 200 and 400 wide, second 150 is at x 200 and second 50 at
  // x -200.
  return offset / span * pane.width;
}

// y of a price; on a log axis a price at or below zero is not finite.
double price_y(const PaneTransform& pane, const Decimal& price) {
  double v = price.to_double();
  double lo = pane.price_min.to_double();
  double hi = pane.price_max.to_double();
  if (log_axis(pane)) {
    // The ends are converted along with the price, so the formula below serves both axes. From 10
    // to 1000, a price of 100 lies halfway up.
    v = std::log(v);
    lo = std::log(lo);
    hi = std::log(hi);
  }
  const double h = pane.height;
  // y grows downwards, hence the subtraction from h: from 10 to 20 on a height of 200, price 20 is
  // at 0 and 15 at 100. A nearly flat range would divide by almost nothing, so it is drawn at
  // mid-height.
  return std::fabs(hi - lo) < 1e-9 ? h * 0.5 : h - (v - lo) / (hi - lo) * h;
}

std::optional<PanePoint> project(const PaneTransform& pane, Instant at, const Decimal& price) {
  // Equal times would make time_x divide by zero. These conditions concern the pane alone, so both
  // anchors of a drawing get a point or neither does.
  if (!has_area(pane) || pane.time_start == pane.time_end || pane.price_min == pane.price_max)
    return std::nullopt;
  return PanePoint{time_x(pane, whole_seconds(at)), price_y(pane, price)};
}

// Drops to float precision but stays a double, so an outline point and the handle on the same
// anchor have equal coordinates.
double narrow(double v) { return static_cast<float>(v); }

std::optional<PanePoint> at_point(const PaneTransform& pane, const BarAnchor& a) {
  return anchor_point(pane, a.ts, a.price);
}

void add_point(std::vector<PanePoint>& out, const std::optional<PanePoint>& p) {
  if (p) out.push_back(*p);
}

void add_handle(std::vector<DrawingHandle>& out, HandleKind kind, const std::optional<PanePoint>& p) {
  if (p) out.push_back(DrawingHandle{kind, static_cast<float>(p->x), static_cast<float>(p->y)});
}

// A price moved by the channel width; none when it leaves the decimal range.
std::optional<Decimal> offset_price(const BarAnchor& a, const Decimal& width) {
  return a.price.checked_add(width);
}

}  // namespace
}  // namespace drawing_geometry_detail

std::optional<PanePoint> project_point(const PaneTransform& pane, Instant at, const Decimal& value) {
  // A log axis has no place for such a value, so there is no point. In contrast to anchor_point,
  // the result keeps full double precision.
  if (drawing_geometry_detail::log_axis(pane) && !value.is_positive()) return std::nullopt;
  return drawing_geometry_detail::project(pane, at, value);
}

std::optional<PanePoint> anchor_point(const PaneTransform& pane, Instant at, const Decimal& price) {
  auto p = drawing_geometry_detail::project(pane, at, price);
  if (!p) return std::nullopt;
  return PanePoint{drawing_geometry_detail::narrow(p->x), drawing_geometry_detail::narrow(p->y)};
}

std::optional<Decimal> channel_width_at(const BarAnchor& from, const BarAnchor& to, Instant ts,
                                        const Decimal& price) {
  using drawing_geometry_detail::whole_seconds;
  // Whole seconds, as in the projection, so the width is measured where the line is drawn.
  const int64_t a = whole_seconds(from.ts);
  const int64_t b = whole_seconds(to.ts);
  const int64_t t = whole_seconds(ts);
  // The price of the base line at ts. When both anchors fall in the same second there is no slope,
  // and from's price stands for the whole line.
  std::optional<Decimal> base = from.price;
  if (a != b) {
    // Instants span about ±292 years of nanoseconds, so second counts and their
    // differences fit in 64 bits.
    auto ratio = Decimal(t - a).checked_div(Decimal(b - a));
    // From 10 at second 0 to 20 at second 100, second 50 gives ratio 0.5, rise 10 and base 15; a
    // price of 18 then makes the width 3. Times outside the anchors extend the line.
    auto rise = to.price.checked_sub(from.price);
    // A step that leaves the decimal range gives none, and that is passed on to the caller instead
    // of a wrong width.
    auto part = ratio && rise ? ratio->checked_mul(*rise) : std::nullopt;
    base = part ? from.price.checked_add(*part) : std::nullopt;
  }
  if (!base) return std::nullopt;
  auto w = price.checked_sub(*base);
  if (!w) return std::nullopt;
  // Keeps the parallel line off the base line: 0 becomes 0.01 and -0.004 becomes -0.01, so the
  // side is kept where there is one.
  const Decimal min = dec("0.01");
  if (w->is_zero()) return min;
  if (w->abs() < min) return w->is_negative() ? -min : min;
  return *w;
}

std::vector<PanePoint> outline(const Drawing& d, const PaneTransform& pane) {
  using namespace drawing_geometry_detail;
  using K = Drawing::Kind;
  std::vector<PanePoint> out;
  switch (d.kind) {
    case K::TrendLine:
    case K::Rect:
    case K::ParallelChannel:
    case K::Measurement:
      // Two points for each of these kinds: a rectangle gives opposite corners, and a channel its
      // base line, without its width.
      add_point(out, at_point(pane, d.from));
      add_point(out, at_point(pane, d.to));
      break;
    case K::Fib:
      // Each anchor gives a line across the whole pane at its price, as a pair of points; the
      // levels in between are not part of the outline.
      if (!has_area(pane)) break;
      for (const BarAnchor* a : {&d.from, &d.to}) {
        if (auto p = at_point(pane, *a)) {
          out.push_back({0, p->y});
          out.push_back({static_cast<double>(pane.width), p->y});
        }
      }
      break;
    case K::Horizontal:
      // Calls price_y directly because no time is involved, so the line has points even when the
      // pane's time span is empty.
      if (has_area(pane)) {
        const double y = narrow(price_y(pane, d.y));
        out.push_back({0, y});
        out.push_back({static_cast<double>(pane.width), y});
      }
      break;
    case K::Vertical:
      // Needs a time span but no price range, the reverse of the horizontal line.
      if (has_area(pane) && pane.time_start != pane.time_end) {
        const double x = narrow(time_x(pane, whole_seconds(d.at.ts)));
        out.push_back({x, 0});
        out.push_back({x, static_cast<double>(pane.height)});
      }
      break;
    case K::Text: add_point(out, at_point(pane, d.at)); break;
  }
  return out;
}

std::vector<DrawingHandle> handles(const Drawing& d, const PaneTransform& pane) {
  using namespace drawing_geometry_detail;
  using K = Drawing::Kind;
  std::vector<DrawingHandle> out;
  if (!has_area(pane)) return out;
  switch (d.kind) {
    case K::TrendLine:
    case K::Fib:
    case K::Measurement:
      add_handle(out, HandleKind::From, at_point(pane, d.from));
      add_handle(out, HandleKind::To, at_point(pane, d.to));
      break;
    case K::Horizontal:
    case K::Vertical: {
      // Taken from the outline so the handle sits exactly on the line, halfway along the pane.
      const auto line = outline(d, pane);
      if (line.empty()) break;
      const PanePoint body = d.kind == K::Horizontal ? PanePoint{pane.width * 0.5, line[0].y}
                                                     : PanePoint{line[0].x, pane.height * 0.5};
      add_handle(out, HandleKind::Body, body);
      break;
    }
    case K::Text: add_handle(out, HandleKind::Body, at_point(pane, d.at)); break;
    // The pairs of time and price must match the fields set_handle writes for the same kind;
    // otherwise a dragged corner would jump away from the pointer.
    case K::Rect:
      add_handle(out, HandleKind::RectFromTimeFromPrice, anchor_point(pane, d.from.ts, d.from.price));
      add_handle(out, HandleKind::RectToTimeToPrice, anchor_point(pane, d.to.ts, d.to.price));
      add_handle(out, HandleKind::RectFromTimeToPrice, anchor_point(pane, d.from.ts, d.to.price));
      add_handle(out, HandleKind::RectToTimeFromPrice, anchor_point(pane, d.to.ts, d.from.price));
      break;
    case K::ParallelChannel: {
      const auto f = at_point(pane, d.from);
      const auto t = at_point(pane, d.to);
      // The width is added to the price before projecting, since on a log axis the same price
      // offset covers different distances at the two ends.
      const auto from_shifted = offset_price(d.from, d.width);
      const auto to_shifted = offset_price(d.to, d.width);
      const auto c = from_shifted ? anchor_point(pane, d.from.ts, *from_shifted) : std::nullopt;
      const auto c_to = to_shifted ? anchor_point(pane, d.to.ts, *to_shifted) : std::nullopt;
      add_handle(out, HandleKind::From, f);
      add_handle(out, HandleKind::To, t);
      // With the base line at y 100 and 60 and the parallel line starting at 80, the middle is 80
      // + (80 - 100) = 60.
      if (f && t && c) {
        // The middle of the base line moved by the parallel line's offset at `from`.
        add_handle(out, HandleKind::ChannelMiddle,
                   PanePoint{(f->x + t->x) * 0.5, (f->y + t->y) * 0.5 + (c->y - f->y)});
      }
      // If a shifted price leaves the decimal range, that end's handle is left out and the base
      // line's handles remain.
      add_handle(out, HandleKind::ChannelFrom, c);
      add_handle(out, HandleKind::ChannelTo, c_to);
      break;
    }
  }
  return out;
}

std::optional<PaneBox> visible_bounds(const Drawing& d, const PaneTransform& pane) {
  const auto points = outline(d, pane);
  if (points.empty()) return std::nullopt;
  // Starts from the first point rather than from zero, which would stretch the box to the pane's
  // corner.
  double min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (const auto& p : points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  // Touching an edge still counts as visible. The box is not cut to the pane, and it may be flat:
  // a horizontal line at y 50 on a width of 400 gives 0, 50, 400, 50.
  if (max_x < 0 || min_x > pane.width || max_y < 0 || min_y > pane.height) return std::nullopt;
  return PaneBox{static_cast<float>(min_x), static_cast<float>(min_y), static_cast<float>(max_x),
                 static_cast<float>(max_y)};
}

}  // namespace vek::core::drawing_geometry
