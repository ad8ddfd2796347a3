#pragma once
// The pane footer's rules and the wheel zoom over a pane: the footer row's style by width
// class, the compact range button's look, the scale control's tooltip, a wheel event's
// deltas as the window arithmetic takes them, and the handler that zooms and pans the
// pane's window live and leaves the commit to the shared settle deadline.

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/logic/pages/chart/pane_model.h"
#include "core/keymap/keymap.h"

namespace vek::app::chart_pane {

theme::StyleRecord footer_row_style(PaneWidthClass width_class);
theme::StyleRecord range_button_style();
inline constexpr double kRangeMenuWidth = 220;
inline constexpr double kScaleMenuWidth = 150;

// One row of the scale menu: the accent on the selected one.
theme::StyleRecord scale_menu_row_style(bool selected);

// "Y-axis scale · Ctrl+Shift+L", or the bare text while the action is unbound.
std::string scale_tooltip_text(std::span<const core::keymap::KeyBinding> bindings);

// Scroll deltas the way the window arithmetic takes them: positive y widens the window,
// positive x moves it later. Touchpads report pixels; a wheel reports eighths of a degree,
// 120 a notch, which this many pixels each stand for (a notch zooms by about 9 %).
inline constexpr double kWheelPixelsPerAngleUnit = 0.5;
struct WheelDelta {
  double dx = 0;
  double dy = 0;
  friend bool operator==(const WheelDelta&, const WheelDelta&) = default;
};
// Pixel deltas when either is non-zero, else the angle deltas converted; scrolling up (away
// from the user) narrows the window.
WheelDelta wheel_delta(double pixel_x, double pixel_y, double angle_x, double angle_y);

struct WheelInputs {
  state::Signal<std::optional<charts::ChartScale>> plot_frame;
  state::Signal<std::optional<std::pair<int64_t, int64_t>>> data_bounds;
  state::Signal<bool> wheel_used;
  state::Signal<bool> wheel_started_unzoomed;
  state::Signal<std::optional<charts::Point>> pointer;  // the drawing gesture's
  state::Signal<std::optional<double>> hover_x;
  state::Signal<std::optional<double>> hover_y;
  RangeSettle settle;  // its interaction's drag window is the zoom window
};
WheelInputs wheel_inputs(const PaneModel& v, const RangeSettle& settle);
// One wheel event at x over the plot: the window zoomed about the time under the pointer
// (panned with Shift) and the settle pushed. False when nothing is plotted or no data bounds.
bool on_wheel(const WheelInputs& in, double x, WheelDelta delta, bool shift);

// A drag over the plot from `press_x` to `x`: the window it started from moved so the time
// under the press follows the pointer, kept inside the data bounds.
std::pair<double, double> dragged_window(std::pair<double, double> start, double press_x, double x,
                                         const charts::ChartScale& frame,
                                         std::optional<std::pair<int64_t, int64_t>> bounds);
// The window a drag or a wheel starts from: the one shown, else the plot's.
std::pair<double, double> shown_window(const PaneModel& v, const charts::ChartScale& frame);

}  // namespace vek::app::chart_pane
