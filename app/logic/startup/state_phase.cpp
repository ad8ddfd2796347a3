// Window preparation: the background services and the window state, the runtime handle
// and keymap, the start-up reads of earlier runs, and the self-update's pieces.
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/logic/flows/brokerage/brokerage_launchers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/toast/notifications.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/about.h"
#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/background/market_data.h"
#include "app/logic/services/launchers/job_launchers.h"
#include "app/logic/services/launchers/loader_launchers.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/price_refresh.h"
#include "app/logic/startup/page_actions.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/startup_state.h"
#include "app/logic/startup/wiring.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/sections.h"
#include "data/at_rest.h"
#include "data/dirs.h"
#include "data/repo/repository.h"
#include "data/search/index.h"
#include "data/update/self_update.h"
#include "data/yahoo/search.h"
#include "data/yahoo_overview/fetch.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
// Makes the wiring on first use, so whichever step comes first creates it and the later ones share
// it. The steps that read ctx.window directly rely on an earlier step having called this.
services::WindowWiring& wiring(StartupContext& ctx) {
  if (!ctx.window) ctx.window = std::make_shared<services::WindowWiring>();
  return *ctx.window;
}

// The platform's hook, when set, takes the place of the production environment. It is asked again
// at each call, so every client is built from its own value.
data::net::NetEnvironment net_environment(const Platform& p) {
  return p.net_environment ? p.net_environment() : data::net::NetEnvironment::production();
}

// The window's read loaders and storage actions over the clients start-up built.
services::LoaderLauncherInputs loader_inputs(const StartupContext& ctx, const Platform& p,
                                             const jobs::JobEnv& env) {
  // Takes the repository, clients and index from the context as they are. Without a Yahoo client
  // the market source is null, and a failed overview client is only logged, so the window still
  // opens with the other loaders in place.
  services::LoaderLauncherInputs in;
  in.runtime = ctx.runtime_handle;
  in.env = env;
  in.loaders.repo = ctx.repository;
  in.loaders.mailbox = env.mailbox;
  in.loaders.market = ctx.yahoo_client ? background::yahoo_market_data(ctx.yahoo_client) : nullptr;
  if (auto overview = data::yahoo_overview::YahooOverviewClient::create(net_environment(p)))
    in.loaders.overview = std::move(*overview);
  else
    vek::log::warn(kLogTarget, "failed to build overview client: " + overview.error().fmt());
  in.loaders.fundamentals = ctx.fundamentals;
  in.loaders.clock = ctx.runtime_handle.shared_clock();
  in.loaders.stopping = ctx.runtime_handle.stopping();
  in.index = ctx.symbol_index;
  in.delete_user = snaptrade_flow::brokerage_user_delete(ctx.repository, p.net_environment);
  // The configuration is loaded at each call, so a changed notification setting counts from the
  // next export without installing the launchers again.
  in.export_notifications = [] { return toast::notification_enabled(config::load_or_empty(), "export"); };
  return in;
}
}  // namespace

