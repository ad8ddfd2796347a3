/*
 * Tells whether a drawer's position still exists and moves a side drawer in and out, one
 * evaluation per frame. drive_slide reads the motion preference and the clock, has slide_step work
 * out the progress, then starts a tween or gives the frame request back as the step asks. What
 * lasts between evaluations lives in the caller's SlideState, and slide_panel_style turns a
 * progress into the panel's offset. The close functions work only by clearing overlay signals.
 */
#include "app/logic/window/frame/drawers.h"

#include <algorithm>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;
}  // namespace

// The pair is (account, security), so `first` is matched against the account and `second` against
// the security; both must agree on the same row. No target or an empty list gives false.
bool holding_is_held(const std::vector<state::HoldingRow>& rows, const std::optional<HoldingTarget>& target) {
  if (!target) return false;
  return std::any_of(rows.begin(), rows.end(), [&](const state::HoldingRow& row) {
    return row.security_id == target->second && row.account_id == target->first;
  });
}

void install_held_flag_effect(state::Signal<bool> held, state::Signal<std::optional<HoldingTarget>> target,
                              state::Signal<state::HoldingRows> rows) {
  reactive::create_effect([held, target, rows] {
    const std::optional<HoldingTarget> now = target.get();
    const bool is_held =
        rows.with([&](const std::vector<state::HoldingRow>& list) { return holding_is_held(list, now); });
    // The flag is read untracked so that the effect does not depend on what it writes itself. The
    // alive check comes first, since the signal may be gone by the time the effect runs.
    if (held.is_alive() && held.get_untracked() != is_held) held.set(is_held);
  });
}

SlideFrame slide_step(SlideState& slide, bool open, const animation::MotionPrefs& prefs,
                      animation::Instant now) {
  SlideFrame frame;
  // Exact comparison works because slide_tween sets `to` to 1.0 or 0.0 and nothing between.
  // Example: a drawer closed while 0.6 in keeps 0.6 as its progress, loses the opening tween, and
  // the step below starts from there.
  if (auto& tween = slide.motion.tween; tween && tween->to != (open ? 1.0 : 0.0)) {
    slide.motion.progress = animation::value_at(*tween, now);
    tween.reset();
  }
  switch (animation::popover_progress_step(slide.motion, open, prefs, slide.follows_motion_switch, now)) {
    case animation::PopoverStep::Settled: frame.step = SlideStep::Settled; break;
    case animation::PopoverStep::AwaitTween: frame.step = SlideStep::StartTween; break;
    case animation::PopoverStep::Running: frame.step = SlideStep::Running; break;
    case animation::PopoverStep::Finished: frame.step = SlideStep::Finished; break;
  }
  // At rest the progress sits on its target, so a settled drawer is exactly in or out.
  if (frame.step == SlideStep::Settled) slide.motion.progress = open ? 1.0 : 0.0;
  const double progress = slide.motion.progress;
  const bool sliding = frame.step == SlideStep::StartTween || frame.step == SlideStep::Running;
  // `open` counts by itself, so a drawer just told to open is drawn even at progress 0, and
  // `sliding` keeps a closing one drawn until it rests.
  frame.visible = progress > 0.001 || open || sliding;
  frame.settled_open = frame.visible && progress >= 0.999;
  return frame;
}

// The duration does not depend on `from`: a drawer turned round at 0.6 takes as long as one that
// crosses the full width.
animation::Tween slide_tween(double from, bool open, double motion_scale, animation::Instant now) {
  animation::Tween tween;
  tween.start = now;
  tween.duration = animation::scaled_duration(animation::MotionKind::Quad180, motion_scale);
  tween.from = from;
  tween.to = open ? 1.0 : 0.0;
  tween.easing = animation::easing_of(animation::MotionKind::Quad180);
  return tween;
}

SlideFrame drive_slide(SlideState& slide, bool open) {
  const animation::MotionPrefs prefs = animation::motion_prefs();
  const animation::Instant at = animation::now();
  const SlideFrame frame = slide_step(slide, open, prefs, at);
  switch (frame.step) {
    case SlideStep::StartTween:
      slide.motion.tween = slide_tween(slide.motion.progress, open, prefs.scale, at);
      // A drawer turned round midway starts a second tween while the first one's request is still
      // held; the flag keeps requests and releases in pairs.
      if (!slide.frame_held) {
        animation::request_frame();
        slide.frame_held = true;
      }
      animation::read_frame();
      break;
    case SlideStep::Running: animation::read_frame(); break;
    // Settled releases as well, so a slide that comes to rest without a Finished step leaves no
    // request behind.
    case SlideStep::Settled:
    case SlideStep::Finished:
      if (slide.frame_held) {
        animation::release_frame();
        slide.frame_held = false;
      }
      break;
  }
  return frame;
}

theme::StyleRecord slide_panel_style(double progress, bool visible) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.right = 0;
  s.inset.top = 0;
  s.inset.bottom = 0;
  s.width = theme::Length::px(kDrawerWidth);
  s.z_index = kDrawerZ;
  if (visible) {
    // At progress 0.25 the panel sits 360 px to the right of its place, at 1 exactly in it.
    s.translate_x = (1.0 - progress) * kDrawerWidth;
  } else {
    s.display = theme::Display::None;
  }
  return s;
}

theme::StyleRecord drawer_column_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 14;
  s.column_gap = 14;
  s.padding = theme::Edges{16, 16, 16, 16};
  return s;
}

theme::StyleRecord drawer_scroll_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  s.background = theme::color(T::BgSurface);
  s.border_left = theme::BorderSide{1, theme::color(T::BorderDefault)};
  return s;
}

bool drawer_target_listed(const std::optional<HoldingTarget>& target,
                          const std::vector<data::repo::HoldingSnapshot>& snapshots) {
  if (!target) return false;
  return std::any_of(snapshots.begin(), snapshots.end(), [&](const data::repo::HoldingSnapshot& h) {
    return h.account_id.str() == target->first && h.security_id.str() == target->second;
  });
}

// Both signals change in one batch, so nothing reacts to a cleared target with the old selection
// still set.
void close_holdings_drawer(const state::OverlayState& overlays) {
  reactive::batch([&] {
    overlays.holdings_drawer_target.set(std::nullopt);
    overlays.drawer_selection.set(std::nullopt);
  });
}

void close_security_drawer(const state::OverlayState& overlays) {
  reactive::batch([&] {
    overlays.security_drawer_target.set(std::nullopt);
    overlays.drawer_selection.set(std::nullopt);
  });
}

components::EventFlow clear_selections_on_click(const state::OverlayState& overlays) {
  close_security_drawer(overlays);
  return components::EventFlow::Stop;
}

}  // namespace vek::app::window
