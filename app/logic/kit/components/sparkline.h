#pragma once
// The geometry of the two small series views: the plain sparkline of table cells and the
// area sparkline of research cards. Only the values are drawn, evenly spaced by position.

#include <memory>
#include <span>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "core/theme/color.h"

namespace vek::app::components {

// (x, y) pairs; only y is drawn.
using SparkSeries = std::vector<Point>;

struct SparklineData {
  std::shared_ptr<const SparkSeries> points;
  core::theme::Color color;
};

struct AreaSparklineData {
  std::shared_ptr<const SparkSeries> points;
  core::theme::Color line;
  core::theme::Color fill_top;
  core::theme::Color fill_bottom;
};

// Nothing is drawn for fewer than two points or an empty box.
bool sparkline_drawable(size_t count, double width, double height);

// The values placed in the box with a 1 px inset on every side, the lowest at the bottom;
// a flat series runs through the middle. Empty for fewer than two values.
std::vector<Point> sparkline_points(std::span<const Point> series, double width, double height);

// The area view keeps 2 px on the right for its end dot.
std::vector<Point> area_line_points(std::span<const Point> series, double width, double height);
// The fill: the line, then down to the bottom edge and back to the first x.
std::vector<Point> area_fill_polygon(std::span<const Point> line, double height);

// A laid-out size is taken, and the view repainted, only past half a pixel.
bool spark_size_changed(double old_width, double old_height, double width, double height);

inline constexpr double kSparkLineWidth = 1.25;
inline constexpr double kAreaLineWidth = 1.5;
inline constexpr double kAreaDotRadius = 2;

}  // namespace vek::app::components
