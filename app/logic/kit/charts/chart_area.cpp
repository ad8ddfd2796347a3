/*
 * Paints one frame of the chart from a spec, the pointer inputs and the state carried between
 * frames. paint_chart_area settles the value and time ranges, moves the eased range and the tick
 * sets on to the current time, fixes the plot's width from the label widths, and only then paints
 * from back to front: axes, event lines, bands, series, reference lines, drawings, pins, and a
 * details box or the crosshair on top. The order matters, because the motion and the ticks must be
 * updated before they are read or measured. Each frame also leaves hover targets, from which
 * hover_changes_scene tells whether a pointer move needs a new paint.
 */
#include "app/logic/kit/charts/chart_area.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/logic/kit/charts/axis.h"
#include "app/logic/kit/charts/crosshair.h"
#include "app/logic/kit/charts/downsample.h"
#include "app/logic/kit/charts/drawings.h"
#include "app/logic/kit/charts/series.h"
#include "app/logic/kit/charts/tooltip.h"

namespace vek::app::charts {

namespace {
// Both ends count as inside, so a bar or line exactly on the edge of the window is still drawn.
bool in_domain(const ChartScale& s, double t) { return t >= s.x_min && t <= s.x_max; }

// The thinning budget of bands and the baseline split: twice the plot width, 800 to 2500.
size_t point_budget(const ChartScale& s) {
  // A 300 px plot gets 800 points, a 600 px one 1200 and a 2000 px one 2500. The inner maximum
  // keeps an inverted plot from giving a negative count.
  return static_cast<size_t>(std::clamp(std::floor(2 * std::max(s.right - s.left, 0.0)), 800.0, 2500.0));
}

std::vector<Point> project_visible(const ChartScale& s, std::span<const Point> pts) {
  // The span is half open, from first up to but not including last. Cutting before projecting
  // keeps the cost tied to what is in view, not to the whole history.
  const auto [first, last] = line_chart::visible_span(pts, s.x_min, s.x_max);
  std::vector<Point> out;
  out.reserve(last - first);
  for (size_t i = first; i < last; ++i) out.push_back({x_of(s, pts[i].x), y_of(s, pts[i].y)});
  return out;
}

// Moves the axis range back into the series' raw units instead of converting each point. With
// offset 10 and ratio 2, an axis of 10 to 30 becomes 0 to 10, so on a linear scale a raw value of
// 5 lands half-way up, where the axis reads 20.
ChartScale rebased_scale(ChartScale s, const std::optional<line_chart::Rebase>& rb) {
  if (!rb) return s;
  s.y_min = (s.y_min - rb->offset) / rb->ratio;
  s.y_max = (s.y_max - rb->offset) / rb->ratio;
  return s;
}

const PointList* morph_source(const LineMorph& morph, const std::string& key) {
  return morph.start ? source_for(morph, key) : nullptr;
}

void paint_bands(Scene& scene, const ChartScale& s, std::span<const Band> bands) {
  // Each edge gets half the budget, because the polygon holds the points of both.
  const size_t m = point_budget(s) / 2;
  for (const Band& b : bands) {
    if (!b.upper || !b.lower || b.upper->size() < 2 || b.lower->size() < 2) continue;
    const auto upper = series::downsample_points(project_visible(s, *b.upper), m);
    const auto lower = series::downsample_points(project_visible(s, *b.lower), m);
    if (upper.empty() || lower.empty()) continue;
    std::vector<Point> poly(upper);
    // The lower edge is added backwards, so the outline runs right along the top and left along
    // the bottom. In forward order the polygon would cross itself.
    poly.insert(poly.end(), lower.rbegin(), lower.rend());
    // The band's own alpha is replaced by a fixed 0x14, 20 of 255 or about 8%, so lines painted
    // later stay readable through it.
    scene.push_back(FillPolygon{std::move(poly), Color{b.fill.r, b.fill.g, b.fill.b, 0x14}});
  }
}

void paint_bar_styles(Scene& scene, const ChartScale& s, const ChartSpec& spec, const ChartLook& look) {
  const Color up = token_color(look, ThemeToken::ChartCandleUp);
  const Color down = token_color(look, ThemeToken::ChartCandleDown);
  const ChartStyle style = drawn_style(spec.style);
  if (style == ChartStyle::Candles || style == ChartStyle::HollowCandles) {
    line_chart::paint_candles(scene, s, spec.bars,
                              {1.0f, 0.7f, up, down, style == ChartStyle::HollowCandles});
    return;
  }
  // The slot comes from the number of bars in the spec, not from the distance between their times.
  // The floor of one avoids a division by zero when there are none.
  const double slot = (s.right - s.left) / static_cast<double>(std::max<size_t>(spec.bars.size(), 1));
  // Half of a width that is 70% of the slot, but at least 1 px: a 10 px slot gives 3.5 and a 0.5
  // px slot gives 0.5, so bars stay visible when crowded.
  const double half = std::min(std::max(slot * 0.7, 1.0), std::max(slot, 1.0)) * 0.5;
  for (const core::ChartBar& bar : spec.bars) {
    const double t = static_cast<double>(bar.time);
    if (!in_domain(s, t)) continue;
    const double x = x_of(s, t);
    // A close equal to the open counts as up, as it does in paint_candles.
    const Color c = bar.close >= bar.open ? up : down;
    if (style == ChartStyle::OhlcBars) {
      const double tick = std::max(half, 2.0);
      scene.push_back(StrokeLine{{x, y_of(s, bar.high)}, {x, y_of(s, bar.low)}, c, 1.0});
      scene.push_back(StrokeLine{{x - tick, y_of(s, bar.open)}, {x, y_of(s, bar.open)}, c, 1.0});
      scene.push_back(StrokeLine{{x, y_of(s, bar.close)}, {x + tick, y_of(s, bar.close)}, c, 1.0});
    } else {
      const double y = y_of(s, bar.close);
      // Ordering the two ends keeps the rectangle upright even when the close lies below the
      // plot's bottom.
      scene.push_back(FillRect{{x - half, std::min(y, s.bottom), x + half, std::max(y, s.bottom)}, c});
    }
  }
}

void paint_event_lines(Scene& scene, const ChartScale& s, std::span<const EventPin> lines,
                       const ChartLook& look) {
  // All event lines share this one colour, whatever the kind of their event.
  const Color c = scale_alpha(token_color(look, ThemeToken::EventEarnings), 0.35f);
  for (const EventPin& e : lines) {
    const double t = static_cast<double>(e.time);
    if (!in_domain(s, t)) continue;
    const double x = x_of(s, t);
    scene.push_back(StrokePath{{{x, s.top}, {x, s.bottom}}, c, 1.0, {3, 3}, false, true});
  }
}

void paint_ref_lines(Scene& scene, const ChartScale& s, std::span<const ReferenceLine> lines,
                     const ChartLook& look) {
  for (const ReferenceLine& r : lines) {
    const double t = static_cast<double>(r.time);
    if (!in_domain(s, t)) continue;
    // A line without a colour of its own takes the subtle border colour; the fade applies to both.
    const Color c = scale_alpha(r.color.value_or(token_color(look, ThemeToken::BorderSubtle)), 0.65f);
    const double x = x_of(s, t);
    scene.push_back(StrokePath{{{x, s.top}, {x, s.bottom}}, c, 1.0, {2, 3}, false, true});
  }
}

// The part of a note's span inside its series' time span.
std::optional<Range> cut_span(const EventPin& pin, const ChartSeries* series) {
  // The series' first and last points are taken as its earliest and latest times, so its points
  // must be in time order.
  if (!pin.end_time || !series || !series->points || series->points->empty()) return std::nullopt;
  // The two times may come in either order. A note from 50 to 10 on a series covering 20 to 40
  // gives 20 to 40.
  const double a = static_cast<double>(std::min(pin.time, *pin.end_time));
  const double b = static_cast<double>(std::max(pin.time, *pin.end_time));
  const double lo = std::max(a, series->points->front().x);
  const double hi = std::min(b, series->points->back().x);
  // Equal ends are kept, so a span that only touches the series' edge still counts.
  if (lo > hi) return std::nullopt;
  return Range{lo, hi};
}

void paint_pins(Scene& scene, const ChartScale& s, const ChartSpec& spec,
                std::span<const std::optional<Point>> positions, const ChartLook& look) {
  // The positions run parallel to spec.pins: entry i belongs to pin i and is empty when that pin
  // has no place on the chart.
  for (size_t i = 0; i < spec.pins.size(); ++i) {
    const EventPin& pin = spec.pins[i];
    const ChartSeries* series = event_pins::find_series(spec.series, pin);
    const Color own = event_pins::kind_color(look, pin);
    if (pin.kind == EventKind::Note) {
      // The span is painted before the position is tested, so a note whose own point has no place
      // can still show the stretch it covers.
      if (auto span = cut_span(pin, series)) {
        const double xa = x_of(s, span->first);
        const double xb = x_of(s, span->second);
        scene.push_back(
            FillRect{{std::min(xa, xb), s.top, std::max(xa, xb), s.bottom}, scale_alpha(own, 0.1f)});
        for (double x : {xa, xb}) {
          scene.push_back(
              StrokePath{{{x, s.top}, {x, s.bottom}}, scale_alpha(own, 0.35f), 1.0, {}, false, true});
        }
      }
    }
    if (!positions[i]) continue;
    const Point p = *positions[i];
    if (spec.pin_stems) {
      scene.push_back(StrokePath{
          {p, {p.x, s.bottom}}, token_color(look, ThemeToken::BorderSubtle), 1.0, {}, false, true});
    }
    // The outline ties a pin to its series by colour; a pin without a series falls back to its
    // own.
    const Color outline = series ? series->color : own;
    const double r = spec.pin_radius;
    switch (pin.kind) {
      case EventKind::Note:
        // A note is a small flag: a pole 16 px up from its point and a triangle reaching 7 px to
        // the right of the pole's top.
        scene.push_back(StrokePath{{p, {p.x, p.y - 16}}, own, 1.5, {}, false, true});
        scene.push_back(FillPolygon{{{p.x, p.y - 16}, {p.x + 7, p.y - 12.5}, {p.x, p.y - 9}}, own});
        break;
      case EventKind::Dividend: {
        std::vector<Point> diamond = {{p.x, p.y - r}, {p.x + r, p.y}, {p.x, p.y + r}, {p.x - r, p.y}};
        // The fill copies the points and the outline then takes them over, so these two pushes
        // cannot swap places.
        scene.push_back(FillPolygon{diamond, own});
        scene.push_back(StrokePath{std::move(diamond), outline, spec.pin_outline_width, {}, true, true});
        break;
      }
      default: scene.push_back(Dot{p, r, own, outline, spec.pin_outline_width}); break;
    }
  }
}

// The y of a box anchored on a span or an event line: the shared y, else the pointer's,
// else half-way up the plot.
double box_y(const ChartScale& s, const ChartAreaInputs& in) {
  // The outer optional says whether a height is shared at all, the inner one whether there is one
  // now; both must be set before the value is read.
  if (in.hover_sync && *in.hover_sync) return **in.hover_sync;
  if (in.hover) return in.hover->y;
  return (s.top + s.bottom) / 2;
}

// Paint step 17: at most one box; true when one was drawn.
bool paint_details_box(Scene& scene, const ChartScale& s, const ChartSpec& spec, const ChartAreaInputs& in,
                       std::span<const std::optional<Point>> positions, const ChartLook& look,
                       const MeasureText& measure) {
  std::optional<size_t> picked;
  std::optional<Point> anchor;
  // Once a selection is supplied, even an empty one, the pointer no longer picks pins. The index
  // is checked against the pins because it comes from the caller.
  if (in.selected_pin) {
    if (*in.selected_pin && **in.selected_pin < spec.pins.size()) {
      const size_t i = **in.selected_pin;
      if (positions[i]) {
        picked = i;
        anchor = positions[i];
      } else if (auto span = cut_span(spec.pins[i], event_pins::find_series(spec.series, spec.pins[i]))) {
        picked = i;
        // A note whose point has no place is anchored at the middle of its visible span in time,
        // at the shared or pointer height.
        anchor = Point{x_of(s, (span->first + span->second) / 2), box_y(s, in)};
      }
    }
  } else if (in.hover) {
    picked = event_pins::pick_pin(positions, *in.hover);
    if (picked) anchor = positions[*picked];
  }
  if (picked && anchor) {
    std::vector<EventPin> group;
    // Pins close to the anchor are listed in the same box, so overlapping ones can all be read.
    for (size_t i : event_pins::group_near(positions, *anchor, *picked)) group.push_back(spec.pins[i]);
    paint_tooltip(scene, event_pins::cluster_rows(group, look), *anchor, s.right, look, measure);
    return true;
  }
  // Event lines come after pins and before reference lines, and the first match returns, which
  // keeps it to a single box.
  if (in.highlighted_event && *in.highlighted_event && **in.highlighted_event < spec.event_lines.size()) {
    const EventPin& e = spec.event_lines[**in.highlighted_event];
    const auto rows = event_pins::pin_details(e, look);
    if (!rows.empty()) {
      paint_tooltip(scene, rows, {x_of(s, static_cast<double>(e.time)), box_y(s, in)}, s.right, look,
                    measure);
      return true;
    }
  }
  if (in.hover) {
    const ReferenceLine* best = nullptr;
    double best_d = 0;
    double best_x = 0;
    for (const ReferenceLine& r : spec.ref_lines) {
      const double t = static_cast<double>(r.time);
      if (!in_domain(s, t)) continue;
      const double x = x_of(s, t);
      const double d = std::abs(x - in.hover->x);
      // Only lines within 4 px count and the nearest wins. The strict comparison leaves a tie with
      // the line listed first.
      if (d <= 4 && (!best || d < best_d)) {
        best = &r;
        best_d = d;
        best_x = x;
      }
    }
    if (best) {
      const Color c = token_color(look, ThemeToken::TextSecondary);
      const std::vector<TooltipRow> rows = {{best->title, std::nullopt, c, false, false, {}},
                                            {best->detail, std::nullopt, c, false, false, {}}};
      paint_tooltip(scene, rows, {best_x, in.hover->y}, s.right, look, measure);
      return true;
    }
  }
  return false;
}

// Returns the boxes of the axis badges it painted.
std::vector<Rect> paint_crosshair(Scene& scene, const ChartScale& s, const ChartSpec& spec,
                                  const ChartAreaInputs& in, const ChartLook& look,
                                  const MeasureText& measure) {
  if (in.external_crosshair) return {};
  if (in.shared_hover) {
    // A shared hover that is present but empty means no crosshair, even with the pointer over this
    // chart; the local pointer is used only when nothing is shared.
    if (!*in.shared_hover) return {};
    const bool shared_y = in.hover_sync && *in.hover_sync;
    const double y = shared_y ? **in.hover_sync : (in.hover ? in.hover->y : (s.top + s.bottom) / 2);
    // The time comes from the shared hover. The first flag is false when the height is only the
    // middle of the plot, with neither a pointer nor a shared height behind it.
    return paint_hover_box(scene, s, line_chart::hover_chart(spec), in.hover.has_value() || shared_y, false,
                           {**in.shared_hover, y}, look, measure);
  }
  if (in.hover)
    return paint_hover_box(scene, s, line_chart::hover_chart(spec), true, false, *in.hover, look, measure);
  return {};
}
}  // namespace

namespace line_chart {

HoverChart hover_chart(const ChartSpec& spec) {
  HoverChart chart;
  chart.series.reserve(spec.series.size());
  for (const ChartSeries& s : spec.series) {
    HoverSeries h{s.key, {}, s.color};
    // A series without points is still added, empty, so the order and count match the spec's
    // series.
    if (s.points) {
      h.points.reserve(s.points->size());
      for (const Point& p : *s.points) h.points.push_back({p.x, p.y});
    }
    chart.series.push_back(std::move(h));
  }
  chart.bars = spec.bars;
  chart.line_style = !is_bar_style(spec.style);
  chart.kind = spec.value_kind;
  chart.x_ticks_at_data = spec.x_ticks_at_data;
  chart.legend_figures = spec.legend_figures;
  return chart;
}

void paint_empty_state(Scene& scene, const std::string& text, double width, double height,
                       const ChartLook& look, const MeasureText& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Runs once more after the last newline, so there is at least one line: an empty text gives one
  // empty line, and a trailing newline gives an empty last line that still counts in the centring.
  while (true) {
    const size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const TextStyle style{look.ui_family, 13, 400};
  std::vector<TextSize> sizes;
  double total = 0;
  for (const std::string& l : lines) {
    sizes.push_back(measure(l, style));
    total += sizes.back().height;
  }
  const Color c = token_color(look, ThemeToken::TextSecondary);
  double y = (height - total) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    scene.push_back(DrawText{lines[i], {(width - sizes[i].width) / 2, y}, style, c});
    y += sizes[i].height;
  }
}

void fill_to_baseline(Scene& scene, std::span<const std::vector<Point>> runs, double baseline_y,
                      Color color) {
  for (const auto& run : runs) {
    // A run of one point encloses no area. For longer ones the two added corners drop straight to
    // the baseline at the run's ends and close the shape.
    if (run.size() < 2) continue;
    std::vector<Point> poly(run);
    poly.push_back({run.back().x, baseline_y});
    poly.push_back({run.front().x, baseline_y});
    scene.push_back(FillPolygon{std::move(poly), color});
  }
}

void paint_candles(Scene& scene, const ChartScale& s, std::span<const core::ChartBar> bars,
                   const CandleStyle& style) {
  if (bars.empty()) return;
  const double slot = (s.right - s.left) / static_cast<double>(bars.size());
  // Keeps a body within its slot whatever ratio the style asks for.
  const double ratio = std::clamp(static_cast<double>(style.body_ratio), 0.0, 1.0);
  const double half = std::min(std::max(slot * ratio, 1.0), std::max(slot, 1.0)) * 0.5;
  for (const core::ChartBar& bar : bars) {
    const double t = static_cast<double>(bar.time);
    if (!in_domain(s, t)) continue;
    const double x = x_of(s, t);
    const bool up = bar.close >= bar.open;
    const Color c = up ? style.up : style.down;
    scene.push_back(
        StrokePath{{{x, y_of(s, bar.high)}, {x, y_of(s, bar.low)}}, c, style.wick_width, {}, false, true});
    const double yo = y_of(s, bar.open);
    const double yc = y_of(s, bar.close);
    const double top = std::min(yo, yc);
    // A bar that opens and closes at the same value would have no height, so its body is kept at
    // least 1 px tall.
    const Rect body{x - half, top, x + half, top + std::max(std::abs(yo - yc), 1.0)};
    if (up && style.hollow_up) {
      scene.push_back(
          StrokePath{{{body.x0, body.y0}, {body.x1, body.y0}, {body.x1, body.y1}, {body.x0, body.y1}},
                     c,
                     style.wick_width,
                     {},
                     true,
                     true});
    } else {
      scene.push_back(FillRect{body, c});
    }
  }
}

void paint_baseline_split(Scene& scene, const ChartScale& s, const ChartSeries& series, double baseline,
                          const ChartLook& look) {
  if (!series.points || series.points->empty()) return;
  const PointList& all = *series.points;
  const auto [first, last] = visible_span(all, s.x_min, s.x_max);
  std::span<const Point> visible(all.data() + first, last - first);
  // Declared outside the condition because visible may point into it afterwards; inside, its
  // points would be gone before they are projected.
  std::vector<Point> thinned;
  const size_t budget = point_budget(s);
  if (visible.size() > budget) {
    thinned = downsample::lttb(visible, budget);
    visible = thinned;
  }
  std::vector<Point> pts;
  pts.reserve(visible.size());
  for (const Point& p : visible) pts.push_back({x_of(s, p.x), y_of(s, p.y)});
  const double yb = y_of(s, baseline);

  std::vector<std::vector<Point>> above;
  std::vector<std::vector<Point>> below;
  // Screen y grows downward, so a larger y is a lower value. A point exactly on the baseline
  // counts as lower.
  auto lower = [&](const Point& p) { return yb <= p.y; };
  // A run's side is that of its points past the crossing that opened it: the crossing
  // itself lies on the baseline and would count as lower.
  std::vector<Point> run;
  bool run_lower = false;
  auto finish = [&] {
    if (run.empty()) return;
    (run_lower ? below : above).push_back(std::move(run));
    // The moved-from vector is cleared explicitly, since a move promises nothing about what is
    // left in it.
    run.clear();
  };
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point& p1 = pts[i];
    if (i == 0) {
      run_lower = lower(p1);
    } else {
      const Point& p0 = pts[i - 1];
      // The second test keeps the division below away from a nearly flat step.
      if (lower(p0) != lower(p1) && std::abs(p1.y - p0.y) >= 1e-12) {
        // The share of the step at which the line meets the baseline. From (10, 90) to (20, 110)
        // with the baseline at 100, u is 0.5 and the crossing is at x = 15.
        const double u = (yb - p0.y) / (p1.y - p0.y);
        if (u >= 0 && u <= 1) {
          const Point cross{p0.x + u * (p1.x - p0.x), yb};
          // The crossing ends the old run and opens the new one, so the fills on both sides meet
          // on the baseline without a gap.
          run.push_back(cross);
          finish();
          run = {cross};
          run_lower = lower(p1);
        }
      }
    }
    run.push_back(p1);
  }
  // The last run has no crossing after it, so it must be closed here or its fill would be lost.
  finish();
  Color pos = token_color(look, ThemeToken::ChartBaselinePositive);
  Color neg = token_color(look, ThemeToken::ChartBaselineNegative);
  pos.a = look.theme.series_fill_alpha;
  neg.a = look.theme.series_fill_alpha;
  fill_to_baseline(scene, above, yb, pos);
  fill_to_baseline(scene, below, yb, neg);
  scene.push_back(StrokeLine{{s.left, yb}, {s.right, yb}, token_color(look, ThemeToken::BorderSubtle), 1.0});
  // Painted after the fills and the baseline so that the line stays on top. The points can be
  // moved out because the runs hold copies.
  if (pts.size() >= 2) scene.push_back(StrokePath{std::move(pts), series.color, 1.4, {}});
}

void paint_secondary_series(Scene& scene, const LineMorph& morph, const ChartScale& scale,
                            std::span<const ChartSeries> series, double t, const ChartLook& look) {
  // The first series is left out; in the bar styles, which call this, the bars are painted ahead
  // of the others.
  if (series.size() < 2) return;
  for (const ChartSeries& s : series.subspan(1)) {
    if (s.column_base) {
      if (s.points) series::paint_columns(scene, scale, *s.points, *s.column_base, look);
    } else {
      series::paint_line(scene, scale, s, morph_source(morph, s.key), t, look);
    }
  }
}

}  // namespace line_chart

