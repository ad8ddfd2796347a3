// The agent server: its folder, the supervisor on the runtime and the stop hook.
#include <atomic>
#include <memory>

#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/snapshot/build_report.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/startup/startup.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "data/folder_note.h"

namespace vek::app::startup::steps_impl {

void start_agent_server(StartupContext& ctx, const Platform& p) {
  if (!ctx.data_dir || !ctx.db_pool) return;
  const std::string benchmark = config::benchmark_symbol(config::load_or_empty());
  // The tag writer's snapshot inputs, captured once for the run.
  auto sparklines =
      ctx.sparkline_cache ? ctx.sparkline_cache : std::make_shared<data::history::SparklineCache>();
  std::shared_ptr<const state::TagWrites> tag_writes;
  if (ctx.window && ctx.window->state) tag_writes = ctx.window->state->shared->tag_writes;
  // Told through the window's report, as its own rebuilds are: figures older than the
  // agent's write are not shown without a word.
  agent_bridge::SnapshotRebuild rebuild = agent_bridge::reported_snapshot_rebuild(
      sparklines, benchmark, tag_writes,
      ctx.window ? ctx.window->build_report : std::make_shared<services::snapshot::BuildReport>());
  agent_bridge::AgentInputs in{data_root(ctx),        ctx.runtime_handle, ctx.db_pool,   benchmark,
                               window::refresh_notes, std::move(rebuild), ctx.repository};
  // The window's effects keep it in step with the connection state from here on.
  if (ctx.window && ctx.window->state)
    in.offline = std::make_shared<std::atomic<bool>>(
        ctx.window->state->status.network_state.get_untracked() == window::kNetworkOffline);
  in.research_net = p.net_environment ? p.net_environment() : data::net::NetEnvironment::production();
  in.market = ctx.yahoo_client;
  in.index = ctx.symbol_index;
  if (ctx.window) in.writes = ctx.window->writes;
  // The folder's note says whether a socket belongs there, for a bridge that finds none.
  if (ctx.folder_keeper) in.serving = [keeper = ctx.folder_keeper](bool on) { keeper->agent_serving(on); };
  std::shared_ptr<agent_bridge::AgentWiring> wiring = agent_bridge::start_agent(in);
  if (!wiring) return;
  // The window's settings effect publishes every later change of the switch.
  agent_bridge::publish_stored_settings(*wiring, ctx.db_pool);
  ctx.agent_stop.reset(wiring->stop_hook());
  // One mailbox for the window: the agent's writers post where the workers do.
  if (ctx.window) {
    ctx.window->mailbox = wiring->mailbox;
    ctx.window->window_waker = wiring->window_waker;
    if (ctx.window->state && ctx.window->state->shared) {
      ctx.window->state->shared->agent_presence = wiring->presence;
      ctx.window->state->shared->agent_activity = wiring->activity;
    }
  }
  ctx.agent = std::move(wiring);
}

}  // namespace vek::app::startup::steps_impl
