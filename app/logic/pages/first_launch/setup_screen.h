#pragma once
// The first-launch setup screen: four start-up steps with live markers over the whole
// window while the first start prepares itself, closed once start-up is ready and the
// window has revealed itself (at once on a failure, after 20 s at the latest), then faded
// out over 240 ms. On a later launch it stays hidden and schedules nothing.
//
// The check and the fade run on the UI context's scheduler and monotonic clock; they read
// the window's signals untracked, so a tick redraws only the spinners.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/frame/entrance.h"
#include "app/logic/window/state/startup_status.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::first_launch {

inline constexpr std::string_view kLogTarget = "vek::first_launch";

enum class StepState : uint8_t { Pending, Running, Done, Failed };

inline constexpr std::array<std::string_view, 4> kStepTexts = {
    "Private local database", "Portfolio workspace", "Symbol search index", "Views and charts"};
inline constexpr std::string_view kEyebrow = "FIRST LAUNCH";
inline constexpr std::string_view kTitle = "Setting up Vek";
inline constexpr std::string_view kBody =
    "Preparing a private workspace on this machine. Nothing is uploaded, and nothing here needs an account.";
inline constexpr std::string_view kNote =
    "This setup runs only the first time Vek opens. From now on, launches go straight to your portfolio.";

inline constexpr std::chrono::milliseconds kCheckPeriod{80};
inline constexpr std::chrono::milliseconds kFadePeriod{16};
inline constexpr std::chrono::milliseconds kFadeLength{240};
inline constexpr std::chrono::milliseconds kEarliestClose{1100};
inline constexpr std::chrono::seconds kLatestClose{20};

using Phase = state::StartupState::Phase;

StepState step_state(Phase phase, size_t index, bool revealed);
// The marker: a middle dot, a spinner frame (tick mod 10), a check mark or a ballot x.
std::string step_glyph(StepState state, uint64_t tick);

// What the screen reads and writes of the window, and its own signals.
struct SetupScreen {
  reactive::Signal<bool> is_first_launch;
  reactive::Signal<state::StartupState> progress;
  reactive::Signal<bool> entrance_revealed;
  reactive::Signal<bool> onboarding_deferred;
  reactive::Signal<bool> onboarding_open;
  // Own.
  reactive::Signal<double> opacity;
  reactive::Signal<uint64_t> tick;
  reactive::Signal<bool> dismissing;
};

// Makes the own signals in the current scope.
SetupScreen make_setup_screen(reactive::Signal<bool> is_first_launch,
                              reactive::Signal<state::StartupState> progress,
                              reactive::Signal<bool> entrance_revealed,
                              reactive::Signal<bool> onboarding_deferred,
                              reactive::Signal<bool> onboarding_open);

struct Timers {
  std::shared_ptr<animation::Scheduler> scheduler;
  std::shared_ptr<const data::Clock> clock;
};

// On a first launch: logs, takes the launch instant and schedules the first check 80 ms
// later. Otherwise nothing.
void start(const SetupScreen& screen, const Timers& timers);

// One check: advances the spinner, then closes or schedules the next check. Closing logs,
// sets dismissing, hands a deferred overlay over (it opens under the fading screen) and
// schedules the fade.
void dismissal_check(const SetupScreen& screen, const Timers& timers, data::Clock::TimePoint launched);
// One fade step: opacity (1 - t)^2 with t the fade's share of 240 ms; at the end opacity 0
// and the screen is gone.
void fade_step(const SetupScreen& screen, const Timers& timers, data::Clock::TimePoint fade_start);

// Whether a check at `elapsed` closes the screen.
bool should_close(Phase phase, bool revealed, std::chrono::nanoseconds elapsed);

// The entrance reveal: once, the first time start-up has its data (or is ready), the sidebar
// (region 0) shows at once and region i lead + i × step later (first launch: 100 ms and
// 50 ms, otherwise 500 ms and 200 ms)
// and the flag is set 100 ms after the last one (850 ms, 3.2 s). `regions` counts the
// regions shown: it drops to none when the reveal is armed and goes straight to all when
// start-up fails, or when motion is off or there is no scheduler (nothing is held back then).
// The flag is never set when start-up fails.
void install_entrance_reveal(reactive::Signal<state::StartupState> progress, reactive::Signal<bool> revealed,
                             reactive::Signal<uint8_t> regions, bool first_launch,
                             std::shared_ptr<animation::Scheduler> scheduler);

// Styles; every colour's alpha is multiplied by the opacity (the layer's background only
// while dismissing).
app::theme::StyleRecord setup_overlay_style(bool visible, bool dismissing, double opacity);
app::theme::StyleRecord setup_card_style(double opacity);
app::theme::StyleRecord setup_eyebrow_style(double opacity);
app::theme::StyleRecord setup_title_style(double opacity);
app::theme::StyleRecord setup_body_style(double opacity);
app::theme::StyleRecord setup_note_style(double opacity);
app::theme::StyleRecord step_marker_style(double opacity, StepState state);
app::theme::StyleRecord step_text_style(double opacity, StepState state);
// The step list and one row of it.
app::theme::StyleRecord step_list_style();
app::theme::StyleRecord step_row_style();

}  // namespace vek::app::first_launch
