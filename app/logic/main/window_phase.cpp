// The last stretch: open the window, run the event loop, then the shutdown steps.
#include "app/logic/main/startup.h"
#include "log/log.h"

namespace vek::app::main::steps_impl {

void open_window_and_run(StartupContext& ctx, const Platform& p) {
  if (ctx.at_rest && !ctx.at_rest_exit_job) {
    if (ctx.keep_encrypted_copy) {
      // Re-encrypting would replace the copy that holds the data with the empty database;
      // leaving both as they are asks the question again at the next start.
      vek::log::warn(kLogTarget, "encrypted copy left untouched at exit: recovery was declined");
    } else {
      ctx.at_rest_exit_job = at_rest_exit_job(ctx.at_rest, ctx.db_pool, ctx.startup.encryption);
    }
  }
  if (ctx.at_rest_exit_job) {
    bool may_use_runtime = ctx.db_pool != nullptr && ctx.runtime_handle.valid();
    ctx.shutdown_holder =
        std::make_unique<ShutdownHolder>(std::move(ctx.at_rest_exit_job), ctx.runtime_handle, may_use_runtime);
    ctx.at_rest_exit_job = nullptr;
  }
  p.host->run(ctx, [&ctx] { run_shutdown_steps(ctx.agent_stop, ctx.shutdown_holder.get()); });
}

void shutdown(StartupContext& ctx, const Platform&) {
  // Finds both steps done when the will-terminate notice already ran them.
  run_shutdown_steps(ctx.agent_stop, ctx.shutdown_holder.get());
  if (ctx.runtime_release.joinable()) ctx.runtime_release.join();
}

}  // namespace vek::app::main::steps_impl
