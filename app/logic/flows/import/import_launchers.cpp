/*
 * Turns the window's import commands into work on detached threads. import_context copies the
 * shared handles out of the hooks for one request, and the starters move that context with their
 * other arguments into spawn, so the new thread holds no reference to the caller's variables. The
 * file dialog and the lookup of its start folder run on the calling thread; remembering the folder
 * runs on the new one. import_hook_slots wraps the starters in callables for the window, the
 * import and review ones sharing one const ImportHooks.
 */
#include "app/logic/flows/import/import_launchers.h"

#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "app/logic/flows/import/remap.h"
#include "app/logic/flows/import/run.h"
#include "app/logic/flows/import/start.h"
#include "app/logic/support/panic_hook.h"
#include "data/repo/settings.h"
#include "log/log.h"

namespace vek::app::import_flow {

namespace {
constexpr std::string_view kLauncherLogTarget = "vek";
// The folder of the statement imported last: the next file dialog opens there.
constexpr std::string_view kLastFolderKey = "import.last_folder";

std::filesystem::path last_folder(const data::SqliteRepository* repo) {
  if (!repo) return {};
  auto stored = data::repo::get_setting(*repo, kLastFolderKey);
  // The first test catches a failed read, the second a setting that was never stored; both leave
  // the dialog without a start folder.
  if (!stored || !*stored) return {};
  std::error_code ec;
  const std::filesystem::path folder(**stored);
  // A folder deleted since the last import gives an empty path. The error_code overload keeps a
  // path that cannot be examined from throwing; it counts as no folder too.
  return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path();
}

void remember_folder(const data::SqliteRepository* repo, const std::filesystem::path& file) {
  // A bare name such as "a.csv" has no parent path, so nothing is stored and the earlier folder
  // stays.
  if (!repo || !file.has_parent_path()) return;
  if (auto r = data::repo::set_setting(*repo, kLastFolderKey, file.parent_path().string()); !r)
    log::warn(kLauncherLogTarget, "could not remember the statement folder", {{"error", r.error().fmt()}});
}

// One detached thread per request with the default stack; the step owns its copies.
template <class F>
void spawn(F&& body) {
  // Only the failure to start a thread is caught here. An exception that leaves body on the new
  // thread calls std::terminate, so each step must deal with its own errors.
  try {
    std::thread(std::forward<F>(body)).detach();
  } catch (const std::system_error&) {
    panic_hook::panic("failed to spawn thread");
  }
}
}  // namespace

std::optional<import_flow::ImportContext> import_context(const ImportHooks& hooks,
                                                         std::optional<state::View> return_view) {
  if (!hooks.runtime.valid()) {
    log::error(kLauncherLogTarget, "no async-runtime handle is available for file import");
    return std::nullopt;
  }
  import_flow::ImportContext ctx;
  ctx.runtime = hooks.runtime;
  ctx.repo = hooks.repo;
  ctx.mailbox = hooks.mailbox;
  ctx.write_gate = hooks.write_gate;
  ctx.reload_accounts = hooks.reload_accounts;
  ctx.market_data = hooks.market_data;
  // Asked anew at each call, under the mailbox's lock, so a running import sees a change made
  // since it started.
  ctx.online = [mailbox = hooks.mailbox] {
    std::lock_guard lock(mailbox.ui->mu);
    return mailbox.ui->value.online != window::kOffline;
  };
  ctx.rebuild_snapshot = hooks.rebuild_snapshot;
  ctx.clock = hooks.clock;
  ctx.load_config = hooks.load_config;
  ctx.return_view = return_view;
  return ctx;
}

void start_statement_import(const ImportHooks& hooks, std::optional<state::View> return_view) {
  auto ctx = import_context(hooks, return_view);
  if (!ctx || !hooks.chooser) return;
  platform::FilePanel panel = import_flow::statement_panel();
  panel.start_folder = last_folder(hooks.repo.get());
  auto path = hooks.chooser->open_panel(panel);
  if (!path) return;
  spawn([ctx = std::move(*ctx), path = std::move(*path)] {
    remember_folder(ctx.repo.get(), path);
    import_flow::start_import(ctx, path);
  });
}

void start_import_commit(const ImportHooks& hooks, std::optional<state::View> return_view,
                         state::StagedImport staged, core::import::ImportDecisions decisions) {
  auto ctx = import_context(hooks, return_view);
  if (!ctx || !staged.plan) return;
  spawn([ctx = std::move(*ctx), staged = std::move(staged), decisions = std::move(decisions)] {
    import_flow::run_import(ctx, staged, decisions);
  });
}

void start_column_map_apply(const ImportHooks& hooks, std::optional<state::View> return_view,
                            state::ColumnMapRequest request) {
  auto ctx = import_context(hooks, return_view);
  if (!ctx) return;
  spawn(
      [ctx = std::move(*ctx), request = std::move(request)] { import_flow::apply_column_map(ctx, request); });
}

void start_review_plan(const window::MailboxHandle& mailbox, uint64_t generation, state::StagedImport staged,
                       core::import::ImportDecisions decisions) {
  if (!staged.plan) return;
  spawn([mailbox, generation, staged = std::move(staged), decisions = std::move(decisions)] {
    // Each call has its own thread, so plans can arrive out of order: number 6 may be posted
    // before number 5. The generation travels with the plan to tell them apart.
    state::DerivedPlan derived{generation, std::make_shared<const core::import::ImportPlan>(
                                               core::import::ImportPlan::build(*staged.plan, decisions))};
    mailbox.write([&](window::UiMailbox& m) { m.review_plan.put(std::move(derived)); });
  });
}

ImportHookSlots import_hook_slots(const state::AppState& s, ImportHooks hooks) {
  ImportHookSlots out;
  const reactive::Signal<state::View> view = s.nav.current_view;
  // One const copy serves the callables that need the hooks and lives as long as one of them holds
  // it.
  auto shared = std::make_shared<const ImportHooks>(std::move(hooks));
  if (shared->chooser) {
    // The view is read at each call, not when the slots are built, so the context gets the page
    // current at that moment.
    out.statement_file = state::StatementFileSlots{std::make_shared<const std::function<void()>>(
        [shared, view] { start_statement_import(*shared, view.get_untracked()); })};
  }
  state::ImportSlots& callbacks = out.review;
  callbacks.commit_import = std::make_shared<
      const std::function<void(const state::StagedImport&, const core::import::ImportDecisions&)>>(
      [shared, view](const state::StagedImport& staged, const core::import::ImportDecisions& decisions) {
        start_import_commit(*shared, view.get_untracked(), staged, decisions);
      });
  callbacks.apply_column_map = std::make_shared<const std::function<void(const state::ColumnMapRequest&)>>(
      [shared, view](const state::ColumnMapRequest& request) {
        start_column_map_apply(*shared, view.get_untracked(), request);
      });
  // Captures just the mailbox: deriving a plan uses neither the repository nor the runtime, so it
  // works even when import_context would give none.
  callbacks.derive_review_plan = std::make_shared<
      const std::function<void(uint64_t, const state::StagedImport&, const core::import::ImportDecisions&)>>(
      [mailbox = shared->mailbox](uint64_t generation, const state::StagedImport& staged,
                                  const core::import::ImportDecisions& decisions) {
        start_review_plan(mailbox, generation, staged, decisions);
      });
  return out;
}

}  // namespace vek::app::import_flow
