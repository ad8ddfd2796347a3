#pragma once
// A launcher made from a function: the shared, fixed form the window's slots hold.

#include <functional>
#include <memory>
#include <utility>

#include "app/logic/window/state/job_slots.h"

namespace vek::app::services {

template <class F>
state::Launcher<F> launcher(std::function<F> f) {
  return std::make_shared<const std::function<F>>(std::move(f));
}

}  // namespace vek::app::services
