// The agent server: its folder, the supervisor on the runtime and the stop hook.
#include "app/logic/agent_bridge/agent_bridge.h"
#include "app/logic/config/config.h"
#include "app/logic/main/startup.h"

namespace vek::app::main::steps_impl {

void start_agent_server(StartupContext& ctx, const Platform&) {
  if (!ctx.data_dir || !ctx.db_pool) return;
  std::shared_ptr<agent_bridge::AgentWiring> wiring = agent_bridge::start_agent(
      {*ctx.data_dir, ctx.runtime_handle, ctx.db_pool, config::benchmark_symbol(config::load_or_empty())});
  if (!wiring) return;
  // The window's settings effect publishes every later change of the switch.
  agent_bridge::publish_stored_settings(*wiring, ctx.db_pool);
  ctx.agent_stop.reset(wiring->stop_hook());
  ctx.agent = std::move(wiring);
}

}  // namespace vek::app::main::steps_impl
