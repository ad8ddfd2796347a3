/*
 * Turns drawings anchored in time and price into strokes, plates and texts appended to a scene.
 * paint_drawings runs over the list and hands each visible drawing to paint_drawing, then adds
 * selection marks from the shared drawing geometry, which works in coordinates relative to the
 * plot's corner. Labels are measured before they are placed, so the measuring style and padding
 * have to match what paint_drawing_label emits. Later entries in the scene are meant to lie over
 * earlier ones, which fixes the order of the pushes.
 */
#include "app/logic/kit/charts/drawings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/logic/kit/theme/colors.h"
#include "core/chart/range.h"

namespace vek::app::charts::line_chart {

namespace {
using core::Drawing;
using K = core::Drawing::Kind;

// Floors rather than truncates, so half a second before the epoch gives -1, not 0.
double seconds_of(core::Instant t) {
  return static_cast<double>(std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count());
}

Point project(const ChartScale& s, core::Instant t, const core::Decimal& price) {
  return {x_of(s, seconds_of(t)), y_of(s, price.to_double())};
}

std::optional<Color> style_color(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return theme::parse_hex_color(*text);
}

void line(Scene& scene, const DrawingStroke& st, Point a, Point b) {
  scene.push_back(StrokePath{{a, b}, st.color, st.width, st.dash, false, true});
}

// Has to match the style paint_drawing_label builds for monospace text at size 12: level and
// measurement labels are measured with this one and painted with that one.
TextStyle fib_label_style(const ChartLook& look) { return {look.mono_family, 12, 400}; }

// The backing box paint_drawing_label gives a text at (x, top).
Rect label_box(double x, double top, TextSize size) {
  // The same padding as the plate in paint_drawing_label. If the two drift apart, the overlap test
  // no longer describes what is painted.
  return {x - 4, top - 2, x + size.width + 4, top + size.height + 2};
}

// A level's label sits just above its line, or just below when above would leave the plot or
// cover a label already placed; none when both would. The line itself stays uncovered.
std::optional<double> fib_label_top(const ChartScale& s, double y, TextSize size,
                                    const std::vector<Rect>& placed) {
  // For a line at y = 100 and a text 14 high, the first try is top 83 with a box from 81 to 99,
  // the second top 103 with a box from 101 to 119. Neither box touches the line.
  for (const double top : {y - size.height - 3, y + 3}) {
    const Rect box = label_box(0, top, size);
    if (box.y0 < s.top || box.y1 > s.bottom) continue;
    // Only the vertical extent is compared, because the labels of one retracement all start at the
    // same x. Boxes that merely touch count as clear.
    const bool clear = std::none_of(placed.begin(), placed.end(),
                                    [&](const Rect& r) { return box.y0 < r.y1 && r.y0 < box.y1; });
    if (clear) return top;
  }
  return std::nullopt;
}

// Whether a time's x lies within the plot's width: a label whose anchor has left the shown
// range is not drawn, so it does not stay pinned at the plot's edge after a pan.
bool in_width(const ChartScale& s, double x) { return x >= s.left && x <= s.right; }

// Whether the span [a, b] (either order) meets the plot's width.
bool meets_width(const ChartScale& s, double a, double b) {
  return std::max(a, b) >= s.left && std::min(a, b) <= s.right;
}

// Where a label's top-left goes so that its plate stays inside the plot (its own place when
// it fits; the plot's top-left corner when even the plot is too small).
Point inside_plot(const ChartScale& s, Point at, TextSize size) {
  // The upper bound is raised to the lower one when the text is wider than the plot, since
  // std::clamp is undefined with its bounds reversed. In a plot from 0 to 100 a text 30 wide may
  // start between 4 and 66.
  const double x = std::clamp(at.x, s.left + 4, std::max(s.left + 4, s.right - size.width - 4));
  const double y = std::clamp(at.y, s.top + 2, std::max(s.top + 2, s.bottom - size.height - 2));
  return {x, y};
}

std::string fixed3(const core::Decimal& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", r.to_double());
  return buf;
}
}  // namespace

DrawingStroke drawing_stroke(const core::DrawingStyle& style, bool preview, const ChartLook& look) {
  DrawingStroke st;
  st.color = style_color(style.color).value_or(token_color(look, ThemeToken::TextAccent));
  if (preview) st.color = scale_alpha(st.color, 0.55f);
  // NaN is tested on its own because std::max(NaN, 0.5) compares false and would return the NaN.
  st.width = std::isnan(style.width) ? 0.5 : std::max(style.width, 0.5);
  switch (style.dash) {
    case core::LineDash::Solid: break;
    case core::LineDash::Dashed: st.dash = {6, 4}; break;
    case core::LineDash::Dotted: st.dash = {2, 3}; break;
  }
  return st;
}

void paint_drawing_label(Scene& scene, const std::string& text, Color color, bool monospace, double x,
                         double y, double size, const ChartLook& look, const MeasureText& measure) {
  TextStyle style{monospace ? look.mono_family : look.ui_family,
                  size > 0 && std::isfinite(size) ? size : 12.0, 400};
  const TextSize ts = measure(text, style);
  // The plate goes in before the text so that it lies beneath it.
  scene.push_back(FillRect{{x - 4, y - 2, x + ts.width + 4, y + ts.height + 2},
                           scale_alpha(token_color(look, ThemeToken::BgElevated), 0.9f)});
  scene.push_back(DrawText{text, {x, y}, std::move(style), color});
}

void paint_drawing(Scene& scene, const ChartScale& s, const core::Drawing& d, bool preview,
                   bool extend_fib_to_end, double text_size, const ChartLook& look,
                   const MeasureText& measure) {
  const DrawingStroke st = drawing_stroke(d.style, preview, look);
  switch (d.kind) {
    case K::TrendLine:
      line(scene, st, project(s, d.from.ts, d.from.price), project(s, d.to.ts, d.to.price));
      break;
    case K::Horizontal: {
      const double y = y_of(s, d.y.to_double());
      line(scene, st, {s.left, y}, {s.right, y});
      break;
    }
    case K::Vertical: {
      const double x = x_of(s, seconds_of(d.at.ts));
      line(scene, st, {x, s.top}, {x, s.bottom});
      break;
    }
    case K::Rect: {
      const Point a = project(s, d.from.ts, d.from.price);
      const Point b = project(s, d.to.ts, d.to.price);
      // The anchors may be any two opposite corners, so the edges are sorted first.
      const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
      const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
      scene.push_back(
          StrokePath{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, st.color, st.width, st.dash, true, true});
      break;
    }
    case K::ParallelChannel: {
      const Point a = project(s, d.from.ts, d.from.price);
      const Point b = project(s, d.to.ts, d.to.price);
      line(scene, st, a, b);
      const double from_price = d.from.price.to_double();
      // Moved in pixels, so both lines stay parallel on a log axis too.
      const double dy = y_of(s, from_price + d.width.to_double()) - y_of(s, from_price);
      line(scene, st, {a.x, a.y + dy}, {b.x, b.y + dy});
      break;
    }
    case K::Fib: {
      const double x1 = x_of(s, seconds_of(d.from.ts));
      const double x2 = x_of(s, seconds_of(d.to.ts));
      // With the extension the span reaches at least to the right edge, so a retracement whose
      // anchors have both scrolled off to the left still draws. One that starts right of the plot
      // does not.
      if (!meets_width(s, std::min(x1, x2),
                       extend_fib_to_end ? std::max({x1, x2, s.right}) : std::max(x1, x2)))
        break;
      const double xs = std::clamp(std::min(x1, x2), s.left, std::max(s.left, s.right));
      const double xe =
          extend_fib_to_end ? s.right : std::clamp(std::max(x1, x2), s.left, std::max(s.left, s.right));
      const Color label = direct_color(look, ThemeToken::TextPrimary);
      // Signed, so levels count from the first anchor towards the second: from 100 to 200 the
      // 0.236 level is 123.6, from 200 to 100 it is 176.4. When the difference overflows, no level
      // gets a price and none is drawn.
      const auto span = d.to.price.checked_sub(d.from.price);
      std::vector<Rect> placed;
      for (const core::Decimal& r : d.levels) {
        std::optional<core::Decimal> price;
        if (span) {
          if (auto part = r.checked_mul(*span)) price = d.from.price.checked_add(*part);
        }
        if (!price) continue;
        const double y = y_of(s, price->to_double());
        line(scene, st, {xs, y}, {xe, y});
        const std::string text = fixed3(r);
        // The line is already in the scene, so a level without room loses only its label. Levels
        // earlier in the list claim their place first.
        if (auto top = fib_label_top(s, y, measure(text, fib_label_style(look)), placed)) {
          paint_drawing_label(scene, text, label, true, xs + 4, *top, 12, look, measure);
          placed.push_back(label_box(xs + 4, *top, measure(text, fib_label_style(look))));
        }
      }
      break;
    }
    case K::Text: {
      const Point p = project(s, d.at.ts, d.at.price);
      if (!in_width(s, p.x)) break;
      // Repeats the fallback of paint_drawing_label so that the size measured here is the size
      // painted there.
      const double size = text_size > 0 && std::isfinite(text_size) ? text_size : 12.0;
      const Point at = inside_plot(s, p, measure(d.content, {look.ui_family, size, 400}));
      paint_drawing_label(scene, d.content, st.color, false, at.x, at.y, text_size, look, measure);
      break;
    }
    case K::Measurement: {
      const Point a = project(s, d.from.ts, d.from.price);
      const Point b = project(s, d.to.ts, d.to.price);
      line(scene, st, a, b);
      // Only the label depends on this test; the line has been added either way.
      if (!meets_width(s, a.x, b.x)) break;
      // The length of the span, whichever way it was drawn.
      const auto span = static_cast<int64_t>(std::abs(seconds_of(d.to.ts) - seconds_of(d.from.ts)));
      const std::string text = "\u0394t " + core::range::span_label(span);
      const Point at =
          inside_plot(s, {(a.x + b.x) / 2, (a.y + b.y) / 2 - 12}, measure(text, fib_label_style(look)));
      paint_drawing_label(scene, text, direct_color(look, ThemeToken::TextPrimary), true, at.x, at.y, 12,
                          look, measure);
      break;
    }
  }
}

core::PaneTransform pane_transform(const ChartScale& s) {
  core::PaneTransform t;
  // The casts drop the fraction, and a price bound that has no decimal form becomes zero.
  t.time_start = static_cast<int64_t>(s.x_min);
  t.time_end = static_cast<int64_t>(s.x_max);
  t.price_min = core::Decimal::from_double_shortest(s.y_min).value_or(core::Decimal());
  t.price_max = core::Decimal::from_double_shortest(s.y_max).value_or(core::Decimal());
  // Clamped at zero first, since converting a negative double to an unsigned integer is undefined.
  t.width = static_cast<uint32_t>(std::max(s.right - s.left, 0.0));
  t.height = static_cast<uint32_t>(std::max(s.bottom - s.top, 0.0));
  t.log_scale = s.log;
  return t;
}

void paint_drawings(Scene& scene, const ChartScale& s, std::span<const core::Drawing> drawings,
                    const std::set<std::string>& selected, const core::Drawing* pending,
                    bool extend_fib_to_end, double text_size, const ChartLook& look,
                    const MeasureText& measure) {
  const core::PaneTransform pane = pane_transform(s);
  const Color focus = token_color(look, ThemeToken::BorderFocus);
  const double w = s.right - s.left;
  const double h = s.bottom - s.top;
  for (const core::Drawing& d : drawings) {
    if (d.hidden) continue;
    paint_drawing(scene, s, d, false, extend_fib_to_end, text_size, look, measure);
    if (!selected.contains(d.id.str())) continue;
    const auto outline = core::drawing_geometry::outline(d, pane);
    // The bounding box of the outline, in plot-relative pixels. An empty outline leaves it unset,
    // and then neither frame nor padlock is drawn.
    std::optional<Rect> box;
    for (const core::PanePoint& p : outline) {
      if (!box) box = Rect{p.x, p.y, p.x, p.y};
      box = Rect{std::min(box->x0, p.x), std::min(box->y0, p.y), std::max(box->x1, p.x),
                 std::max(box->y1, p.y)};
    }
    const bool on_plot = box && box->x1 >= 0 && box->x0 <= w && box->y1 >= 0 && box->y0 <= h;
    if (on_plot) {
      // Moves the box from plot-relative to scene coordinates and widens it by 2 px on each side.
      const Rect r{box->x0 + s.left - 2, box->y0 + s.top - 2, box->x1 + s.left + 2, box->y1 + s.top + 2};
      scene.push_back(StrokePath{
          {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}, focus, 1.0, {3, 3}, true, true});
    }
    // Counts the whole selection, so a second selected id removes the handles even if its drawing
    // is hidden.
    if (!d.locked && selected.size() == 1) {
      const Color fill = direct_color(look, ThemeToken::BgPrimary);
      for (const core::DrawingHandle& hd : core::drawing_geometry::handles(d, pane)) {
        const double x = hd.x + s.left;
        const double y = hd.y + s.top;
        scene.push_back(FillRect{{x - 3, y - 3, x + 3, y + 3}, fill});
        scene.push_back(StrokePath{
            {{x - 3, y - 3}, {x + 3, y - 3}, {x + 3, y + 3}, {x - 3, y + 3}}, focus, 1.0, {}, true, true});
      }
    }
    // The padlock needs 18 px of plot to sit inside; a smaller plot shows none.
    if (d.locked && on_plot && w >= 18 && h >= 18) {
      // The plate has a radius of 8, and a centre kept 9 px from the edges leaves 1 px to spare.
      // The 18 px minimum above also keeps the clamp bounds in order.
      const double cx = std::clamp(box->x0 + s.left - 2, s.left + 9, s.right - 9);
      const double cy = std::clamp(s.top + box->y0 - 12, s.top + 9, s.bottom - 9);
      scene.push_back(FillRoundedRect{{cx - 8, cy - 8, cx + 8, cy + 8},
                                      uniform_radii(8),
                                      scale_alpha(token_color(look, ThemeToken::BgElevated), 0.92f)});
      scene.push_back(FillRoundedRect{{cx - 4, cy - 0.5, cx + 4, cy + 5}, uniform_radii(1.2), focus});
      std::vector<Point> arch;
      for (int i = 0; i <= 12; ++i) {
        // Half a turn through negative angles. With y growing downwards the arch bulges up, from
        // (cx + 2.6, cy - 0.5) over the top at cy - 3.1 to (cx - 2.6, cy - 0.5).
        const double a = -std::numbers::pi * i / 12;
        arch.push_back({cx + 2.6 * std::cos(a), cy - 0.5 + 2.6 * std::sin(a)});
      }
      scene.push_back(StrokePath{std::move(arch), focus, 1.4, {}, false, true});
    }
  }
  // Last, so the drawing in progress lies over the finished ones and their marks.
  if (pending) paint_drawing(scene, s, *pending, true, extend_fib_to_end, text_size, look, measure);
}

}  // namespace vek::app::charts::line_chart
