#pragma once
// The window's demo action: starts the demo portfolio load on the runtime, once the write
// gate is taken, and says so in the activity log first.

#include <optional>

#include "app/logic/flows/demo/demo_flow.h"
#include "app/logic/services/workers/write_gate.h"
#include "app/logic/window/state/signals.h"
#include "data/runtime.h"

namespace vek::app::demo_flow {

struct DemoLaunchInputs {
  std::optional<data::RuntimeHandle> runtime;  // none: the action only logs an error
  services::WriteGateHandle write_gate;
  demo_flow::DemoLoadEnv env;
};

// Called on the main thread; returns at once. Adds the running entry "Loading the demo
// portfolio…", then takes the gate with one compare-and-swap: taken already, the entry
// fails with "a sync or import is still running; try again in a moment" and nothing starts.
void start_demo_load(const DemoLaunchInputs& in);

// The action as the window's demo slot holds it.
state::Slot<void()> demo_load_action(DemoLaunchInputs in);

}  // namespace vek::app::demo_flow
