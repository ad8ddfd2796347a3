/*
 * Posts a running activity entry, tries to take the write gate, and then either reports the busy
 * error against that entry or hands the load to the runtime.
 */
#include "app/logic/flows/demo/demo_launcher.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "log/log.h"

namespace vek::app::demo_flow {

void start_demo_load(const DemoLaunchInputs& in) {
  if (!in.runtime || !in.runtime->valid()) {
    log::error("vek", "no async-runtime handle for the demo seed; the demo portfolio cannot load");
    return;
  }
  activity::ActivityEntry entry = activity::activity_entry(
      activity::ActivityKind::Ui, std::string(demo_flow::kLoadingText), *in.env.clock);
  // Copied out first, because the entry itself is moved into the mailbox next.
  const uint64_t sequence = entry.sequence;
  window::post(in.env.mailbox, std::move(entry));
  if (!in.write_gate->try_take()) {
    demo_flow::report_demo_result(in.env.mailbox, sequence,
                                  Err(state::FlowError{std::string(demo_flow::kBusyText)}));
    return;
  }
  // The gate was taken by try_take above, so the guard travels with the task and moves on into
  // load_demo; mutable lets the lambda move its own capture.
  in.runtime->spawn([gate = services::WriteGateGuard(in.write_gate, true), env = in.env, sequence]() mutable {
    demo_flow::load_demo(std::move(gate), env, sequence);
  });
}

state::Slot<void()> demo_load_action(DemoLaunchInputs in) {
  return std::make_shared<const std::function<void()>>([in = std::move(in)] { start_demo_load(in); });
}

}  // namespace vek::app::demo_flow
