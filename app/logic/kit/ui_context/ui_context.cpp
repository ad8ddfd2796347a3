#include "app/logic/kit/ui_context/ui_context.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/logic/support/panic_hook.h"

namespace vek::app::ui_context {

namespace {
namespace ui_context_detail {

struct Installed {
  UiContext context;
  std::shared_ptr<animation::FrameClock> frames;
};

// Only the main thread ever fills its slot.
thread_local std::optional<Installed> slot;

}  // namespace ui_context_detail
}  // namespace

void install(UiContext context) {
  if (!panic_hook::on_main_thread()) {
    std::fputs("vek: the UI context was installed from a thread other than the main thread\n", stderr);
    std::abort();
  }
  uninstall();
  auto frames = animation::make_frame_clock(context.scheduler);
  ui_context_detail::slot = ui_context_detail::Installed{std::move(context), std::move(frames)};
}

void uninstall() {
  auto& slot = ui_context_detail::slot;
  if (!slot) return;
  const reactive::Signal<uint64_t> frame = slot->frames->frame;
  slot.reset();
  frame.dispose();
}

const UiContext* current() {
  const auto& slot = ui_context_detail::slot;
  return slot ? &slot->context : nullptr;
}

std::shared_ptr<animation::FrameClock> frame_clock() {
  const auto& slot = ui_context_detail::slot;
  return slot ? slot->frames : nullptr;
}

core::Date today() {
  const UiContext* ctx = current();
  return data::local_calendar_date(ctx && ctx->clock ? ctx->clock->wall() : std::chrono::system_clock::now());
}

}  // namespace vek::app::ui_context
