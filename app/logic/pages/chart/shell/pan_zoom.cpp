/*
 * Turns one wheel event into a new time window. The horizontal delta first shifts the window
 * within the data's edges, then the vertical delta scales that shifted window about the anchor.
 * The pan has to come first because the zoom starts from its result.
 */
#include "app/logic/pages/chart/shell/pan_zoom.h"

#include <algorithm>
#include <cmath>

namespace vek::app::chart_shell {

namespace {
struct Rooms {
  bool present = false;
  double left = 0;   // never positive
  double right = 0;  // never negative
};

// Scales the delta by the plot's share of the span: 864000 s over a width of 1000 with delta 100
// shifts by 86400 s. With left at most 0 and right at least 0, the clamp bounds stay ordered even
// for a window already past the data.
double pan_amount(double span, double delta, double plot_width, const Rooms& rooms) {
  double shift = plot_width > 1 ? span * delta / plot_width : span * delta * 0.0008;
  if (rooms.present) shift = std::clamp(shift, rooms.left, rooms.right);
  return shift;
}
}  // namespace

TimeWindow pan_zoom_window(bool pan_only, double start, double end, double anchor, double delta_x,
                           double delta_y, double data_min, double data_max, double plot_width) {
  const TimeWindow unchanged{start, end};
  if (std::isnan(start) || std::isnan(end) || std::isnan(data_min) || std::isnan(data_max)) return unchanged;
  if (std::isnan(anchor) || std::isnan(delta_x) || std::isnan(delta_y) || std::isnan(plot_width))
    return unchanged;
  const double span = end - start;
  if (span <= 0) return unchanged;
  Rooms rooms;
  rooms.present = data_min < data_max;
  rooms.left = std::min(data_min - start, 0.0);
  rooms.right = std::max(data_max - end, 0.0);

  const double ax = std::abs(delta_x);
  const double ay = std::abs(delta_y);
  if (pan_only) {
    const double delta = ax > ay ? delta_x : delta_y;
    const double shift = pan_amount(span, delta, plot_width, rooms);
    return {start + shift, end + shift};
  }

  double zoom_delta = delta_y;
  bool pan = delta_x != 0;
  // An axis under a quarter of the other is dropped: 40 across with 9 down pans without zooming,
  // 40 with 10 does both.
  if (ax > ay && ay < 0.25 * ax) zoom_delta = 0;
  if (ax < ay && ax < 0.25 * ay) pan = false;
  TimeWindow w = unchanged;
  if (pan) {
    const double shift = pan_amount(span, delta_x, plot_width, rooms);
    w = {start + shift, end + shift};
  }
  if (zoom_delta == 0) return w;
  // A positive delta widens the window: 100 gives a factor of about 1.16.
  const double factor = std::pow(1.0015, zoom_delta);
  if (w.end <= w.start) return w;
  const double at = std::clamp(anchor, w.start, w.end);
  double lo = at - factor * (at - w.start);
  double hi = at + factor * (w.end - at);
  if (hi - lo < kMinZoomSpan) {
    const double grow = (kMinZoomSpan - (hi - lo)) / 2;
    lo -= grow;
    hi += grow;
  }
  if (rooms.present) {
    lo = std::max(lo, data_min);
    hi = std::min(hi, data_max);
  }
  // A window wholly outside the data is trimmed to an inverted range; the panned one is returned
  // instead.
  if (!(lo < hi)) return w;
  return {lo, hi};
}

}  // namespace vek::app::chart_shell
