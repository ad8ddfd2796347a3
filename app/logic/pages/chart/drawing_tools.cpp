/*
 * Turns pointer positions over a plot into drawings and finds the drawing under the pointer. A
 * pixel becomes a plain time and value, then passes through instant_of and decimal_of, which
 * refuse what their types cannot hold, and leaves anchor_at as an anchor. The pointer functions
 * share the Gesture signals: a press stores the first anchor, moves rebuild the preview from it,
 * and a later press, or a release after a drag, completes the next step through draw_pointer_down.
 * No drawing list is kept here; a finished drawing leaves through the append callback.
 */
#include "app/logic/pages/chart/drawing_tools.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/chart/drawing_snap.h"

namespace vek::app::drawing_tools {

namespace {
// Spans smaller than this count as zero in the three conversions below, so none of them divides by
// a vanishing width, height or time range.
constexpr double kNarrow = 1e-9;

// Each call mints a new id, so a drawing rebuilt on every pointer move would change identity
// unless the caller puts the old id back, as draw_pointer_move does.
core::Drawing blank(core::Drawing::Kind kind, const core::DrawingStyle& style) {
  core::Drawing d;
  d.kind = kind;
  d.id = core::DrawingId::mint();
  d.style = style;
  return d;
}

// The chosen colour wins over the configured one; the width comes from the defaults in either
// case.
core::DrawingStyle style_of(const charts::DrawingDefaults& defaults,
                            const std::optional<std::string>& colour) {
  core::DrawingStyle s;
  s.color = colour ? colour : defaults.default_color;
  s.width = defaults.default_width;
  return s;
}

// What every gesture step needs: the defaults, and the anchor under the pointer.
struct Step {
  charts::DrawingDefaults defaults;
  core::DrawingStyle style;
  PlacedAnchor at;
};

// Gathers one gesture step, or nothing when the plot has not been laid out, the pane has no bars
// or the position yields no anchor. Callers then leave the gesture as it was, so a failed step
// loses no earlier click.
std::optional<Step> prepare(const CreationInputs& in, double x, double y) {
  const auto t = in.transform.get_untracked();
  if (!t) return std::nullopt;
  Step s;
  // With the config signal gone, the step works from the defaults of an empty configuration, so
  // snap mode, width and levels are still filled in.
  s.defaults = in.config.is_alive() ? charts::DrawingDefaults::from_config(in.config.get_untracked())
                                    : charts::DrawingDefaults::from_config({});
  s.style = style_of(s.defaults, in.colour.is_alive() ? in.colour.get_untracked() : std::nullopt);
  const std::vector<core::Instant> bars = in.bar_times ? in.bar_times() : std::vector<core::Instant>{};
  if (bars.empty()) return std::nullopt;  // a pane without data takes no drawing
  auto at = anchor_at(s.defaults.snap, *t, bars, in.symbol ? in.symbol() : std::string(), x, y);
  if (!at) return std::nullopt;
  s.at = std::move(*at);
  return s;
}

bool focused(const CreationInputs& in) { return in.selection.get_untracked().primary == in.pane_index; }

// The offset is measured from the base line to the pointer's anchor. When the geometry gives none,
// a press ends the gesture without appending and a move shows no preview.
std::optional<core::Drawing> channel_through(const std::pair<core::BarAnchor, core::BarAnchor>& base,
                                             const core::BarAnchor& at, const core::DrawingStyle& style) {
  const auto offset = core::drawing_geometry::channel_width_at(base.first, base.second, at.ts, at.price);
  if (!offset) return std::nullopt;
  return parallel_channel(base.first, base.second, *offset, style);
}
}  // namespace

// Linear and not clamped, so an x beside the plot gives a time outside its range. With left 100,
// right 500 and times 0 to 4000, x = 200 gives 4000 * 100 / 400 = 1000.
double time_at(const charts::ChartScale& t, double x) {
  if (std::abs(t.right - t.left) < kNarrow) return t.x_min;
  return t.x_min + (t.x_max - t.x_min) * (x - t.left) / (t.right - t.left);
}

double value_at(const charts::ChartScale& t, double y) {
  if (std::abs(t.bottom - t.top) < kNarrow) return t.y_min;
  // Measured upwards from the bottom edge because y grows downwards: 0 at the bottom, 1 at the
  // top. Halfway up a range of 10 to 1000 the logarithmic branch gives 100, the linear one 505.
  const double f = (t.bottom - y) / (t.bottom - t.top);
  if (t.log && t.y_min > 0 && t.y_max > 0)
    return std::exp(std::log(t.y_min) + f * (std::log(t.y_max) - std::log(t.y_min)));
  return t.y_min + f * (t.y_max - t.y_min);
}

// The inverse of time_at while neither the time range nor the width is degenerate. A time outside
// the range lands beside the plot, not on its edge.
double x_at(const charts::ChartScale& t, double time) {
  if (std::abs(t.x_max - t.x_min) < kNarrow) return (t.left + t.right) / 2;
  return t.left + (t.right - t.left) * (time - t.x_min) / (t.x_max - t.x_min);
}

std::optional<core::Instant> instant_of(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  const double whole = std::trunc(seconds);
  // Instants count nanoseconds in 64 bits: about ±292 years around 1970.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<int64_t>::max() / 1'000'000'000 - 1);
  // Tested before the cast, because converting a double beyond the int64_t range is undefined. The
  // limit stops a second short of the largest whole count, so 9,223,372,035 passes and
  // 9,223,372,036 is refused.
  if (whole > kLimit || whole < -kLimit) return std::nullopt;
  return core::Instant(std::chrono::seconds(static_cast<int64_t>(whole)));
}

std::optional<core::Decimal> decimal_of(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return core::Decimal::from_double_shortest(value);
}

std::optional<core::PaneTransform> mapping_of(const charts::ChartScale& t) {
  // Edges in reverse order give 0 here and then fail the size test below.
  const double w = std::max(t.right - t.left, 0.0);
  const double h = std::max(t.bottom - t.top, 0.0);
  // The sizes are cast to uint32_t further down, so the upper bound keeps those casts in range. A
  // plot of 640.8 by 300 maps as 640 by 300; one of 640.8 by 0.5 gives no mapping.
  if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > 1e9 || h > 1e9) return std::nullopt;
  const auto lo = decimal_of(t.y_min);
  const auto hi = decimal_of(t.y_max);
  const auto start = instant_of(t.x_min);
  const auto end = instant_of(t.x_max);
  if (!lo || !hi || !start || !end) return std::nullopt;
  core::PaneTransform m;
  // start and end serve only as range checks: once instant_of has accepted both bounds, these
  // casts cannot overflow.
  m.time_start = static_cast<int64_t>(std::trunc(t.x_min));
  m.time_end = static_cast<int64_t>(std::trunc(t.x_max));
  m.price_min = *lo;
  m.price_max = *hi;
  m.width = static_cast<uint32_t>(w);
  m.height = static_cast<uint32_t>(h);
  m.log_scale = t.log;
  return m;
}

