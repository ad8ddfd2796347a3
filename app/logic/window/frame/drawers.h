#pragma once
// The two side drawers' frame without a display: whether the held position is still held,
// how a drawer slides in and out (its progress, the tween that moves it, when it counts as
// settled open), the slide panel's style, the drawer column's looks and the close actions.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/motion_prefs.h"
#include "app/logic/kit/animation/popover_motion.h"
#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/window/state/overlay_state.h"
#include "data/repo/holding_snapshots.h"

namespace vek::app::window {

inline constexpr double kDrawerWidth = 480;

// (account id, security id) of the holdings drawer.
using HoldingTarget = std::pair<std::string, std::string>;

// Whether a row holds the target's security in the target's account.
bool holding_is_held(const std::vector<state::HoldingRow>& rows, const std::optional<HoldingTarget>& target);
// Keeps `held` by that test, written only when it changes; it starts with the test's value.
void install_held_flag_effect(state::Signal<bool> held, state::Signal<std::optional<HoldingTarget>> target,
                              state::Signal<state::HoldingRows> rows);

// One drawer's slide. `follows_motion_switch` chooses the motion switch that governs it:
// set, the motion master switch; clear, the transitions switch.
struct SlideState {
  animation::PopoverMotion motion;
  bool follows_motion_switch = true;
  bool frame_held = false;  // a frame request is held for the running tween
};

enum class SlideStep : uint8_t {
  Settled,     // at rest
  StartTween,  // motion allowed and off target: start a tween from the progress shown
  Running,     // a tween runs: evaluate again on the next frame
  Finished,    // the tween ended in this run: give the frame hold back
};

struct SlideFrame {
  SlideStep step = SlideStep::Settled;
  bool visible = false;       // drawn: partly in, open, or still sliding
  bool settled_open = false;  // drawn and fully in
};

// One evaluation: with no tween the progress jumps to its target unless motion may run it
// there; a running tween gives the progress and is dropped once over. A tween heading the
// other way than the drawer now goes is dropped where it is, so the drawer turns at once.
SlideFrame slide_step(SlideState& slide, bool open, const animation::MotionPrefs& prefs,
                      animation::Instant now);
// The tween a StartTween asks for: from the progress shown to the target over 180 ms times
// the motion scale.
animation::Tween slide_tween(double from, bool open, double motion_scale, animation::Instant now);

// One evaluation as the panel's style binding runs it: on the installed motion preference
// and clock, starting the tween it asks for, following frames while one runs and giving
// the frame request back once it rests.
SlideFrame drive_slide(SlideState& slide, bool open);

// Absolute at the right edge, 480 wide, full height, z 60; pushed right by (1 − progress)
// × 480 while visible, not displayed otherwise.
theme::StyleRecord slide_panel_style(double progress, bool visible);

// The drawer's content column and the scroll area that holds it.
theme::StyleRecord drawer_column_style();
theme::StyleRecord drawer_scroll_style();

// Whether a stored snapshot holds the target's security in the target's account.
bool drawer_target_listed(const std::optional<HoldingTarget>& target,
                          const std::vector<data::repo::HoldingSnapshot>& snapshots);

// Closing a drawer clears its target and the selection the drawers share.
void close_holdings_drawer(const state::OverlayState& overlays);
void close_security_drawer(const state::OverlayState& overlays);
// The click-catching layer under the security drawer: closes it and takes the click.
components::EventFlow clear_selections_on_click(const state::OverlayState& overlays);

}  // namespace vek::app::window
