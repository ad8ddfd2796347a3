#include "app/logic/kit/animation/frame_clock.h"

#include <utility>

#include "app/logic/kit/ui_context/ui_context.h"

namespace vek::app::animation {

namespace {
// Reads of the counter on this thread: a tick that re-ran no reader moved nothing.
thread_local uint64_t frame_reads = 0;

void schedule_tick(const std::shared_ptr<FrameClock>& clock) {
  if (!clock->scheduler) return;
  // A clock dropped with its context before the timer fires is left alone.
  std::weak_ptr<FrameClock> weak = clock;
  clock->scheduler->schedule_once(kFramePeriod, [weak] {
    if (auto c = weak.lock()) frame_tick(c);
  });
}
}  // namespace

std::shared_ptr<FrameClock> make_frame_clock(std::shared_ptr<Scheduler> scheduler) {
  auto clock = std::make_shared<FrameClock>();
  clock->frame = reactive::Scope::root().run([] { return reactive::create_signal<uint64_t>(0); });
  clock->scheduler = std::move(scheduler);
  return clock;
}

void request_frame() {
  const auto clock = ui_context::frame_clock();
  if (!clock) return;
  ++clock->active;
  if (clock->pending) return;
  clock->pending = true;
  schedule_tick(clock);
}

void release_frame() {
  const auto clock = ui_context::frame_clock();
  if (clock && clock->active > 0) --clock->active;
}

void frame_tick(const std::shared_ptr<FrameClock>& clock) {
  // The check comes first: the tick after the last release stops the clock without a frame.
  if (clock->active == 0) {
    clock->pending = false;
    return;
  }
  const uint64_t reads_before = frame_reads;
  clock->frame.try_update([](uint64_t& f) { ++f; });
  // The animations of a hidden page wait for it to show: nothing moves until one reads again.
  if (frame_reads == reads_before) {
    clock->pending = false;
    return;
  }
  schedule_tick(clock);
}

uint64_t read_frame() {
  const auto clock = ui_context::frame_clock();
  if (!clock || !clock->frame.is_alive()) return 0;
  ++frame_reads;
  if (clock->active > 0 && !clock->pending) {
    clock->pending = true;
    schedule_tick(clock);
  }
  return clock->frame.get();
}

}  // namespace vek::app::animation
