#pragma once
// One chart series in pixels: a solid or dashed line, a filled area under its line, or
// columns from a base value; and the thinning of long point lists before drawing.

#include <cstddef>
#include <span>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/charts/scene.h"

namespace vek::app::charts::series {

// The projected points of the visible part (one point beyond each plot edge), or, while a
// morph runs (t < 1 and a source of the same length), every point between its source and
// its own place.
std::vector<Point> screen_points(const ChartScale& scale, const ChartSeries& s, const PointList* morph_source,
                                 double t);

// Nothing below two points. Solid 1.8 px; dashed 1.2 px (3 on, 2 off); area filled with the
// theme's series fill alpha under a solid line.
void paint_line(Scene& scene, const ChartScale& scale, const ChartSeries& s, const PointList* morph_source,
                double t, const ChartLook& look);

// A column per point inside the time domain, from `baseline` to the value, at least 1 px
// high: up colour at or above the baseline, down colour below.
void paint_columns(Scene& scene, const ChartScale& scale, std::span<const Point> points, double baseline,
                   const ChartLook& look);

// LTTB to `max_count` points when longer, else a copy.
std::vector<Point> downsample_points(std::span<const Point> points, size_t max_count);

}  // namespace vek::app::charts::series

namespace vek::app::charts {

// Every series longer than `max_points` gets a new list of its LTTB reduction; the others
// keep their shared lists. Once days were kept (`kept`, filled by the first series reduced
// when empty), a series that shares them over its own span keeps those days instead, short
// or long, so a price, its indicators and the sub-panes under it read one bar at one time.
void downsample_all(std::vector<ChartSeries>& series, size_t max_points, std::vector<double>& kept);
void downsample_all(std::vector<ChartSeries>& series, size_t max_points);

}  // namespace vek::app::charts
