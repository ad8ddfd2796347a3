/*
 * Turns one series' data points into paint operations, and thins long series beforehand. Lines and
 * areas go through screen_points, which projects the visible or morphing points, and then append
 * to the scene; the scene is replayed in order, so what is appended later covers what came before.
 * Columns project their points directly. downsample_all works on data values rather than pixels,
 * and swaps in new shared lists instead of editing the old ones.
 */
#include "app/logic/kit/charts/series.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/charts/downsample.h"

namespace vek::app::charts::series {

std::vector<Point> screen_points(const ChartScale& scale, const ChartSeries& s, const PointList* morph_source,
                                 double t) {
  std::vector<Point> out;
  if (!s.points || s.points->size() < 2) return out;
  const PointList& pts = *s.points;
  // A source of another length cannot be paired point by point, so the series is then drawn at its
  // own place. The blend happens in data units, before projection: at t = 0.25 a value going from
  // 100 to 120 is projected as 105.
  if (t < 1 && morph_source && morph_source->size() == pts.size()) {
    out.reserve(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      const Point& a = (*morph_source)[i];
      const Point& b = pts[i];
      out.push_back({x_of(scale, a.x + t * (b.x - a.x)), y_of(scale, a.y + t * (b.y - a.y))});
    }
    return out;
  }
  const auto [first, last] = line_chart::visible_span(pts, scale.x_min, scale.x_max);
  out.reserve(last - first);
  for (size_t i = first; i < last; ++i) out.push_back({x_of(scale, pts[i].x), y_of(scale, pts[i].y)});
  return out;
}

void paint_line(Scene& scene, const ChartScale& scale, const ChartSeries& s, const PointList* morph_source,
                double t, const ChartLook& look) {
  std::vector<Point> path = screen_points(scale, s, morph_source, t);
  if (path.size() < 2) return;
  const SeriesStyle style = drawn_series_style(s.style);
  if (style == SeriesStyle::Dashed) {
    scene.push_back(StrokePath{std::move(path), s.color, 1.2, {3, 2}});
    return;
  }
  if (style == SeriesStyle::Area) {
    const double width = std::max(scale.right - scale.left, 0.0);
    // The fill gets two points per pixel of width, held between 800 and 2500: a 600 px plot allows
    // 1200. Only the polygon is thinned; the outline keeps the full path.
    const auto budget = static_cast<size_t>(std::clamp(2 * width, 800.0, 2500.0));
    std::vector<Point> poly = downsample_points(path, budget);
    // Copies, because push_back may move the vector's storage. The two added corners run from
    // under the last point back to under the first, along the plot's bottom.
    const Point first = poly.front();
    const Point last = poly.back();
    poly.push_back({last.x, scale.bottom});
    poly.push_back({first.x, scale.bottom});
    Color fill = s.color;
    fill.a = look.theme.series_fill_alpha;
    scene.push_back(FillPolygon{std::move(poly), fill});
  }
  scene.push_back(StrokePath{std::move(path), s.color, 1.8, {}});
}

void paint_columns(Scene& scene, const ChartScale& scale, std::span<const Point> points, double baseline,
                   const ChartLook& look) {
  if (points.empty()) return;
  const double slot = (scale.right - scale.left) / static_cast<double>(points.size());
  // Half a slot, but at least 1 px: over 300 px, 30 points give slots of 10 and columns of 5,
  // while 600 points give slots of 0.5 and columns of 1.
  const double width = std::min(std::max(slot / 2, 1.0), std::max(slot, 1.0));
  const double h = width / 2;
  const double base_y = y_of(scale, baseline);
  const Color up = token_color(look, ThemeToken::ChartCandleUp);
  const Color down = token_color(look, ThemeToken::ChartCandleDown);
  for (const Point& p : points) {
    if (p.x < scale.x_min || p.x > scale.x_max) continue;
    const double x = x_of(scale, p.x);
    const double y = y_of(scale, p.y);
    const double top = std::min(y, base_y);
    // A value equal to the baseline has no height of its own; top + 1 still gives it a visible
    // pixel.
    const double bottom = std::max({y, base_y, top + 1});
    scene.push_back(FillRect{{x - h, top, x + h, bottom}, p.y >= baseline ? up : down});
  }
}

std::vector<Point> downsample_points(std::span<const Point> points, size_t max_count) {
  if (points.size() > max_count) return downsample::lttb(points, max_count);
  return {points.begin(), points.end()};
}

}  // namespace vek::app::charts::series

namespace vek::app::charts {

void downsample_all(std::vector<ChartSeries>& series, size_t max_points, std::vector<double>& kept) {
  for (ChartSeries& s : series) {
    if (!s.points || s.points->empty()) continue;
    // Once days were kept, a series on those days keeps them alone, however short: a line
    // under the limit (a 200-day average) would keep the days the price dropped, and a
    // pointer there would read the line's day beside the price's.
    if (!kept.empty()) {
      // These searches need kept in ascending order. Only kept days between the series' first and
      // last point count, so an average that starts late is not judged by the days before it.
      const auto from = std::lower_bound(kept.begin(), kept.end(), s.points->front().x);
      const auto to = std::upper_bound(kept.begin(), kept.end(), s.points->back().x);
      const auto spanned = static_cast<size_t>(std::max<std::ptrdiff_t>(to - from, 0));
      PointList same;
      same.reserve(spanned);
      for (const Point& p : *s.points)
        if (std::binary_search(from, to, p.x)) same.push_back(p);
      // At least half of the spanned days must match: of 800, 400 are enough and 399 are not.
      // Below that the series is thinned on its own, and kept stays as it was.
      if (!same.empty() && same.size() * 2 >= spanned) {
        if (same.size() != s.points->size()) s.points = share_points(std::move(same));
        continue;
      }
    }
    if (s.points->size() <= max_points) continue;
    PointList thinned = downsample::lttb(*s.points, max_points);
    if (kept.empty())
      for (const Point& p : thinned) kept.push_back(p.x);
    s.points = share_points(std::move(thinned));
  }
}

void downsample_all(std::vector<ChartSeries>& series, size_t max_points) {
  std::vector<double> kept;
  downsample_all(series, max_points, kept);
}

}  // namespace vek::app::charts
