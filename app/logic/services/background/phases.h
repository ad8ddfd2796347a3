#pragma once
// The phases a cycle runs after the quote refresh, as the loop runs them when its inputs
// name no others.

#include <memory>

#include "app/logic/services/background/sync_loop.h"

namespace vek::app::background {

std::shared_ptr<CyclePhases> standard_phases();

}  // namespace vek::app::background
