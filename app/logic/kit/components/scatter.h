#pragma once
// The comparables scatter: companies plotted over two metrics with rounded ticks, dashed
// medians, a label beside each point where one fits without crossing another, a hover ring
// with a tooltip, and a click on a point.
// Everything is recomputed from the data and the size on each paint and pointer move.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/geometry.h"
#include "core/decimal.h"
#include "reactive/reactive.h"

namespace vek::app::components {

struct ScatterPoint {
  std::string label;  // the ticker: drawn beside the point, handed to the click
  std::string name;   // tooltip only
  core::Decimal x;
  core::Decimal y;
  bool highlighted = false;  // the company the comparison is about
};

struct ScatterData {
  std::string x_title;
  std::string y_title;
  std::shared_ptr<const std::vector<ScatterPoint>> points;
  bool x_percent = false;  // fractions shown as percentages
  bool y_percent = false;
};

// Derived on every use, never stored. The y range is in log10 units on a log axis.
struct ScatterLayout {
  double x_median = 0;
  double y_median = 0;
  std::vector<Point> positions;
  Rect plot;
  double x_min = 0, x_max = 0;
  double y_min = 0, y_max = 0;
  bool y_log = false;
};

// None for no points or a plot narrower or lower than 20 px.
std::optional<ScatterLayout> scatter_layout(std::span<const ScatterPoint> points, double width,
                                            double height);
// The element at index n/2 of the sorted values: the upper middle for an even count.
double scatter_median(std::vector<double> values);
// Round steps of 1, 2 or 5 times a power of ten, the count closest to five.
std::vector<double> nice_ticks(double a, double b);
// The values of a log axis over [lo, hi] (powers of ten): 1, 2 and 5 of each decade, 1 and
// 3 or the decades alone when those are too many, 1, 1.5, 2, 3, 5 and 7 when too few.
std::vector<double> scatter_log_ticks(double lo, double hi);
// The texts of one axis's ticks at one precision, the fewest places that write every tick:
// "5×", "10×", "15×" or "2.5×", "5.0×", "7.5×"; "+5%", "+10%" or "+0.5%", "+1.0%".
std::vector<std::string> scatter_tick_texts(std::span<const double> values, bool percent);
// A tooltip value: "+12.3%", or a multiple through the one multiple text ("12.3×").
std::string scatter_tooltip_value(const core::Decimal& value, bool percent);
// The nearest point within 10 px; the earlier one on a tie.
std::optional<size_t> scatter_hit(const ScatterLayout& layout, Point pointer);

// What the pointer did, as the view keeps it.
struct ScatterPointer {
  bool inside = false;
  Point at;
  bool pressed = false;
};

// Each returns whether the view repaints. A move sets the hovered index (written only when
// it changes) and keeps repainting while a point stays hovered, so the tooltip follows.
bool scatter_pointer_move(ScatterPointer& pointer, reactive::Signal<std::optional<size_t>> hovered,
                          const ScatterData& data, double width, double height, Point at);
bool scatter_pointer_leave(ScatterPointer& pointer, reactive::Signal<std::optional<size_t>> hovered);
void scatter_pointer_down(ScatterPointer& pointer, std::optional<size_t> hovered);
// The label to hand to the click callback, when the press and release were on a point.
std::optional<std::string> scatter_pointer_up(ScatterPointer& pointer, std::optional<size_t> hovered,
                                              const ScatterData& data);

// The text style of labels and tooltip lines: the interface family at the caption size.
charts::TextStyle scatter_text_style(const charts::ChartLook& look, bool bold);

// Grid, tick labels, medians, points with labels, then the hover ring and tooltip while
// the pointer is inside and the hovered index is valid. Nothing at all without a layout.
charts::Scene scatter_scene(const ScatterData& data, double width, double height,
                            const ScatterPointer& pointer, std::optional<size_t> hovered,
                            const charts::ChartLook& look, const charts::MeasureText& measure);

}  // namespace vek::app::components
