#pragma once
// The start-up tasks as the application runs them: the inputs of one run built from what
// start-up captured, and the run itself, which lets the background loop's first cycle
// begin once the first history fetches are queued, or when the run ends without that.

#include <functional>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/tasks/sequence.h"

namespace vek::app::startup {

// The inputs of one run; its ready notifier opens the context's start gate.
startup::StartupInputs startup_task_inputs(const services::StartupTaskContext& task);

// Runs `run` (the real sequence unless a test stands in) with the inputs of `task` on the
// calling thread. The start gate opens at the latest when `run` returns.
void run_startup_tasks(const services::StartupTaskContext& task,
                       const std::function<void(startup::StartupInputs)>& run =
                           static_cast<void (*)(startup::StartupInputs)>(startup::run));

}  // namespace vek::app::startup
