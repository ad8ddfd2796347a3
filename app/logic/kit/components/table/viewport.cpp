/*
 * Turns the scroll view's reports into viewport signals, and pixel positions into the span of
 * lines to build. The listeners write the shared signals, while the window and budget functions
 * are pure arithmetic: line_window finds the span, within_budget cuts it, and next_line_budget
 * picks the following frame's limit.
 */
#include "app/logic/kit/components/table/viewport.h"
#include "reactive/set_if_changed.h"

#include <algorithm>
#include <cmath>

namespace vek::app::components::table {

namespace {

// A line index from a pixel position divided by the line height; negative positions count
// as 0 and positions past any index as the line count.
size_t line_index(double lines, size_t line_count) {
  // The negated test also sends NaN to 0. Both range checks come before the cast, since converting
  // a double that size_t cannot hold is undefined.
  if (!(lines > 0)) return 0;
  if (lines >= static_cast<double>(line_count)) return line_count;
  return static_cast<size_t>(lines);
}

}  // namespace

ViewportSignals make_viewport(double content_width) {
  return {reactive::create_signal(0.0), reactive::create_signal(0.0), reactive::create_signal(0.0),
          reactive::create_signal(content_width)};
}

void on_body_scroll(const ViewportSignals& v, const VisibleRect& visible) {
  reactive::set_if_changed(v.scroll_x, visible.x0);
  reactive::set_if_changed(v.scroll_y, visible.y0);
  reactive::set_if_changed(v.viewport_height, visible.y1 - visible.y0);
}

void on_body_resize(const ViewportSignals& v, const VisibleRect& rect, double content_width) {
  reactive::set_if_changed(v.viewport_height, rect.y1 - rect.y0);
  fit_row_width(v, rect.x1 - rect.x0, content_width);
}

void fit_row_width(const ViewportSignals& v, double view_width, double content_width) {
  const double w = std::fmax(view_width, content_width);
  // The comparison is with the stored width, so small moves add up until they pass the threshold.
  if (std::fabs(v.row_width.get_untracked() - w) > 0.5) v.row_width.set(w);
}

LineWindow line_window(double top, double bottom, double line_height, size_t line_count) {
  LineWindow w;
  w.total = line_height * static_cast<double>(line_count);
  if (!(line_height > 0)) return w;
  w.first = line_index(std::floor(top / line_height), line_count);
  w.end = std::max(w.first, line_index(std::ceil(bottom / line_height), line_count));
  w.before = line_height * static_cast<double>(w.first);
  return w;
}

// Both searches are binary, so `tops` must ascend. A line that only touches an edge is left out:
// tops {0, 20, 50, 60} with the viewport 20 to 50 give first 1 and end 2.
LineWindow line_window(double top, double bottom, const std::vector<double>& tops) {
  LineWindow w;
  if (tops.size() < 2) return w;
  const size_t count = tops.size() - 1;
  w.total = tops.back();
  // The first line whose bottom lies below `top`, and the first whose top is at or past
  // `bottom`.
  w.first = static_cast<size_t>(std::upper_bound(tops.begin() + 1, tops.end(), top) - (tops.begin() + 1));
  w.first = std::min(w.first, count);
  const auto end = std::lower_bound(tops.begin(), tops.end() - 1, bottom) - tops.begin();
  w.end = std::max(w.first, static_cast<size_t>(end));
  w.before = tops[w.first];
  return w;
}

LineWindow within_budget(LineWindow window, size_t budget) {
  // Comparing the difference avoids overflow in first + budget when the budget is kNoLineBudget;
  // it needs end >= first, which line_window keeps.
  if (window.end - window.first > budget) window.end = window.first + budget;
  return window;
}

// `window_lines` must count the window before within_budget cuts it, or it would always seem to
// fit. With 45 lines and a step of 20, a budget of 20 becomes 40, then none, as the 5 left fit in
// one step.
size_t next_line_budget(size_t budget, size_t step, size_t window_lines, size_t line_count) {
  if (budget == kNoLineBudget) return budget;
  if (window_lines == 0 || line_count == 0) return budget;
  if (window_lines <= budget || window_lines - budget <= step) return kNoLineBudget;
  return budget + step;
}

}  // namespace vek::app::components::table