std::optional<PlacedAnchor> anchor_at(charts::DrawingSnap snap, const charts::ChartScale& t,
                                      std::span<const core::Instant> bars, const std::string& security,
                                      double x, double y) {
  auto ts = instant_of(time_at(t, x));
  if (!ts) return std::nullopt;
  double price = value_at(t, y);
  if (!std::isfinite(price)) return std::nullopt;
  if (snap == charts::DrawingSnap::Price) {
    // A value that cannot be rounded keeps its unrounded price here; whether it can be an anchor
    // at all is decided by the conversion after the snapping. A price of 101.237 becomes 101.24.
    if (auto d = decimal_of(price)) {
      const double rounded = d->round_dp(2).to_double();
      if (std::isfinite(rounded)) price = rounded;
    }
  } else if (snap == charts::DrawingSnap::Bar && !bars.empty()) {
    // Only the time moves to the bar; the price stays where the pointer is.
    if (auto bar = core::drawing_snap::nearest_bar(bars, *ts)) ts = *bar;
  }
  auto decimal = decimal_of(price);
  if (!decimal) return std::nullopt;
  PlacedAnchor out;
  out.anchor = core::BarAnchor{security, *ts, *decimal};
  out.price = price;
  return out;
}

std::optional<core::Drawing> two_point_drawing(Tool tool, const core::BarAnchor& first,
                                               const core::BarAnchor& second,
                                               const std::vector<core::Decimal>& levels,
                                               const core::DrawingStyle& style) {
  using K = core::Drawing::Kind;
  std::optional<K> kind;
  switch (tool) {
    case Tool::TrendLine: kind = K::TrendLine; break;
    case Tool::Rect: kind = K::Rect; break;
    case Tool::Measurement: kind = K::Measurement; break;
    case Tool::Channel: kind = K::ParallelChannel; break;
    case Tool::Fib: kind = K::Fib; break;
    default: return std::nullopt;
  }
  core::Drawing d = blank(*kind, style);
  // The ends keep the order of the clicks; they are not sorted by time or price.
  d.from = first;
  d.to = second;
  // The gestures below never use this fixed offset: they take a channel's width from its third
  // click.
  if (*kind == K::ParallelChannel) d.width = core::Decimal(20);
  if (*kind == K::Fib) d.levels = levels;
  return d;
}

