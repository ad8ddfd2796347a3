#pragma once
// One frame clock per UI thread: it ticks every 16 ms while at least one animation holds a
// frame request and its counter is read, and stops by itself otherwise.
// Animations run no timers of their own; reading the counter re-runs them on every tick.

#include <chrono>
#include <cstdint>
#include <memory>

#include "app/logic/kit/animation/scheduler.h"
#include "reactive/reactive.h"

namespace vek::app::animation {

inline constexpr std::chrono::milliseconds kFramePeriod{16};

struct FrameClock {
  reactive::Signal<uint64_t> frame;  // grows by one per tick
  uint64_t active = 0;               // frame requests held
  bool pending = false;              // a tick is scheduled
  std::shared_ptr<Scheduler> scheduler;
};

// A clock whose counter lives in the root scope of this thread's reactive graph.
std::shared_ptr<FrameClock> make_frame_clock(std::shared_ptr<Scheduler> scheduler);

// Counts one request and makes sure a tick is scheduled. Without an installed UI context
// nothing animates, and both calls do nothing.
void request_frame();
// Gives one request back; never below zero.
void release_frame();

// The timer body: with no request held the clock stops (pending cleared, no frame);
// otherwise the counter grows by one and the next tick is scheduled, unless no reader ran
// for it (they wait under held scopes, or none is left): the clock then stands with the
// requests still counted.
void frame_tick(const std::shared_ptr<FrameClock>& clock);

// The counter, read so the running effect re-runs on the next tick; 0 without a clock. A
// read while requests are held and the clock stands starts it again.
uint64_t read_frame();

}  // namespace vek::app::animation
