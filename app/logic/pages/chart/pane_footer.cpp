/*
 * Styles the pane footer's controls and turns wheel and drag gestures into a new time window for
 * the plot. on_wheel takes the deltas wheel_delta makes, reads its signals untracked, runs the
 * window arithmetic and pushes the result to the settle. A drag goes through dragged_window, which
 * uses the same arithmetic in its panning mode, so both gestures share one set of limits.
 */
#include "app/logic/pages/chart/pane_footer.h"

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/shell/pan_zoom.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

theme::StyleRecord footer_row_style(PaneWidthClass width_class) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.min_width = theme::Length::px(0);
  const double gap = width_class == PaneWidthClass::Wide ? 12 : width_class == PaneWidthClass::Medium ? 8 : 0;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

theme::StyleRecord range_button_style() {
  using T = core::theme::ThemeToken;
  theme::StyleRecord s;
  s.row_gap = 4;
  s.column_gap = 4;
  s.align_items = theme::AlignItems::Center;
  s.set_padding(10, 5);
  s.set_border(1, theme::color(T::BorderStrong));
  s.radius = 6;
  s.background = theme::color(T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  // Hovering changes the border's colour at the same 1 px width, so the button does not change
  // size under the pointer.
  s.hover.edit().set_border(1, theme::color(T::BorderFocus));
  return s;
}

theme::StyleRecord scale_menu_row_style(bool selected) {
  using T = core::theme::ThemeToken;
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 12;
  s.row_gap = 12;
  s.set_padding(10, 6);
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  if (selected) {
    s.color = theme::color(T::TextAccent);
    s.background = theme::color(T::BgSelected);
  } else {
    s.color = theme::color(T::TextPrimary);
  }
  return s;
}

std::string scale_tooltip_text(std::span<const core::keymap::KeyBinding> bindings) {
  core::keymap::KeymapAction action;
  action.kind = core::keymap::KeymapAction::Kind::ChartCycleNormalize;
  return app::components::label_with_detail("Y-axis scale", keymap::shortcut_for_action(action, bindings));
}

WheelDelta wheel_delta(double pixel_x, double pixel_y, double angle_x, double angle_y) {
  // Pixels win as soon as one axis has them, and the angles are then ignored. The signs flip
  // because the window arithmetic counts the other way: one notch up, angle_y 120, gives dy = -60,
  // which narrows the window.
  if (pixel_x != 0 || pixel_y != 0) return {-pixel_x, -pixel_y};
  return {-angle_x * kWheelPixelsPerAngleUnit, -angle_y * kWheelPixelsPerAngleUnit};
}

WheelInputs wheel_inputs(const PaneModel& v, const RangeSettle& settle) {
  // Filled by position, so the order must follow WheelInputs; hover_x and hover_y share a type,
  // and swapping them would still compile.
  return {v.plot_frame,      v.body.data_extent, v.wheel_used, v.wheel_started_unzoomed,
          v.drawing.pointer, v.hover_x,          v.hover_y,    settle};
}

bool on_wheel(const WheelInputs& in, double x, WheelDelta delta, bool shift) {
  const auto frame = in.plot_frame.is_alive() ? in.plot_frame.get_untracked() : std::nullopt;
  if (!frame) return false;
  if (in.wheel_used.is_alive() && !in.wheel_used.get_untracked()) in.wheel_used.set(true);
  const auto& window = in.settle.interaction.drag_window;
  const auto current = window.is_alive() ? window.get_untracked() : std::nullopt;
  // Without a zoom window at this event, the wheel is starting from the whole plot, which is noted
  // before push_settle hands over a window.
  if (!current && in.wheel_started_unzoomed.is_alive() && !in.wheel_started_unzoomed.get_untracked())
    in.wheel_started_unzoomed.set(true);
  if (in.pointer.is_alive() && in.pointer.get_untracked()) in.pointer.set(std::nullopt);
  const auto bounds = in.data_bounds.is_alive() ? in.data_bounds.get_untracked() : std::nullopt;
  if (!bounds) return false;
  // A zoom already under way is the starting point, so successive wheel events add up instead of
  // restarting from the plotted range.
  const auto [t0, t1] = current.value_or(std::pair{frame->x_min, frame->x_max});
  // Written as a negation so that NaN ends are refused along with empty and reversed windows.
  if (!(t1 > t0)) return false;
  const double at = charts::t_of(*frame, x);
  const chart_shell::TimeWindow next =
      chart_shell::pan_zoom_window(shift, t0, t1, at, delta.dx, delta.dy, static_cast<double>(bounds->first),
                                   static_cast<double>(bounds->second), frame->right - frame->left);
  // Batched so that whatever reads both hover coordinates reacts once, not to a half-cleared pair.
  reactive::batch([&] {
    if (in.hover_x.is_alive() && in.hover_x.get_untracked()) in.hover_x.set(std::nullopt);
    if (in.hover_y.is_alive() && in.hover_y.get_untracked()) in.hover_y.set(std::nullopt);
  });
  push_settle(in.settle, {next.start, next.end});
  return true;
}

// `start` must be the window at the press, since press_x - x is the whole distance dragged so far.
// A press at 100 dragged to 150 gives -50, which moves the window earlier, so the plot follows the
// pointer to the right.
std::pair<double, double> dragged_window(std::pair<double, double> start, double press_x, double x,
                                         const charts::ChartScale& frame,
                                         std::optional<std::pair<int64_t, int64_t>> bounds) {
  const double lo = bounds ? static_cast<double>(bounds->first) : 0;
  const double hi = bounds ? static_cast<double>(bounds->second) : 0;
  const chart_shell::TimeWindow w = chart_shell::pan_zoom_window(
      true, start.first, start.second, start.first, press_x - x, 0, lo, hi, frame.right - frame.left);
  return {w.start, w.end};
}

std::pair<double, double> shown_window(const PaneModel& v, const charts::ChartScale& frame) {
  // Flattens two layers of optional: an unreadable signal and an unset zoom both fall back to the
  // frame's own range.
  const auto zoom = v.body.interaction.drag_window.try_get().value_or(std::nullopt);
  return zoom.value_or(std::pair{frame.x_min, frame.x_max});
}

}  // namespace vek::app::chart_pane
