// The services the pages call, installed before any view exists: the tag edits, applying
// a saved holdings view by id, opening a chart workspace for one ticker, the snapshot
// worker (the history worker with its busy ticker, and the UI bridge that follows the
// background loop), and the demo load and statement import hooks.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/flows/demo/demo_launcher.h"
#include "app/logic/flows/import/import_launchers.h"
#include "app/logic/pages/holdings/saved_view_tracking.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/services/launchers/account_launchers.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/history_worker.h"
#include "app/logic/services/workers/outside_writes.h"
#include "app/logic/services/workers/window_threads.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/stored_lists.h"
#include "app/logic/startup/test_hooks.h"
#include "app/logic/startup/wiring.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/frame/page_requests.h"
#include "app/logic/window/state/app_state.h"
#include "data/yahoo/daily_bars.h"
#include "data/yahoo/search.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
// The state as a slot's callable may hold it: the shared handles hold the slot, so the
// callable keeps them only weakly and calls nothing once they are gone.
template <class... Args, class F>
state::Slot<void(Args...)> state_slot(const state::AppState& s, F body) {
  state::AppState view = s;
  view.shared.reset();
  return std::make_shared<const std::function<void(Args...)>>(
      [view = std::move(view), weak = std::weak_ptr<state::SharedHandles>(s.shared),
       body = std::move(body)](Args... args) {
        state::AppState now = view;
        now.shared = weak.lock();
        if (now.shared) body(now, std::forward<Args>(args)...);
      });
}

// A new tag member's history goes through the window's queue, asked off the main thread.
std::optional<services::HistoryRequestSender> member_history(const services::WindowWiring& w) {
  if (!w.history_context) return std::nullopt;
  return services::HistoryRequestSender([context = w.history_context](services::HistoryItems items,
                                                                      core::Instant from, core::Instant to,
                                                                      std::array<bool, 2>) {
    services::enqueue_history_fetch(*context, services::HistoryStartHint(), std::move(items), from, to);
  });
}

// Price history is fetched only with a market-data client; without one the window's
// requests wait in the queue unserved, as the charts show nothing new anyway.
void start_history_worker(StartupContext& ctx, services::WindowWiring& w) {
  if (!ctx.yahoo_client || !w.history_context) {
    log::warn(kLogTarget, "no market-data client; price history is not fetched this run");
    return;
  }
  services::HistoryWorkerContext hw;
  hw.queue = w.history_queue;
  hw.notify_background = [wake = w.links.wake] {
    if (wake) (void)wake();
  };
  hw.mailbox = w.mailbox;
  hw.repo = ctx.repository;
  hw.no_history = w.history_context->unavailable_markers;
  hw.clock = ctx.runtime_handle.shared_clock();
  w.history_worker = services::start_bridge_workers(ctx.runtime_handle, std::move(hw),
                                                    data::yahoo::daily_bar_source(ctx.yahoo_client));
}

// The bridge follows what the loop sends: the end of each quote refresh, whether a cycle
// runs, what it learnt of the network and its activity lines.
void start_ui_bridge(StartupContext& ctx, services::WindowWiring& w) {
  const background::BackgroundHandle& bg = *w.background;
  auto [flag_tx, flag_rx] = data::LatestValue<uint8_t>::make(services::kSyncFlagNone);
  w.sync_flag.emplace(std::move(flag_tx));
  w.bridge = std::make_shared<services::UiBridgeThread>(services::UiBridgeInputs{
      bg.last_quote_refresh, bg.sync_running, bg.network_state, std::move(flag_rx), bg.activity,
      bg.benchmark_ticker, bg.base_currency, snapshot_rebuild(ctx), w.mailbox, nullptr, nullptr});
  services::follow_outside_writes(
      ctx.runtime_handle,
      services::OutsideWritesInputs{ctx.repository, snapshot_rebuild(ctx), bg.benchmark_ticker,
                                    bg.base_currency, w.mailbox, w.state->agent,
                                    w.state->loaded.security_research, w.own_agent_writes});
}
}  // namespace

