#pragma once
// What the window's views share on the UI thread: the motion preference, the hide-amounts
// flag, the frame clock with the toolkit's timer, and the monotonic clock animations read.
// Start-up installs one context on the main thread once the window state exists. Other
// threads, and the UI thread before that, find no context: amounts then show, animations
// take the default preference, and no frame ticks.

#include <chrono>
#include <memory>
#include <optional>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion_prefs.h"
#include "app/logic/kit/animation/scheduler.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::ui_context {

struct UiContext {
  std::optional<reactive::Signal<animation::MotionPrefs>> motion;  // none: the defaults
  std::optional<reactive::Signal<bool>> hide_amounts;              // none: amounts show
  std::shared_ptr<animation::Scheduler> scheduler;                 // none: frames never tick
  std::shared_ptr<const data::Clock> clock;                        // none: the steady clock
};

// Installs the context for the calling thread, replacing an earlier one, and makes the
// thread's frame clock. Installing from any thread but the main one is a programming fault
// and stops the program.
void install(UiContext context);
// Drops the context and its frame clock; ticks still scheduled then do nothing.
void uninstall();

// This thread's context; null when none is installed.
const UiContext* current();
// This thread's frame clock; null when no context is installed.
std::shared_ptr<animation::FrameClock> frame_clock();
// The local calendar date on the context's clock (the system's without one).
core::Date today();
// The same, read so that a reactive computation calling it runs again when the day turns
// (a time of day shown as "today" becomes a date after midnight). The turn is scheduled on
// the context's scheduler; without one this is `today()`.
core::Date watched_today();
// How long from `wall` until the local date next changes.
std::chrono::milliseconds until_local_day_turns(std::chrono::system_clock::time_point wall);

}  // namespace vek::app::ui_context