std::optional<core::Drawing> one_point_drawing(Tool tool, const core::BarAnchor& anchor,
                                               std::optional<std::string> text,
                                               const core::DrawingStyle& style, double price) {
  using K = core::Drawing::Kind;
  switch (tool) {
    case Tool::Horizontal: {
      core::Drawing d = blank(K::Horizontal, style);
      // A press passes a price that anchor_at has already turned into a decimal, so the fallback
      // concerns other callers only.
      d.y = decimal_of(price).value_or(core::Decimal());
      return d;
    }
    case Tool::Vertical: {
      core::Drawing d = blank(K::Vertical, style);
      d.at = anchor;
      return d;
    }
    case Tool::Text: {
      core::Drawing d = blank(K::Text, style);
      d.at = anchor;
      d.content = std::move(text).value_or(std::string());
      return d;
    }
    default: return std::nullopt;
  }
}

core::Drawing parallel_channel(const core::BarAnchor& first, const core::BarAnchor& second,
                               const core::Decimal& offset, const core::DrawingStyle& style) {
  core::Drawing d = blank(core::Drawing::Kind::ParallelChannel, style);
  d.from = first;
  d.to = second;
  d.width = offset;
  return d;
}

namespace {
// How far the point lies from the segment a–b, in pixels.
double segment_distance(core::PanePoint a, core::PanePoint b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  // length is the squared length, which makes u the fraction along the segment, clamped so that
  // points past an end are measured to that end. From (0,0) to (10,0), the point (13,4) has u =
  // 1.3, clamped to 1, and lies 5 px away. A segment of zero length is measured as the point a.
  const double u = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(x - (a.x + u * dx), y - (a.y + u * dy));
}

// A line is hit on itself only: its box holds the plot's whole corner beside it.
bool is_line(core::Drawing::Kind kind) {
  using K = core::Drawing::Kind;
  return kind == K::TrendLine || kind == K::Horizontal || kind == K::Vertical;
}
}  // namespace

std::optional<core::DrawingId> hit_test(const charts::ChartScale& t, std::span<const core::Drawing> drawings,
                                        double x, double y) {
  const auto m = mapping_of(t);
  if (!m) return std::nullopt;
  const double w = m->width;
  const double h = m->height;
  // The mapping carries only the plot's size, so outlines start at its top-left corner and the
  // pointer must be moved to the same origin.
  const double px = x - t.left;
  const double py = y - t.top;
  const core::Drawing* best = nullptr;
  double best_area = 0;
  for (const core::Drawing& d : drawings) {
    if (d.hidden) continue;
    const std::vector<core::PanePoint> points = core::drawing_geometry::outline(d, *m);
    if (points.empty()) continue;
    double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
    for (const core::PanePoint& p : points) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    if (x1 < 0 || x0 > w || y1 < 0 || y0 > h) continue;
    const double k = kHitTolerance;
    if (px < x0 - k || px > x1 + k || py < y0 - k || py > y1 + k) continue;
    // The box alone would accept far too much: for a line from (0,0) to (300,200) it holds
    // (290,10), which is more than 150 px from the line.
    if (is_line(d.kind) && points.size() >= 2 && segment_distance(points[0], points[1], px, py) > k) continue;
    // Each side counts as at least 1 px; otherwise horizontal and vertical lines would have no
    // area and beat every other shape. A 600 px horizontal line counts 600, so it wins over a 100
    // by 50 box but loses to a 20 by 20 one.
    const double area = std::max(x1 - x0, 1.0) * std::max(y1 - y0, 1.0);
    if (!best || area < best_area) {
      best = &d;
      best_area = area;
    }
  }
  if (!best) return std::nullopt;
  return best->id;
}

std::set<core::DrawingId> single_id_set(const core::DrawingId& id) { return {id}; }

Gesture make_gesture() {
  return {reactive::create_signal(std::optional<core::BarAnchor>()),
          reactive::create_signal(std::optional<std::pair<core::BarAnchor, core::BarAnchor>>()),
          reactive::create_signal(std::optional<core::Drawing>()),
          reactive::create_signal(std::optional<std::pair<double, double>>())};
}

// Signals that are gone or already empty are not written, so clearing an idle gesture sets
// nothing.
void clear_gesture(const Gesture& g) {
  if (g.pending.is_alive() && g.pending.get_untracked()) g.pending.set(std::nullopt);
  if (g.channel_base.is_alive() && g.channel_base.get_untracked()) g.channel_base.set(std::nullopt);
  if (g.preview.is_alive() && g.preview.get_untracked()) g.preview.set(std::nullopt);
  if (g.pressed_at.is_alive() && g.pressed_at.get_untracked()) g.pressed_at.set(std::nullopt);
}

