// Window preparation after the window state exists: the chart workspaces, the preferences
// with the theme and reduce motion, the window's effects with the mailbox drain and the
// history requests, the saved views with the configuration watcher, and the preferences
// kept in the settings table.
#include <malloc.h>

#include <asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/kit/animation/motion_prefs.h"
#include "app/logic/kit/animation/reduce_motion.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/holdings/saved_view_tracking.h"
#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/launchers/job_launchers.h"
#include "app/logic/services/launchers/key_strand.h"
#include "app/logic/services/launchers/workspace_hooks.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/classifications_watch.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/services/workers/snapshot/build_report.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/startup/chart_workspaces.h"
#include "app/logic/startup/preference_restore.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/stored_lists.h"
#include "app/logic/startup/test_hooks.h"
#include "app/logic/startup/wiring.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/charts/workspace_list.h"
#include "app/logic/window/effects/root_effects.h"
#include "app/logic/window/effects/saved_views_store.h"
#include "app/logic/window/frame/agent_requests.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "core/config/config.h"
#include "data/config/config_store.h"
#include "data/dirs.h"
#include "data/encrypt.h"
#include "data/repo/repository.h"
#include "data/themes/load.h"
#include "data/views/saved_views.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
// What the window let go of but its views may still hold until their next pass: looked at
// again this often, this many times, then left to whoever holds it last.
constexpr std::chrono::milliseconds kAloneEvery{10};
constexpr int kAloneTries = 200;

// Frees `kept` on a worker once it is the last holder: the window's thread never runs the
// frees of a list it has replaced.
void free_when_alone(data::RuntimeHandle runtime, std::shared_ptr<const void> kept, int tries) {
  if (!runtime.valid() || runtime.stopped()) return;
  auto timer = std::make_shared<asio::steady_timer>(runtime.io(), kAloneEvery);
  timer->async_wait([runtime, timer, kept = std::move(kept), tries](const asio::error_code& e) mutable {
    // The only holder left: no other thread can take a copy of it any more.
    if (e || kept.use_count() == 1 || tries <= 1) {
      kept.reset();
      return;
    }
    free_when_alone(runtime, std::move(kept), tries - 1);
  });
}

// The history queue's three ways in for the window, and the agent's, which runs off the
// main thread and so asks without the window's history starts.
void wire_history(StartupContext& ctx, services::WindowWiring& w) {
  services::HistoryEnqueueContext hctx;
  hctx.queue = w.history_queue;
  hctx.generation = std::make_shared<std::atomic<uint64_t>>(1);
  hctx.asks = std::make_shared<std::atomic<uint64_t>>(0);
  hctx.voided = std::make_shared<std::atomic<uint64_t>>(0);
  hctx.unavailable_markers = std::make_shared<window::SharedIdSet>();
  hctx.runtime = ctx.runtime_handle;
  hctx.repo = ctx.repository;
  auto shared = std::make_shared<const services::HistoryEnqueueContext>(hctx);
  w.history_context = shared;
  if (ctx.agent) {
    ctx.agent->history_hook->set(
        [shared](services::HistoryItems items, core::Instant from, core::Instant to) {
          services::enqueue_history_fetch(*shared, services::HistoryStartHint(), std::move(items), from, to);
        });
  }
  w.history = services::make_history_enqueue(std::move(hctx), *w.state);
  // The views' way in, over the same queue and de-duplication. The slot lives in the
  // state's shared handles, so it holds them weakly (a strong hold would keep them alive).
  using Fetch = state::HistorySlots::Fetch;
  state::AppState view = *w.state;
  view.shared.reset();
  state::HistorySlots slots;
  slots.history_fetch = std::make_shared<const std::function<Fetch>>(
      [shared, view = std::move(view), weak = std::weak_ptr<state::SharedHandles>(w.state->shared)](
          services::HistoryItems items, core::Instant from, core::Instant to) {
        state::AppState now = view;
        now.shared = weak.lock();
        if (now.shared) services::enqueue_history_fetch(*shared, now, std::move(items), from, to);
      });
  slots.history_stale_refresh = std::make_shared<const std::function<Fetch>>(w.history.stale_refresh);
  state::install(w.state->shared->callbacks, std::move(slots));
}

