#pragma once
// The window side of the configuration: the layers as start-up and the views load them,
// and the few settings read straight from them.

#include <cstdint>
#include <string>

#include "core/config/config.h"

namespace vek::app::config {

// The merged layers of the configuration folder; on any error a warning "failed to load
// layered config: {}" and empty layers. Never fails.
core::config::LayeredConfig load_or_empty();

// `charts.benchmark_symbol` trimmed and upper-cased; "SPY" when missing, not text or empty.
std::string benchmark_symbol(const core::config::LayeredConfig& layers);

}  // namespace vek::app::config
