#pragma once
// The table body's viewport: the scroll offsets and sizes the scroll view reports, kept in
// signals written only when they change, and the window of lines inside the viewport.

#include <cstddef>
#include <vector>

#include "reactive/reactive.h"

namespace vek::app::components::table {

struct ViewportSignals {
  reactive::Signal<double> scroll_x;
  reactive::Signal<double> scroll_y;
  reactive::Signal<double> viewport_height;
  reactive::Signal<double> row_width;  // never below the content width
};

// Offsets and height at 0, the row width at `content_width`.
ViewportSignals make_viewport(double content_width);

// The visible part of the body's content, in content coordinates.
struct VisibleRect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

// The scroll listener: each signal is written only when its value differs exactly.
void on_body_scroll(const ViewportSignals& v, const VisibleRect& visible);

// The resize listener: the height as on scroll; the row width becomes the larger of the
// view's width and `content_width`, written only when it moves by more than half a pixel.
void on_body_resize(const ViewportSignals& v, const VisibleRect& rect, double content_width);
// The row width alone, as on resize: the larger of the view's width and `content_width`.
void fit_row_width(const ViewportSignals& v, double view_width, double content_width);

// The lines first .. end - 1 intersect the viewport from `top` to `bottom`, with lines of
// `line_height` (positive). No overscan.
struct LineWindow {
  size_t first = 0;
  size_t end = 0;     // first when nothing is visible
  double before = 0;  // height above the first line built
  double total = 0;   // height of all lines
  friend bool operator==(const LineWindow&, const LineWindow&) = default;
};
LineWindow line_window(double top, double bottom, double line_height, size_t line_count);
// The same over lines of differing heights: line i spans `tops[i]` to `tops[i + 1]`, the last
// entry being the height of all lines (so one more entry than lines).
LineWindow line_window(double top, double bottom, const std::vector<double>& tops);

// A body may build its window over frames, so a page's first frame stays within one: this
// many lines in its first frame and as many more in each frame after, until the window has
// been whole once. From then on it has no budget.
inline constexpr size_t kNoLineBudget = static_cast<size_t>(-1);
// The window cut to its first `budget` lines; the heights stay.
LineWindow within_budget(LineWindow window, size_t budget);
// The budget of the frame after one of `budget` lines, with `step` more a frame, for a
// window of `window_lines` lines out of `line_count`: unchanged while nothing shows yet (not
// laid out, or no line), none once the window fits.
size_t next_line_budget(size_t budget, size_t step, size_t window_lines, size_t line_count);

}  // namespace vek::app::components::table
