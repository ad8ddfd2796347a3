// The last stretch: open the window, run the event loop, then the shutdown steps.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/quit_signals.h"
#include "app/logic/startup/startup.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::startup {

namespace {
// The run whose event loop is going on; null outside it.
std::atomic<StartupContext*> running{nullptr};
// The thread of that event loop, whose views hold the typed work.
std::thread::id loop_thread;

// The pending exit job of the data at rest, made once from what start-up prepared.
void prepare_shutdown(StartupContext& ctx) {
  if (ctx.shutdown_holder) return;
  if (ctx.at_rest && !ctx.at_rest_exit_job)
    ctx.at_rest_exit_job = at_rest_exit_job(ctx.at_rest, ctx.db_pool, ctx.startup.encryption,
                                            ctx.window ? ctx.window->writes : nullptr, ctx.rescued);
  if (ctx.at_rest_exit_job) {
    ctx.shutdown_holder =
        std::make_unique<ShutdownHolder>(std::move(ctx.at_rest_exit_job), ctx.runtime_handle);
    ctx.at_rest_exit_job = nullptr;
  }
}

// The toolkit ends the process with exit() when it loses its display connection; the
// shutdown steps still run before the process goes, and it ends once they did: what is left
// of exit() would tear down objects other threads still use. Ctrl+C under a virtual display
// ends both at once: then the display may go first, and the quit is still the one asked for.
[[noreturn]] void shut_down_then_end(StartupContext& ctx) {
  const bool asked = quit_signals::requested() != 0;
  if (asked) {
    vek::log::info(kLogTarget, "quit requested by signal; the display closed first");
  } else {
    vek::log::warn(
        kLogTarget,
        "the GUI toolkit is ending the process (usually a lost display connection); running the shutdown "
        "steps first");
  }
  // The views are still there when the display went from under them on their own thread.
  if (std::this_thread::get_id() == loop_thread) ctx.keep_typed_work();
  run_shutdown_steps(ctx.agent_stop, ctx.keep_unsaved_notes, ctx.shutdown_holder.get());
  end_folder_hold(ctx, nullptr);
  std::fflush(nullptr);
  std::_Exit(asked ? 0 : 1);
}

// An exit() on another thread: the window's thread goes on meanwhile.
void on_exit_during_event_loop() {
  if (StartupContext* ctx = running.exchange(nullptr)) shut_down_then_end(*ctx);
}

// exit() on the window's thread ends that thread's own objects first, then every object with
// static storage made since the handler above was registered, and only then calls it: the
// reactive graph the views' typed work reads, and the statics a write the steps wait for
// uses on a worker, were gone by then (a read of the freed graph crashed and left the
// database unencrypted). This one, made after the graph, ends before it, and before any
// static: the steps run while all of it still stands.
struct ShutDownAtExit {
  ShutDownAtExit() = default;
  ShutDownAtExit(const ShutDownAtExit&) = delete;
  ShutDownAtExit& operator=(const ShutDownAtExit&) = delete;
  ~ShutDownAtExit() {
    if (std::this_thread::get_id() != loop_thread) return;
    if (StartupContext* ctx = running.exchange(nullptr)) shut_down_then_end(*ctx);
  }
};
}  // namespace

namespace steps_impl {

void open_window_and_run(StartupContext& ctx, const Platform& p) {
  prepare_shutdown(ctx);
  static const bool registered = std::atexit(on_exit_during_event_loop) == 0;
  (void)registered;
  loop_thread = std::this_thread::get_id();
  (void)reactive::Scope::root();  // the graph first, so it ends after the keeper below
  thread_local ShutDownAtExit shut_down_at_exit;
  (void)shut_down_at_exit;
  running.store(&ctx);
  ctx.window_opened = true;
  p.host->run(ctx, [&ctx, &p] {
    run_shutdown_steps(ctx.agent_stop, ctx.keep_unsaved_notes, ctx.shutdown_holder.get());
    // A quit by signal may have nobody at the screen: the log says it then.
    end_folder_hold(ctx, quit_signals::requested() != 0 ? nullptr : p.alerts);
    if (p.end_after_shutdown) p.end_after_shutdown();
  });
  running.store(nullptr);
}

void shutdown(StartupContext& ctx, const Platform&) {
  // A start-up stopped by a quit signal gets here without the window.
  prepare_shutdown(ctx);
  // Finds both steps done when the will-terminate notice already ran them.
  run_shutdown_steps(ctx.agent_stop, ctx.keep_unsaved_notes, ctx.shutdown_holder.get());
  end_folder_hold(ctx, nullptr);
  if (ctx.runtime_release.joinable()) ctx.runtime_release.join();
}

}  // namespace steps_impl
}  // namespace vek::app::startup
