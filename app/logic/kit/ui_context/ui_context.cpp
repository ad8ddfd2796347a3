#include "app/logic/kit/ui_context/ui_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "app/logic/support/panic_hook.h"
#include "data/clock.h"

namespace vek::app::ui_context {

namespace {
struct Installed {
  UiContext context;
  std::shared_ptr<animation::FrameClock> frames;
  // Made on the first watched read: bumped when the local date turns.
  std::optional<reactive::Signal<uint64_t>> day_turns;
};

// Only the main thread ever fills its slot.
thread_local std::optional<Installed> installed;

std::chrono::system_clock::time_point wall_now(const Installed& in) {
  return data::wall_of(in.context.clock);
}

// Waits for the next turn of the day while this install lives. A wait that ends well before
// it was due on the same day (a test's scheduler firing at will) ends the chain, so draining
// the scheduler ends.
void schedule_day_turn(Installed& in) {
  const auto wall = wall_now(in);
  const core::Date day = data::local_calendar_date(wall);
  const std::chrono::milliseconds wait = until_local_day_turns(wall);
  const auto due = wall + wait;
  std::weak_ptr<animation::FrameClock> install = in.frames;
  in.context.scheduler->schedule_once(wait, [install, due, day] {
    auto& now = installed;
    if (!now || install.expired() || now->frames != install.lock() || !now->day_turns) return;
    const auto later = wall_now(*now);
    if (data::local_calendar_date(later) != day) {
      now->day_turns->set(now->day_turns->get_untracked() + 1);
    } else if (later < due - std::chrono::seconds(2)) {
      return;
    }
    schedule_day_turn(*now);
  });
}
}  // namespace

void install(UiContext context) {
  if (!panic_hook::on_main_thread()) {
    std::fputs("vek: the UI context was installed from a thread other than the main thread\n", stderr);
    std::abort();
  }
  uninstall();
  auto frames = animation::make_frame_clock(context.scheduler);
  installed = Installed{std::move(context), std::move(frames), std::nullopt};
}

void uninstall() {
  auto& slot = installed;
  if (!slot) return;
  const reactive::Signal<uint64_t> frame = slot->frames->frame;
  const auto day_turns = slot->day_turns;
  slot.reset();
  frame.dispose();
  if (day_turns) day_turns->dispose();
}

const UiContext* current() {
  const auto& slot = installed;
  return slot ? &slot->context : nullptr;
}

std::shared_ptr<animation::FrameClock> frame_clock() {
  const auto& slot = installed;
  return slot ? slot->frames : nullptr;
}

core::Date today() {
  const UiContext* ctx = current();
  return data::local_calendar_date(data::wall_of(ctx ? ctx->clock.get() : nullptr));
}

core::Date watched_today() {
  auto& in = installed;
  if (in && in->context.scheduler) {
    if (!in->day_turns) {
      in->day_turns = reactive::Scope::root().run([] { return reactive::create_signal<uint64_t>(0); });
      schedule_day_turn(*in);
    }
    in->day_turns->track();
  }
  return today();
}

std::chrono::milliseconds until_local_day_turns(std::chrono::system_clock::time_point wall) {
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm next{};
  localtime_r(&t, &next);
  next.tm_mday += 1;
  next.tm_hour = 0;
  next.tm_min = 0;
  next.tm_sec = 0;
  next.tm_isdst = -1;
  const auto midnight = std::chrono::system_clock::from_time_t(std::mktime(&next));
  // A second past it, so the wait never ends just short of the new day.
  const auto wait =
      std::chrono::duration_cast<std::chrono::milliseconds>(midnight - wall) + std::chrono::seconds(1);
  return std::max(wait, std::chrono::milliseconds(1000));
}

}  // namespace vek::app::ui_context