// The window's writes of user.toml on the runtime, one after another, counted with its
// other writes so that a quit waits for them; once the runtime stops, on the caller's thread.
std::function<void(std::function<void()>)> config_write_poster(const StartupContext& ctx) {
  const data::RuntimeHandle rt = ctx.runtime_handle;
  if (!rt.valid()) return {};
  auto strands = std::make_shared<services::KeyStrands>(
      [rt](services::KeyStrands::Work work) { rt.spawn(std::move(work)); });
  return [rt, strands, writes = ctx.window->writes](std::function<void()> write) {
    if (rt.stopped()) {
      write();
      return;
    }
    strands->post(std::string(data::config::kUserConfigFile),
                  services::counted_write(writes, std::move(write)));
  };
}

// Answers for the window's thread through the mailbox's finished work. Held weakly: the
// shared handles keep this closure, and the mailbox's waker keeps the window.
std::function<void(std::function<void()>)> window_work_poster(const StartupContext& ctx) {
  if (!ctx.window) return {};
  std::weak_ptr<window::Locked<window::UiMailbox>> ui = ctx.window->mailbox.ui;
  std::weak_ptr<platform::UiWaker> waker = ctx.window->mailbox.waker;
  return [ui, waker](std::function<void()> work) {
    const auto box = ui.lock();
    if (!box) return;
    {
      std::lock_guard lock(box->mu);
      box->value.finished_work.push_back(std::move(work));
    }
    if (const auto w = waker.lock()) w->wake();
  };
}
}  // namespace

std::shared_ptr<jobs::KeptWrites> kept_writes(const StartupContext& ctx, const Platform& p) {
  if (!ctx.window) return nullptr;
  if (ctx.window->kept_writes) return ctx.window->kept_writes;
  const auto folder =
      ctx.at_rest ? std::optional(ctx.at_rest->db_path.parent_path()) : data::paths::data_dir(p.env);
  if (!folder) return nullptr;
  // Sealed with the run's key, as the broker credentials are: never the typed figures in the clear.
  jobs::KeptSealing sealing;
  std::shared_ptr<const data::at_rest::AtRestKey> key = ctx.secrets_key;
  if (!key && ctx.at_rest && ctx.at_rest->key)
    key = std::make_shared<data::at_rest::AtRestKey>(ctx.at_rest->key->clone());
  if (key) sealing = jobs::sealed_with(std::move(key));
  ctx.window->kept_writes = std::make_shared<jobs::KeptWrites>(*folder, std::move(sealing));
  return ctx.window->kept_writes;
}

jobs::JobEnv job_env(const StartupContext& ctx, const Platform& p) {
  jobs::JobEnv env;
  env.kept = kept_writes(ctx, p);
  env.repo = ctx.repository;
  env.mailbox = ctx.window->mailbox;
  env.env = p.env;
  env.writes = ctx.window->writes;
  env.failed_notes = ctx.window->failed_notes;
  if (const auto pinned = test_hooks::held_retry_for()) env.held_retry_for = *pinned;
  return env;
}