bool hover_changes_scene(const HoverTargets& targets, std::optional<Point> before,
                         std::optional<Point> after) {
  // Cheapest answers first: an unmoved pointer changes nothing, and where a crosshair follows the
  // pointer each move changes the scene.
  if (before == after) return false;
  if (targets.everywhere) return true;
  // The pick radius of a pin and the reach of a reference line's note.
  const auto near = [&](const std::optional<Point>& p) {
    if (!p) return false;
    for (const Point& pin : targets.pins)
      if (std::hypot(pin.x - p->x, pin.y - p->y) <= 8) return true;
    for (double x : targets.ref_xs)
      if (std::abs(x - p->x) <= 4) return true;
    return false;
  };
  // The old place matters as much as the new one: leaving a pin needs a paint too, to take its box
  // away.
  return near(before) || near(after);
}

ChartPaint paint_chart_area(ChartAreaState& state, const ChartSpec& spec, const ChartAreaInputs& in,
                            double width, double height, Instant now, bool no_motion, const ChartLook& look,
                            const MeasureText& measure) {
  ChartPaint out;
  if (!line_chart::paintable(width, height)) return out;
  if (!line_chart::has_data(spec)) {
    if (spec.empty_text)
      line_chart::paint_empty_state(out.scene, *spec.empty_text, width, height, look, measure);
    return out;
  }
  const std::optional<Range> window = line_chart::active_window(in.window);
  // One entry per series even when nothing is rebased, so the series loop can index it by series
  // number; an empty entry leaves the scale as it is.
  std::vector<std::optional<line_chart::Rebase>> rebases(spec.series.size());
  if (window && spec.rebase_to_window && spec.style == ChartStyle::Line) {
    rebases = line_chart::series_rebases(spec, window->first);
  }
  const std::optional<double> baseline = line_chart::effective_baseline(spec, window);

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // NaN stands for no target. It remains only when the data gives no range and no earlier range
  // motion exists to hold on to.
  Range target{kNaN, kNaN};
  if (auto t = line_chart::value_target(spec, window, rebases, baseline)) {
    target = *t;
  } else if (state.motion.range_tween.start) {
    target = value_at(state.motion.range_tween, now);
  }
  // Must come before the range is read, since it may start or redirect the tween towards this
  // frame's target.
  out.repaint = update_motion(state.motion, now, spec, target, window.has_value(), no_motion);
  Range values = value_at(state.motion.range_tween, now);
  // Catches NaN, infinite, reversed and zero-height ranges; a zero height would have no room to
  // place values in.
  if (!(std::isfinite(values.first) && std::isfinite(values.second) && values.second > values.first)) {
    values = line_chart::fallback_value_domain(spec, window);
  }
  const Range times = line_chart::time_domain(spec, window);
  Rect plot = line_chart::plot_rect(width, height);
  values = line_chart::clear_of_top(values, spec.top_inset, plot.y1 - plot.y0, spec.log_scale);
  // The right edge is provisional here, as the room for the labels is not known until the ticks
  // are chosen.
  ChartScale scale{plot.x0,      plot.y0,      plot.x1,       plot.y1,       times.first,
                   times.second, values.first, values.second, spec.log_scale};
  Scene& scene = out.scene;

  const auto tick_now = now.time_since_epoch();
  // The value ticks follow the plot's height only, so their labels measure the room right
  // of the plot before anything is placed: a long full-money label is never cut.
  const auto value_ticks = value_axis_ticks(scale, state.value_ticks, smallest_tick_step(spec.value_kind),
                                            line_chart::flat_value(spec, window, rebases, baseline));
  std::vector<double> first_times;
  if (spec.x_ticks_at_data && !spec.series.empty() && spec.series.front().points) {
    for (const Point& p : *spec.series.front().points) first_times.push_back(p.x);
  }
  const auto time_ticks = time_axis_ticks(scale, spec.x_ticks_at_data, first_times);
  // The sets are brought up to date before the labels are measured, because value_axis_width reads
  // the set and not the list just computed.
  out.repaint |= update_tick_set(state.value_ticks, tick_now, value_ticks, no_motion);
  out.repaint |= update_tick_set(state.time_ticks, tick_now, time_ticks, no_motion);
  // The room holds the badge of the pointer's height too, which may be wider than any label.
  plot = line_chart::plot_rect(
      width, height,
      std::max(value_axis_width(scale, state.value_ticks, spec.value_kind, look, measure),
               value_badge_room(scale, line_chart::hover_chart(spec).kind, look, measure)));
  // Only the right edge moves, so the value ticks chosen from the height still hold. All painting
  // from here on uses the narrowed scale.
  scale.right = plot.x1;
  out.scale = scale;
  // Marks where the axis commands begin, so that later steps can remove covered labels without
  // touching other texts in the scene.
  const size_t axis_first = scene.size();
  paint_value_axis(scene, scale, state.value_ticks, spec.value_kind, spec.show_grid, look, measure);
  paint_time_axis(scene, scale, state.time_ticks,
                  time_label_kind(scale.x_min, scale.x_max, spec.x_ticks_at_data), look, measure);
  const size_t axis_last = scene.size();
  // A box over the plot's top (the legend) keeps clear of the value labels; while it does not
  // yet know where they are, a label it would cover gives way.
  if (spec.top_box) erase_texts_under(scene, axis_first, axis_last, {*spec.top_box}, measure);

  paint_event_lines(scene, scale, spec.event_lines, look);
  const double p = progress(state.motion.morph, now);
  paint_bands(scene, scale, spec.bands);

  if (spec.style == ChartStyle::Line) {
    for (size_t i = 0; i < spec.series.size(); ++i) {
      const ChartSeries& s = spec.series[i];
      const ChartScale ss = rebased_scale(scale, rebases[i]);
      // Only the first series is split at the baseline; the others are drawn as columns or plain
      // lines.
      if (i == 0 && baseline) {
        line_chart::paint_baseline_split(scene, ss, s, *baseline, look);
      } else if (s.column_base) {
        if (s.points) series::paint_columns(scene, ss, *s.points, *s.column_base, look);
      } else {
        series::paint_line(scene, ss, s, morph_source(state.motion.morph, s.key), p, look);
      }
    }
  } else {
    paint_bar_styles(scene, scale, spec, look);
    line_chart::paint_secondary_series(scene, state.motion.morph, scale, spec.series, p, look);
  }

  paint_ref_lines(scene, scale, spec.ref_lines, look);
  // Drawings may reach past the plot; they are cut at its edges, off the axis labels.
  scene.push_back(Clip{plot});
  line_chart::paint_drawings(scene, scale, spec.drawings, spec.selected_drawings,
                             spec.pending_drawing ? &*spec.pending_drawing : nullptr, spec.fib_extend_to_end,
                             spec.drawing_text_size, look, measure);
  // An empty clip ends the cut. Without it the pins, boxes and badges that follow would be cut at
  // the plot's edges too.
  scene.push_back(Clip{});
  std::vector<std::optional<Point>> positions;
  positions.reserve(spec.pins.size());
  for (const EventPin& pin : spec.pins)
    positions.push_back(event_pins::pin_position(scale, spec.series, pin));
  paint_pins(scene, scale, spec, positions, look);
  // The targets are filled before the details box may return early, so they are complete in either
  // case. A crosshair drawn here follows the pointer everywhere; with an external one only pins
  // and reference lines react.
  out.hover_targets.everywhere = !in.external_crosshair;
  for (const std::optional<Point>& p : positions)
    if (p) out.hover_targets.pins.push_back(*p);
  for (const ReferenceLine& r : spec.ref_lines)
    if (in_domain(scale, static_cast<double>(r.time)))
      out.hover_targets.ref_xs.push_back(x_of(scale, static_cast<double>(r.time)));
  // A details box takes the place of both the crosshair and the box of a hovered pin.
  if (paint_details_box(scene, scale, spec, in, positions, look, measure)) return out;
  // A badge and an axis label never share a spot: the label under a badge gives way.
  erase_texts_under(scene, axis_first, axis_last, paint_crosshair(scene, scale, spec, in, look, measure),
                    measure);
  if (in.hovered_pin) {
    const Point a = line_chart::pin_anchor(scale, spec.series, *in.hovered_pin);
    std::vector<EventPin> group;
    for (const EventPin& pin : spec.pins) {
      // Pins are grouped by exactly equal time here, not by distance on screen as in the details
      // box.
      if (pin.time == in.hovered_pin->time) group.push_back(pin);
    }
    // The hovered pin may match none of the spec's pins; it is then shown alone, so the box has a
    // pin to describe.
    if (group.empty()) group.push_back(*in.hovered_pin);
    paint_tooltip(scene, event_pins::cluster_rows(group, look), a, scale.right, look, measure);
  }
  return out;
}

}  // namespace vek::app::charts