namespace steps_impl {

void install_window_services(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  const state::AppState& s = *w.state;

  const jobs::JobEnv env = job_env(ctx, p);
  ctx.keep_unsaved_notes.reset([env] {
    // From here a refused write's typed work has no form to go back to: it is kept.
    if (env.kept) env.kept->quit_begins();
    jobs::keep_failed_notes_at_quit(env);
  });
  // A failed or held-back tag write brings the stored tags back through a fresh snapshot.
  auto resync = [rebuild = snapshot_rebuild(ctx), mailbox = w.mailbox] {
    auto snapshot = rebuild(config::load_benchmark_symbol(), config::load_base_currency());
    if (snapshot) mailbox.post_snapshot(std::move(*snapshot));
  };
  services::install_tag_mutation_launcher(
      s, services::TagMutationInputs{ctx.runtime_handle, env, member_history(w),
                                     services::apply_tag_edit_to_window, std::move(resync)});

  state::NavigationSlots navigation;
  navigation.apply_saved_view =
      state_slot<const std::string&>(s, [](const state::AppState& now, const std::string& id) {
        holdings::apply_saved_view(now.prefs, now.holdings, id);
      });
  navigation.open_symbol_chart = state_slot<const std::string&>(
      s, [clock = ctx.runtime_handle.shared_clock()](const state::AppState& now, const std::string& symbol) {
        window::open_request_workspace(now, std::vector<std::string>{symbol}, *clock);
      });
  state::install(s.shared->callbacks, std::move(navigation));

  if (!w.background) return;
  start_history_worker(ctx, w);
  start_ui_bridge(ctx, w);
}

void demo_and_statement_import(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  demo_flow::DemoLoadEnv env;
  env.repo = ctx.repository;
  env.mailbox = w.mailbox;
  env.reconcile = [weak = std::weak_ptr<data::SqliteRepository>(ctx.repository)](
                      std::function<void(std::optional<std::string>)> done) {
    auto repo = weak.lock();
    return repo && startup::reconcile_open_vault(*repo, std::move(done));
  };
  env.rebuild = snapshot_rebuild(ctx);
  env.benchmark_symbol = [] { return config::load_benchmark_symbol(); };
  env.base_currency = [] { return config::load_base_currency(); };
  env.clock = ctx.runtime_handle.shared_clock();
  env.reload_lists = stored_lists_reload(ctx.repository, *w.state);
  state::install(w.state->shared->callbacks,
                 state::DemoSlots{demo_flow::demo_load_action(demo_flow::DemoLaunchInputs{
                     ctx.runtime_handle.valid() ? std::optional(ctx.runtime_handle) : std::nullopt,
                     w.write_gate, std::move(env)})});

  import_flow::ImportHooks hooks;
  hooks.runtime = ctx.runtime_handle;
  hooks.repo = ctx.repository;
  hooks.mailbox = w.mailbox;
  hooks.write_gate = w.write_gate;
  if (ctx.yahoo_client) hooks.market_data = data::yahoo::symbol_search_source(ctx.yahoo_client);
  hooks.rebuild_snapshot = snapshot_rebuild(ctx);
  hooks.clock = ctx.runtime_handle.valid() ? ctx.runtime_handle.shared_clock() : nullptr;
  hooks.chooser = p.file_chooser;
  // The pages' save dialogs (the transactions export) ask the same chooser.
  w.state->shared->file_chooser = p.file_chooser;
  import_flow::ImportHookSlots imports = import_flow::import_hook_slots(*w.state, std::move(hooks));
  state::CallbackSlots& callbacks = w.state->shared->callbacks;
  if (imports.statement_file)
    state::install(callbacks, std::move(*imports.statement_file));
  else
    state::declare_absent(callbacks, state::Provider::StatementFile, "no file chooser");
  state::install(callbacks, std::move(imports.review));
}

void check_callbacks(StartupContext& ctx, const Platform&) {
  state::CallbackSlots& callbacks = ctx.window->state->shared->callbacks;
  if (const std::string_view name = test_hooks::leave_out_callbacks(); !name.empty())
    if (!state::leave_out(callbacks, name))
      vek::log::warn(kLogTarget, "no callback to leave out: " + std::string(name));
  for (const state::MissingSlot& missing : state::missing_slots(callbacks)) {
    ctx.missing_callbacks.push_back(state::describe(missing));
    vek::log::error(kLogTarget, "start-up left a window callback uninstalled",
                    {{"callback", ctx.missing_callbacks.back()}});
  }
#ifndef NDEBUG
  if (!ctx.missing_callbacks.empty()) {
    std::string line = "start-up error: window callbacks not installed:";
    for (const std::string& name : ctx.missing_callbacks) line += " " + name;
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
#endif
}

}  // namespace steps_impl
}  // namespace vek::app::startup