services::SnapshotRebuild snapshot_rebuild(const StartupContext& ctx) {
  auto sparklines =
      ctx.sparkline_cache ? ctx.sparkline_cache : std::make_shared<data::history::SparklineCache>();
  // Held weakly: the window's callbacks keep this closure, and the mailbox's waker keeps the
  // window, so a strong hold here would keep both alive after the window closes.
  std::weak_ptr<window::Locked<window::UiMailbox>> ui;
  std::weak_ptr<window::Locked<window::SyncMailbox>> sync;
  std::weak_ptr<platform::UiWaker> waker;
  std::shared_ptr<const state::TagWrites> tag_writes;
  if (ctx.window) {
    ui = ctx.window->mailbox.ui;
    sync = ctx.window->mailbox.sync;
    waker = ctx.window->mailbox.waker;
    if (ctx.window->state) tag_writes = ctx.window->state->shared->tag_writes;
  }
  // The window's one report: a failure is told once, not at each price refresh, whichever
  // rebuild met it.
  auto report = ctx.window ? ctx.window->build_report : std::make_shared<services::snapshot::BuildReport>();
  return
      [weak = std::weak_ptr<data::SqliteRepository>(ctx.repository), sparklines, ui, sync, waker, tag_writes,
       report](const std::string& benchmark, core::Currency base) -> std::optional<state::PortfolioSnapshot> {
        auto repo = weak.lock();
        if (!repo) return std::nullopt;
        window::MailboxHandle mailbox;
        mailbox.ui = ui.lock();
        mailbox.sync = sync.lock();
        mailbox.waker = waker.lock();
        auto built = services::snapshot::reported_rebuild(*repo, *sparklines, benchmark, base, tag_writes,
                                                          *report, mailbox);
        if (!built) return std::nullopt;
        // Whatever wrote (a demo load, an import that made accounts, an account edit), the
        // accounts lists follow the new snapshot.
        if (mailbox.ui && mailbox.sync) snaptrade_flow::post_connections_state(*repo, mailbox);
        return built;
      };
}

