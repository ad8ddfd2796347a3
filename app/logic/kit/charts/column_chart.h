#pragma once
// A grouped column chart: one group per period, one column per series inside it, columns
// growing up or down from a zero line. Value labels stand right of the plot, group labels
// below it, a centred legend above it; hovering a group shows its values in a tooltip.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/charts/value_format.h"
#include "core/decimal.h"
#include "core/records.h"

namespace vek::app::charts {

struct ColumnGroup {
  std::string label;
  std::vector<std::optional<double>> values;            // one per series; none leaves no column
  std::vector<std::pair<std::string, double>> details;  // extra tooltip rows
};

struct ColumnChart {
  std::vector<ColumnGroup> groups;
  std::vector<std::string> series;
  std::vector<Color> colours;  // one per series
  ChartValueKind kind;
};

// The plot of a view of this size; none when the view or the plot is too small to paint.
std::optional<Rect> column_plot(double width, double height);

// The value range with its padding: always holding 0, 0 to 1 when every value is 0, none
// when it collapses. Non-finite values take no part.
std::optional<std::pair<double, double>> column_range(const std::vector<ColumnGroup>& groups);

// The values labelled on the value axis: round steps (1, 2, 2.5 or 5 × 10^n) over the
// range, zero always among them, none closer than `min_step` (smallest_tick_step).
std::vector<double> column_ticks(double lo, double hi, double plot_height,
                                 std::optional<double> min_step = std::nullopt);

// The group under the pointer: within the plot across, from 4 px above it to 16 px below.
std::optional<size_t> hovered_group(const Rect& plot, size_t group_count, std::optional<Point> hover);

// Every how many groups a label is written, so the widest label fits with 10 px to spare.
size_t group_label_step(double group_width, double widest_label_width);

// Columns, grid, labels, legend and the hovered group's tooltip. Amounts are masked while
// amounts are hidden.
Scene column_chart_scene(const ColumnChart& chart, double width, double height, std::optional<Point> hover,
                         const ChartLook& look, const MeasureText& measure);

}  // namespace vek::app::charts
