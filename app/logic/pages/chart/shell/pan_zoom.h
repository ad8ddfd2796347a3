#pragma once
// What a wheel or swipe over a chart pane does to the time window it shows: a pan, a
// zoom about the time under the pointer, or both, kept inside the data and at least two
// days wide. Pure arithmetic, run on every wheel event.

namespace vek::app::chart_shell {

struct TimeWindow {
  double start = 0;  // Unix seconds
  double end = 0;
  friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
};

inline constexpr double kMinZoomSpan = 172800;  // two days

// `pan_only` while Shift is held. The data range counts only when data_min < data_max.
// A window or range holding NaN, and an empty or inverted window, come back unchanged.
TimeWindow pan_zoom_window(bool pan_only, double start, double end, double anchor, double delta_x,
                           double delta_y, double data_min, double data_max, double plot_width);

}  // namespace vek::app::chart_shell
