#include "app/logic/main/startup/network.h"

#include "app/logic/config/config.h"
#include "core/config/readers.h"
#include "core/unicode.h"

namespace vek::app::main {

NetworkSettings read_network_settings(const core::config::LayeredConfig& layers,
                                      const core::config::StartupConfig& startup) {
  NetworkSettings s;
  uint64_t interval = core::config::get_u64(layers, "network.sync_interval_secs").value_or(0);
  s.sync_interval_secs = interval == 0 ? 300 : interval;
  std::string hours = core::config::get_string(layers, "network.market_hours").value_or("09:30-16:00 ET");
  s.round_the_clock = core::unicode::trim(hours) == "24/7";
  s.benchmark = config::benchmark_symbol(layers);
  s.readiness_signal = startup.defer_sync_until_ready;
  return s;
}

}  // namespace vek::app::main
