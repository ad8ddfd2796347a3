#pragma once
// What the line chart paints while the pointer is over its plot: markers on the hovered
// points, the crosshair line with a value badge and a date badge at the axes, and the
// tooltip with the hovered date and every series' value there.

#include <string>
#include <vector>

#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/charts/value_format.h"
#include "core/chart/chart_bar.h"

namespace vek::app::charts {

struct SeriesPoint {
  double time = 0;  // seconds
  double value = 0;
};

struct HoverSeries {
  std::string label;                // as the tooltip names it
  std::vector<SeriesPoint> points;  // by time
  Color color;
};

// The parts of a line chart the hover reads.
struct HoverChart {
  std::vector<HoverSeries> series;
  std::vector<core::ChartBar> bars;  // by time; shown while the style is not a line
  bool line_style = true;
  ChartValueKind kind;
  bool x_ticks_at_data = false;
  bool legend_figures = false;  // rows at one precision by the largest, as a sub-pane's legend
};

// The index of the element nearest to `t` by `time_of`; of two equally near the earlier.
// None for an empty list.
template <class T, class TimeOf>
std::optional<size_t> nearest_index(const std::vector<T>& items, double t, TimeOf time_of);

// A small boxed text at an axis: centred on x below y, or starting at x centred on y; kept
// within [min_x, max_x]. Returns the box.
Rect paint_axis_badge(Scene& scene, const std::string& text, bool centre_on_x, double x, double y,
                      double min_x, double max_x, const ChartLook& look, const MeasureText& measure);

// The room right of the plot the value badge at the pointer's height takes at its widest,
// for any height over the scale's values: its text, padding and the gap before it.
double value_badge_room(const ChartScale& scale, const ChartValueKind& kind, const ChartLook& look,
                        const MeasureText& measure);

// A guide line down the plot at the point's time and a dot on the point.
void paint_hover_marker(Scene& scene, const ChartScale& scale, Color color, double time, double value,
                        const ChartLook& look);

// Markers, then (with `show_crosshair`) the line and both badges, then (unless `hide_box`)
// the tooltip. Returns the badges' boxes, so the axis labels under them can give way.
std::vector<Rect> paint_hover_box(Scene& scene, const ChartScale& scale, const HoverChart& chart,
                                  bool show_crosshair, bool hide_box, Point pointer, const ChartLook& look,
                                  const MeasureText& measure);

template <class T, class TimeOf>
std::optional<size_t> nearest_index(const std::vector<T>& items, double t, TimeOf time_of) {
  if (items.empty()) return std::nullopt;
  size_t lo = 0;
  size_t hi = items.size();
  while (lo < hi) {  // first element at or after t
    const size_t mid = (lo + hi) / 2;
    if (static_cast<double>(time_of(items[mid])) < t) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == items.size()) return items.size() - 1;
  if (lo == 0) return 0;
  const double before = t - static_cast<double>(time_of(items[lo - 1]));
  const double after = static_cast<double>(time_of(items[lo])) - t;
  return after < before ? lo : lo - 1;
}

}  // namespace vek::app::charts
