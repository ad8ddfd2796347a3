#pragma once
// The settings that drive the background sync, read once at start-up.

#include <cstdint>
#include <string>

#include "core/config/config.h"
#include "core/config/sections.h"

namespace vek::app::startup {

struct NetworkSettings {
  uint64_t sync_interval_secs = 300;
  bool round_the_clock = false;  // `network.market_hours` is "24/7"
  std::string benchmark = "SPY";
  bool readiness_signal = false;  // the background waits for the start-up task
  friend bool operator==(const NetworkSettings&, const NetworkSettings&) = default;
};

NetworkSettings read_network_settings(const core::config::LayeredConfig& layers,
                                      const core::config::StartupConfig& startup);

}  // namespace vek::app::startup
