#pragma once
// Chart drawings on the line chart's plot: trend, horizontal and vertical lines,
// rectangles, parallel channels, Fibonacci levels, text notes and time measurements, with
// their small labels, and the marks of selected drawings (frame, handles, padlock).

#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/charts/scene.h"
#include "core/chart/drawing.h"
#include "core/chart/drawing_geometry.h"

namespace vek::app::charts {

struct DrawingStroke {
  Color color;
  double width = 1;
  std::vector<double> dash;  // on, off; empty for solid
};

namespace line_chart {

// The style's "#rrggbb" (any number of leading "#", none included) or TextAccent; 55 % of
// the alpha for a preview; width at least 0.5; dashes 6-4, dots 2-3.
DrawingStroke drawing_stroke(const core::DrawingStyle& style, bool preview, const ChartLook& look);

// A text on a plate of the elevated background, its top-left corner at (x, y).
void paint_drawing_label(Scene& scene, const std::string& text, Color color, bool monospace, double x,
                         double y, double size, const ChartLook& look, const MeasureText& measure);

// One drawing in plot pixels. A Fibonacci level whose price leaves the decimal range is
// left out rather than drawn at a wrong price.
void paint_drawing(Scene& scene, const ChartScale& scale, const core::Drawing& drawing, bool preview,
                   bool extend_fib_to_end, double text_size, const ChartLook& look,
                   const MeasureText& measure);

// The drawing-geometry transform of a paint: whole seconds, decimal bounds, whole pixels.
core::PaneTransform pane_transform(const ChartScale& scale);

// Every visible drawing in order with the marks of the selected ones (handles only while
// exactly one is selected and it is not locked; a padlock on locked ones), then the pending
// drawing as a preview.
void paint_drawings(Scene& scene, const ChartScale& scale, std::span<const core::Drawing> drawings,
                    const std::set<std::string>& selected, const core::Drawing* pending,
                    bool extend_fib_to_end, double text_size, const ChartLook& look,
                    const MeasureText& measure);

}  // namespace line_chart
}  // namespace vek::app::charts
