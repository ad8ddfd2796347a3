// The last stretch: open the window, run the event loop, then the shutdown steps.
#include "app/logic/main/startup.h"

namespace vek::app::main::steps_impl {

void open_window_and_run(StartupContext& ctx, const Platform& p) {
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
}

}  // namespace vek::app::main::steps_impl