namespace steps_impl {

// The order matters here. The inputs must be complete before background::start, which takes them
// by move; the links are then built from the handle it returns; and the window state comes last,
// because its background sender is a copy of the wake link.
void start_background_and_state(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = wiring(ctx);
  background::BackgroundInputs in;
  in.repo = ctx.repository;
  in.market = ctx.yahoo_client ? background::yahoo_market_data(ctx.yahoo_client) : nullptr;
  // The loop reads the same two cells the network settings follow.
  w.sync_cells = std::make_shared<window::SyncLoopCells>();
  // These two pointers address single fields but share ownership of the whole SyncLoopCells, so
  // the struct lives as long as the wiring or either pointer holds it. The values are stored
  // before the loop is started, which keeps it from beginning on the cells' defaults.
  in.sync_interval_secs = std::shared_ptr<std::atomic<uint64_t>>(w.sync_cells, &w.sync_cells->interval_secs);
  in.always_open = std::shared_ptr<std::atomic<bool>>(w.sync_cells, &w.sync_cells->round_the_clock);
  in.sync_interval_secs->store(ctx.network.sync_interval_secs);
  in.always_open->store(ctx.network.round_the_clock);
  in.benchmark_ticker->value = ctx.network.benchmark;
  in.base_currency->value = config::base_currency(config::load_or_empty());
  // One queue serves both the loop's chart republishing and the start-up tasks, which receive it
  // later through the wiring.
  w.history_queue = std::make_shared<services::HistoryQueue>(services::kHistoryQueueCapacity);
  in.chart_republish = w.history_queue;
  // Without the readiness signal the gate stays null, and the code that signals it later tests for
  // that.
  if (ctx.network.readiness_signal) w.start_gate = std::make_shared<background::StartGate>();
  in.start_gate = w.start_gate;
  in.fundamentals = ctx.fundamentals;
  in.run = p.run_background;
  in.net = net_environment(p);
  w.background = background::start(ctx.runtime_handle, std::move(in));

  const background::BackgroundHandle& bg = *w.background;
  // Each link holds its own copy of a sender and answers whether the request was taken, so the
  // links can be copied into callbacks that outlive this step.
  w.links.request_refresh = [tx = bg.price_refresh] { return bool(tx.try_send(Unit{})); };
  w.links.wake = [tx = bg.wake] { return bool(tx.try_send(Unit{})); };
  w.links.request_fx = [tx = bg.fx_requests](core::Currency c) { return bool(tx.try_send(c)); };
  w.links.base_currency = bg.base_currency;
  w.links.control = bg.control;

  state::StartupData data;
  // Empty until the first snapshot: the window shows the portfolio loading, never a zero.
  data.total_value_text.clear();
  data.change_text.clear();
  data.background = state::BackgroundSender{w.links.wake};
  data.brokerage_linking_configured = ctx.brokerage_credentials;
  w.in_scope([&] { w.state = state::AppState::create(std::move(data)); });
  palette::install_page_actions(*w.state);
  settings::install_update_check(*w.state);
  w.state->shared->benchmark_cell = bg.benchmark_ticker;
  w.state->shared->market_net = std::make_shared<const data::net::NetEnvironment>(net_environment(p));
}

void build_empty_state(StartupContext& ctx, const Platform&) {
  services::WindowWiring& w = wiring(ctx);
  w.in_scope([&] { w.state = state::AppState::create_empty(); });
  palette::install_page_actions(*w.state);
  settings::install_update_check(*w.state);
  // Nothing can take a statement without the database: each door to the import (the menu,
  // its key, the palette, the welcome page) says so, as the account form does.
  state::StatementFileSlots statements;
  statements.import_statement = std::make_shared<const std::function<void()>>([] {
    toast::push(toast::ToastKind::Warning, "Statements cannot be imported", accounts::kNoStorageMessage);
  });
  state::install(w.state->shared->callbacks, std::move(statements));
}

// Runs after one of the two steps that build the window state, since it fills slots in that
// state's shared handles.
void runtime_and_keymap(StartupContext& ctx, const Platform&) {
  services::WindowWiring& w = wiring(ctx);
  const state::AppState& s = *w.state;
  s.shared->runtime = std::make_shared<data::RuntimeHandle>(ctx.runtime_handle);
  s.keys.keymap.set(std::make_shared<const core::keymap::Keymap>(keymap::load_configured()));
  // The symbol searches of the palette and the pickers.
  if (ctx.symbol_index) {
    // The three closures each capture the index pointer by value, so they do not depend on the
    // context still being there. With no index these slots keep what they had.
    s.shared->local_symbol_search = [index = ctx.symbol_index](std::string_view query, size_t limit) {
      return index->search(query, limit);
    };
    s.shared->search_document_count = [index = ctx.symbol_index] { return index->document_count(); };
    s.shared->watch_search_commits = [index = ctx.symbol_index](std::function<void()> told) {
      return index->watch_commits(std::move(told));
    };
  }
  if (ctx.yahoo_client) s.shared->remote_symbol_search = data::yahoo::symbol_search_source(ctx.yahoo_client);
  // The refresh callbacks below send through the loop's links, so without a loop the provider is
  // declared absent with a reason and none of them is installed.
  if (!w.background) {
    state::declare_absent(s.shared->callbacks, state::Provider::PriceSync, "no background sync");
    return;
  }
  // The window's price refresh goes through the loop's queues.
  // The slot lives in the shared handles, so the callback holds the state without them.
  state::AppState view = s;
  // With the handles left in, they would own the callback and the callback would own them, and
  // neither would be released. The price refresh therefore receives a state whose shared pointer
  // is null and must not follow it.
  view.shared.reset();
  state::PriceSyncSlots sync;
  sync.refresh_prices = std::make_shared<const std::function<void()>>(
      [view = std::move(view), links = w.links] { services::refresh_prices_now(view, links); });
  sync.fx_refresh = std::make_shared<const std::function<void(core::Currency)>>(
      [links = w.links](core::Currency base) { services::refresh_fx_now(links, base); });
  sync.background_control = std::make_shared<const std::function<void(uint8_t)>>(
      [links = w.links](uint8_t value) { services::send_background_control(links, value); });
  state::install(s.shared->callbacks, std::move(sync));
}

// Expects the wiring, the window state and the repository to exist already. The stored rows are
// loaded once into st, which then feeds the encryption status, the saved preference and the
// onboarding signals, so all of them describe the same read.
void read_startup_state(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  const state::AppState& s = *w.state;
  const data::SqliteRepository& repo = *ctx.repository;
  const jobs::StartupState st = jobs::load_startup_state(ctx.runtime_handle, repo);

  // False both when no at-rest setup exists and when its blob is missing; the key check then goes
  // on to the passphrase or the key store.
  const bool blob_present = ctx.at_rest && data::at_rest::path_exists(ctx.at_rest->blob_path);
  const auto& source = key_source(ctx, p);
  state::EncryptionStatus status = decide_encryption_status(
      data::at_rest::env_encryption_override(p.env), st.encryption_on(), ctx.startup.encryption,
      [&] { return encryption_key_check(blob_present, source); });
  // The place is filled in whatever the status came out as, so a status of Off carries one too.
  const KeyLocation key = key_location(source, data::paths::platform_data_dir(p.env));
  status.key_place = key.place;
  status.key_folder = key.folder.string();
  s.status.encryption_status.set(std::move(status));
  // The stored preference is kept beside the effective status because the two can differ. With
  // ForceOff and a stored preference of true, the status is OffByOverride while this signal is
  // true.
  s.status.encryption_saved.set(st.encryption_on());

  const jobs::AgentSwitches switches = jobs::resolve_agent_switches(
      ctx.runtime_handle, repo, jobs::load_agent_settings(ctx.runtime_handle, repo));
  apply_agent_settings(s, switches, jobs::read_skills_export_state(ctx.runtime_handle, repo));
  w.agent_caps_armed = switches.defaults_pending;

  // A configuration without a readable onboarding section falls back to the defaults of
  // OnboardingConfig.
  const bool auto_show =
      core::config::get_onboarding(ctx.config).value_or(core::config::OnboardingConfig{}).auto_show_first_run;
  apply_startup_state(s, st, auto_show);
}

// The release check and the in-app install are set up independently: a release client that cannot
// be built is logged and the staging work still goes on. The install needs a data folder and a
// database, and whichever is missing is declared as the reason the provider is absent.
void release_client_and_staging(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = wiring(ctx);
  auto client = data::net::make_release_client(net_environment(p));
  if (client) {
    w.release_client = std::make_shared<data::net::ReleaseClient>(std::move(*client));
    w.update_check = std::make_shared<window::SinglePermit>();
    // The check receives the agent's own offline flag rather than its present value, so a later
    // change is visible to it. Without an agent the pointer is null.
    if (p.start_release_check)
      w.release_check = p.start_release_check(services::ReleaseCheckInputs{
          ctx.runtime_handle, w.release_client, w.update_check, w.mailbox, ctx.repository,
          ctx.agent ? std::shared_ptr<const std::atomic<bool>>(ctx.agent->offline) : nullptr});
  } else {
    vek::log::error(kLogTarget, "failed to build release client: " + client.error().fmt());
  }
  if (!ctx.data_dir) {
    vek::log::debug(kLogTarget, "no data dir resolved; in-app update start effect not wired");
    state::declare_absent(w.state->shared->callbacks, state::Provider::SelfUpdate, "no data folder");
    return;
  }
  // Unpacked by another program, which reaches no folder through this run's descriptors.
  const auto staging = update_staging_dir(*ctx.data_dir);
  // Leftovers are cleared before the update callback is installed below, so this clearing cannot
  // meet an unpacking begun through that callback.
  clean_update_staging(staging);
  {
    std::error_code ec;
    // On Linux this link names the running executable. If it cannot be read, or yields no install
    // folder, the second staging place is left alone.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (const auto install = ec ? std::nullopt : data::self_update::install_folder_of(exe))
      clean_update_staging(data::self_update::staging_beside(*install));
  }
  // Tested only after the clearing, so a start without a database still removes old staging files.
  if (!ctx.repository) {
    vek::log::debug(kLogTarget, "no repo available; in-app update start effect not wired");
    state::declare_absent(w.state->shared->callbacks, state::Provider::SelfUpdate, "no database");
    return;
  }
  state::install(w.state->shared->callbacks,
                 state::SelfUpdateSlots{std::make_shared<const std::function<void()>>(update_start_callback(
                     services::UpdateInstallInputs{ctx.runtime_handle, staging, w.mailbox, ctx.repository,
                                                   std::string(services::kAppVersion), nullptr},
                     p.start_update_install, p.update_started ? p.update_started : update_started_flag()))});
}

// Fills one task context completely before anything copies it, since the reload action and the
// first run each keep their own copy. The launchers are installed before the tasks run, so they
// are in place even when start-up waits for the tasks to finish.
void start_startup_tasks(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  services::StartupTaskContext task;
  task.benchmark = config::benchmark_symbol(config::load_or_empty());
  task.start = ctx.start;
  task.runtime = ctx.runtime_handle;
  task.db_pool = ctx.db_pool;
  task.repo = ctx.repository;
  task.mailbox = w.mailbox;
  task.history_queue = w.history_queue;
  task.history_generation = w.history_generation;
  task.symbol_index = ctx.symbol_index;
  task.index_seed_pending = ctx.index_seed_pending;
  task.start_gate = w.start_gate;
  task.sparkline_cache = ctx.sparkline_cache;
  if (w.state) task.tag_writes = w.state->shared->tag_writes;
  task.net = net_environment(p);
  task.after_first_snapshot = seal_ahead_starter(ctx, p);
  task.build_report = w.build_report;
  task.kept_writes = kept_writes(ctx, p);

  // The reload action runs the same tasks again from its own start instant.
  std::function<void(std::chrono::steady_clock::time_point)> reload;
  // Each reload changes the start instant in a fresh copy, leaving the kept context as it was,
  // while the pointers inside still lead to the same repository, queue and cache. Without start-up
  // tasks the launchers are given an empty function.
  if (p.startup_tasks)
    reload = [tasks = p.startup_tasks, task](std::chrono::steady_clock::time_point start) {
      services::StartupTaskContext again = task;
      again.start = start;
      tasks(again);
    };
  const jobs::JobEnv env = job_env(ctx, p);
  // One measurement record for the settings window's usage section and the maintenance jobs.
  auto usage = std::make_shared<services::UsageShared>();
  services::install_job_launchers(
      *w.state, services::JobLauncherInputs{ctx.runtime_handle, env, usage, reload, w.own_agent_writes});
  services::LoaderLauncherInputs loaders = loader_inputs(ctx, p, env);
  loaders.usage = usage;
  services::install_loader_launchers(*w.state, loaders);

  if (!p.startup_tasks) {
    // No task run will deliver a first snapshot here, so the work waiting for one is started
    // directly.
    if (task.after_first_snapshot) task.after_first_snapshot();
    // Nothing else would ever let the loop's first cycle start.
    if (w.start_gate) w.start_gate->signal();
    return;
  }
  // Holds copies of the function and the context because a spawned run can outlast this call.
  // Without deferral, block_on keeps start-up here until the tasks return.
  auto run_tasks = [tasks = p.startup_tasks, task] { tasks(task); };
  // Deferred, the window opens at once and the results arrive through the mailbox.
  if (ctx.startup.defer_snapshot_load)
    ctx.runtime_handle.spawn(std::move(run_tasks));
  else
    ctx.runtime_handle.block_on(std::move(run_tasks));
}

}  // namespace steps_impl
}  // namespace vek::app::startup
