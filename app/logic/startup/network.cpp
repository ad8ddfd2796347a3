/*
 * Gathers the sync settings into one plain struct, three from the layered configuration and the
 * readiness flag from the start-up one. The result is a snapshot: later changes need another call.
 */
#include "app/logic/startup/network.h"

#include "app/logic/support/config/config.h"
#include "app/logic/window/effects/config_followers.h"

namespace vek::app::startup {

NetworkSettings read_network_settings(const core::config::LayeredConfig& layers,
                                      const core::config::StartupConfig& startup) {
  NetworkSettings s;
  s.sync_interval_secs = window::sync_interval_from_config(layers);
  s.round_the_clock = window::round_the_clock_from_config(layers);
  s.benchmark = config::benchmark_symbol(layers);
  s.readiness_signal = startup.defer_sync_until_ready;
  return s;
}

}  // namespace vek::app::startup
