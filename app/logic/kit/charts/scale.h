#pragma once
// The data-to-pixel mapping of one plot: a time domain across, a value domain up, the
// value axis optionally logarithmic. A span too narrow to divide by maps to the middle.

namespace vek::app::charts {

struct ChartScale {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double x_min = 0;  // seconds since the Unix epoch
  double x_max = 0;
  double y_min = 0;
  double y_max = 0;
  bool log = false;  // asked for; in force only while both value bounds are positive

  friend bool operator==(const ChartScale&, const ChartScale&) = default;
};

// Whether the value axis maps logarithmically.
bool is_log(const ChartScale& scale);
double x_of(const ChartScale& scale, double t);
// Larger values are higher on screen; the result is rounded to single precision.
double y_of(const ChartScale& scale, double v);
// The time under a pixel column; x_min for a plot narrower than 1e-9 px.
double t_of(const ChartScale& scale, double x);

}  // namespace vek::app::charts
