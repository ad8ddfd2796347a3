// The full start's account and brokerage wiring: the stored brokerage registration for the
// window, the account and dated-position actions, and the brokerage's own actions and tasks.
#include <atomic>
#include <memory>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/services/jobs/account_jobs.h"
#include "app/logic/services/jobs/snapshot_jobs.h"
#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/services/launchers/account_launchers.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/price_refresh.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/wiring.h"
#include "app/logic/support/config/config.h"

namespace vek::app::startup::steps_impl {

void load_brokerage_registration(StartupContext& ctx, const Platform& p) {
  // The task takes its own copy of env, since it can outlive this call.
  const jobs::JobEnv env = job_env(ctx, p);
  ctx.runtime_handle.spawn([env] { jobs::load_snaptrade_user_id(env); });
}

void install_account_actions(StartupContext& ctx, const Platform& p) {
  // The window and its state must exist by now: both are dereferenced unchecked.
  services::WindowWiring& w = *ctx.window;
  const state::AppState& s = *w.state;
  jobs::AccountJobEnv env;
  env.job = job_env(ctx, p);
  env.runtime = ctx.runtime_handle;
  env.rebuild = snapshot_rebuild(ctx);
  // The loop's benchmark cell, which the window keeps current.
  env.benchmark_symbol = w.background ? w.background->benchmark_ticker : nullptr;
  // With no background loop, or a loop without a cell, a new cell is filled once from the stored
  // config, and nothing here updates it afterwards. The brokerage below gets the same cell, so
  // both read one symbol.
  if (!env.benchmark_symbol) {
    env.benchmark_symbol = std::make_shared<window::Locked<std::string>>();
    env.benchmark_symbol->value = config::benchmark_symbol(config::load_or_empty());
  }
  env.write_gate = w.write_gate;
  // Captures the mailbox as it is now. start_agent_server replaces the window's mailbox, so it has
  // to run before this for the callback to post where the agent's writers do.
  env.reload_connections = [repo = ctx.repository, mailbox = w.mailbox] {
    snaptrade_flow::post_connections_state(*repo, mailbox);
  };
  env.classifiers = jobs::yahoo_classifiers(p.net_environment ? p.net_environment()
                                                              : data::net::NetEnvironment::production());
  // Installed before the brokerage is looked at, so the account actions are there on the paths
  // below that end without one.
  services::install_account_launchers(s.shared->callbacks, env);

  if (!p.start_brokerage) {
    state::declare_absent(s.shared->callbacks, state::Provider::Brokerage, "no brokerage this run");
    return;
  }
  // An empty result is declared absent just like a missing starter, with its own reason, so each
  // path through here either installs the brokerage slots or says why there are none.
  std::optional<state::BrokerageSlots> brokerage = p.start_brokerage(
      services::BrokerageInputs{ctx.runtime_handle, ctx.repository, w.mailbox, s, w.daily_sync,
                                env.benchmark_symbol, w.write_gate, s.shared->brokerage_linking_configured,
                                w.sync_flag, snapshot_rebuild(ctx), p.net_environment, nullptr, nullptr});
  if (brokerage)
    state::install(s.shared->callbacks, std::move(*brokerage));
  else
    state::declare_absent(s.shared->callbacks, state::Provider::Brokerage, "no database or runtime");
}

}  // namespace vek::app::startup::steps_impl
