#pragma once
// The risk settings of the performance figures, from the configuration's "performance"
// table: the risk-free rate, the value-at-risk confidence and the Sortino target. Read
// afresh on every computation; a malformed table never stops the page.

#include "app/logic/window/performance/series.h"
#include "core/config/config.h"
#include "core/config/sections.h"

namespace vek::app::performance {

// The stored record; all three defaults (0.0, 0.95, none) when the table is missing or any
// of it is malformed. The table may also be written as an array of up to three numbers in
// that order.
core::config::PerformanceConfig performance_config(const core::config::LayeredConfig& config);

// The confidence held within 0.5..0.999, the Sortino target defaulted to the risk-free rate.
RiskSettings risk_settings(const core::config::PerformanceConfig& config);
RiskSettings risk_settings(const core::config::LayeredConfig& config);

}  // namespace vek::app::performance