namespace steps_impl {

void load_chart_workspaces(StartupContext& ctx, const Platform&) {
  services::WindowWiring& w = *ctx.window;
  startup::load_chart_workspaces(*w.state, ctx.repository, ctx.runtime_handle);
}

void install_workspace_hooks(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  // Over the window's one mailbox: taken before the agent server's became it, the hooks'
  // imports and refusals reached a mailbox nothing read.
  services::install_workspace_hooks(
      w.state->shared->callbacks,
      services::WorkspaceHookInputs{ctx.runtime_handle, job_env(ctx, p), p.file_chooser});
}

void apply_preferences(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  const state::AppState& s = *w.state;
  const core::config::LayeredConfig layers = s.prefs.config.get_untracked();
  apply_preference_records(s, layers, data::themes::load_all(data::paths::config_dir(p.env)));
  const bool reduce_motion = p.reduce_motion && p.reduce_motion->reduce_motion();

  // What views read without the window state: the theme, font family and keymap (the
  // shortcut texts) here, the motion preference and hide-amounts through the UI context.
  theme::install_theme_signal(s.prefs.theme);
  theme::install_font_family_signal(s.prefs.ui_font_family);
  components::install_keymap_signal(s.keys.keymap);
  w.in_scope([&] {
    auto motion =
        reactive::create_signal(animation::prefs_from_config(s.prefs.motion.get_untracked(), reduce_motion));
    reactive::create_effect([config = s.prefs.motion, motion, reduce_motion] {
      motion.set(animation::prefs_from_config(config.get(), reduce_motion));
    });
    ui_context::install({motion, s.prefs.hide_amounts, p.scheduler, p.view_clock});
  });
}

void install_window_effects(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  const state::AppState& s = *w.state;
  const bool full = ctx.mode == Mode::Full && w.background;
  if (full) wire_history(ctx, w);

  w.in_scope([&] {
    w.mailbox_wake = reactive::create_trigger();
    window::RootEffectsInput in;
    in.config_writes = {data::config::config_folder(), nullptr, config_write_poster(ctx)};
    s.shared->config_writes = in.config_writes.post;
    s.shared->window_work = window_work_poster(ctx);
    in.loaded = window::loaded_preferences(s.prefs.config.get_untracked());
    in.followers.base_currency = std::make_shared<window::BaseCurrencyCell>();
    {
      std::lock_guard lock(in.followers.base_currency->mu);
      in.followers.base_currency->value = s.portfolio.base_currency.get_untracked();
    }
    if (full) {
      in.followers.base_currency_listener = [links = w.links](core::Currency c) {
        services::apply_base_currency(links, c);
      };
      in.followers.rebuild_snapshot = services::base_currency_snapshot_launcher(
          ctx.runtime_handle, job_env(ctx, p), snapshot_rebuild(ctx), s.portfolio.recomputing_in);
      in.followers.sync_loop = w.sync_cells;
      w.daily_sync = std::make_shared<std::atomic<bool>>(true);
      in.followers.daily_resync = w.daily_sync;
      auto repo = std::const_pointer_cast<const data::SqliteRepository>(ctx.repository);
      in.audit = window::AuditWriter{ctx.runtime_handle, repo, nullptr};
      in.agent_caps = window::AgentCapsDefaults{
          [shared = s.shared] { return shared->callbacks.jobs.settings.persist_agent_setting; },
          s.agent.enabled.get_untracked(), w.agent_caps_armed};
    }
    if (ctx.agent) {
      in.published.agent_access = ctx.agent->access;
      in.published.agent_capabilities = ctx.agent->capabilities;
      in.published.offline = ctx.agent->offline;
    }
    in.published.update_check = w.update_check;
    in.mailbox_wake = *w.mailbox_wake;
    // Every pass shows the mailbox's sync line, which starts as the one read at start-up.
    {
      std::lock_guard lock(w.mailbox.ui->mu);
      auto& label = w.mailbox.ui->value.last_sync_label;
      if (!label) label = s.status.last_sync_label.get_untracked();
    }
    window::DrainContext drain;
    drain.app = s;
    drain.mailbox = w.mailbox;
    drain.refresh_requested = w.links.refresh_pending;
    if (w.history_context) {
      drain.history_asks = w.history_context->asks;
      drain.history_voided = w.history_context->voided;
    }
    drain.agent = window::agent_request_handlers();
    // A workspace the person opened from a file shows at once: listed, the current tab, on
    // the chart page.
    drain.open_workspace = [](const state::AppState& app, core::ChartWorkspace ws) {
      workspace::open_stored_workspace(std::move(ws), app.chart.workspace_list, app.chart.current_workspace,
                                       app.chart.workspaces, std::chrono::system_clock::now());
      window::switch_view(app.nav, state::View::Chart);
    };
    // The snapshot a new one replaced is freed by a worker, and so is what the start's
    // reads left free between live blocks (at the largest portfolio 8 to 16 MB stayed
    // resident): neither the tens of thousands of frees nor the walk over every arena is
    // work for the window's thread.
    drain.release_memory = [runtime = ctx.runtime_handle](state::PortfolioSnapshot replaced) {
      if (!runtime.valid() || runtime.stopped()) return;
      runtime.spawn([replaced = std::make_shared<state::PortfolioSnapshot>(std::move(replaced))]() mutable {
        replaced.reset();
        ::malloc_trim(0);
      });
    };
    drain.release_when_alone = [runtime = ctx.runtime_handle](std::shared_ptr<const void> kept) {
      free_when_alone(runtime, std::move(kept), kAloneTries);
    };
    in.drain = window::make_mailbox_drain(std::move(drain));
    in.clear_focus = p.clear_focus;
    in.scheduler = p.scheduler;
    window::install_root_effects(s, std::move(in));
    holdings::install_saved_view_effects(s.prefs, s.holdings, p.scheduler);
  });
}

void saved_views_and_config_watcher(StartupContext& ctx, const Platform& p) {
  services::WindowWiring& w = *ctx.window;
  const state::AppState& s = *w.state;
  std::vector<state::SavedViewRow> rows =
      ctx.runtime_handle.block_on([&] { return window::read_saved_view_rows(*ctx.repository); })
          .value_or(std::vector<state::SavedViewRow>());
  s.holdings.saved_views.set(std::move(rows));

  const auto dir = data::paths::config_dir(p.env);
  if (!dir) {
    log::warn(kLogTarget, "no config dir; classifications live reload disabled");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) {
    log::warn(kLogTarget, "could not create the config dir; live reload disabled: " + ec.message());
    return;
  }
  w.config_watcher = services::start_classifications_watch(*dir, snapshot_rebuild(ctx), w.mailbox);
}

void restore_settings_preferences(StartupContext& ctx, const Platform&) {
  services::WindowWiring& w = *ctx.window;
  w.in_scope([&] { startup::restore_settings_preferences(*w.state, ctx.runtime_handle, *ctx.repository); });
}

}  // namespace steps_impl
}  // namespace vek::app::startup