bool draw_pointer_down(const CreationInputs& in, double x, double y) {
  const auto tool = static_cast<Tool>(in.tool.get_untracked());
  // The signal holds a bare number, so values past the last tool are turned away before the
  // switch. This relies on Measurement staying the last enumerator.
  if (tool == Tool::Cursor || static_cast<uint8_t>(tool) > static_cast<uint8_t>(Tool::Measurement))
    return false;
  if (!focused(in)) return false;
  const auto step = prepare(in, x, y);
  if (!step) return false;
  const core::BarAnchor& at = step->at.anchor;
  const Gesture& g = in.gesture;
  auto append = [&](const std::optional<core::Drawing>& drawing) {
    // Cleared before the callback runs, so the callback already finds no pending anchor or
    // preview.
    clear_gesture(g);
    if (drawing && in.append) in.append(*drawing);
  };
  switch (tool) {
    case Tool::Horizontal:
    case Tool::Vertical:
      append(one_point_drawing(tool, at, std::nullopt, step->style, step->at.price));
      return true;
    case Tool::Text:
      // No drawing is made for text at this point: the entry opens at the pointer's pixel, and the
      // press counts as used.
      if (in.text_entry.is_alive()) in.text_entry.set(chart::TextEntry{x, y, in.text_size});
      return true;
    case Tool::Channel: {
      const auto pending = g.pending.get_untracked();
      if (!pending) {
        g.pending.set(at);
        g.pressed_at.set(std::pair(x, y));
        return true;
      }
      const auto base = g.channel_base.get_untracked();
      if (!base) {
        // pending stays set beside the base line, because draw_pointer_move shows no preview
        // without it. The third press then reads the base and measures the offset.
        g.channel_base.set(std::pair(*pending, at));
        return true;
      }
      append(channel_through(*base, at, step->style));
      return true;
    }
    default: {
      const auto pending = g.pending.get_untracked();
      if (!pending) {
        g.pending.set(at);
        // Kept along with the first anchor so that draw_pointer_up can tell a drag from a click.
        g.pressed_at.set(std::pair(x, y));
        return true;
      }
      append(two_point_drawing(tool, *pending, at, step->defaults.fib_levels, step->style));
      return true;
    }
  }
}

void draw_pointer_move(const CreationInputs& in, double x, double y) {
  const auto tool = static_cast<Tool>(in.tool.get_untracked());
  const bool two_point = tool == Tool::TrendLine || tool == Tool::Rect || tool == Tool::Channel ||
                         tool == Tool::Fib || tool == Tool::Measurement;
  const Gesture& g = in.gesture;
  if (!two_point || !g.pending.get_untracked() || !focused(in)) return;
  const auto step = prepare(in, x, y);
  if (!step) return;
  const core::BarAnchor pending = *g.pending.get_untracked();
  std::optional<core::Drawing> preview;
  if (tool == Tool::Channel) {
    // Until the second click fixes the base, a channel is previewed as a plain trend line; after
    // it, as the full channel following the pointer.
    if (const auto base = g.channel_base.get_untracked())
      preview = channel_through(*base, step->at.anchor, step->style);
    else
      preview = two_point_drawing(Tool::TrendLine, pending, step->at.anchor, {}, step->style);
  } else {
    preview = two_point_drawing(tool, pending, step->at.anchor, step->defaults.fib_levels, step->style);
  }
  // The preview keeps one id while it follows the pointer.
  if (preview)
    if (const auto old = g.preview.get_untracked()) preview->id = old->id;
  // An empty result also replaces the old preview, for instance when a channel's offset cannot be
  // measured.
  g.preview.set(std::move(preview));
}

bool draw_pointer_up(const CreationInputs& in, double x, double y) {
  const Gesture& g = in.gesture;
  if (!g.pressed_at.is_alive()) return false;
  const auto from = g.pressed_at.get_untracked();
  if (!from) return false;
  // Forgotten before the distance is judged, so one press can complete at most one drag and later
  // releases do nothing.
  g.pressed_at.set(std::nullopt);
  // A release where the press was leaves the first anchor for a second click.
  if (std::hypot(x - from->first, y - from->second) <= 3 || !g.pending.get_untracked()) return false;
  // After a press at (100,100), a release at (102,102) is 2.8 px away and leaves the first anchor
  // waiting, while one at (103,102) is 3.6 px away and counts as the second click. For a channel
  // that only fixes the base line, and another click must still set the offset.
  return draw_pointer_down(in, x, y);
}

}  // namespace vek::app::drawing_tools
