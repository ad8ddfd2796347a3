// The second phase: where the data lives and the async runtime every later step runs on.
#include <thread>

#include "app/logic/startup/startup.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "core/config/sections.h"
#include "data/config/config_store.h"
#include "data/dirs.h"
#include "log/log.h"

namespace vek::app::startup::steps_impl {

void resolve_data_dir(StartupContext& ctx, const Platform& p) { ctx.data_dir = data::paths::data_dir(p.env); }

void build_runtime(StartupContext& ctx, const Platform& p) {
  data::RuntimeOptions opts;
  opts.workers = p.runtime_workers;
  // A job that throws leaves a crash record; the worker goes on with the next job.
  opts.on_job_exception = [](std::exception_ptr e) {
    panic_hook::report_caught(panic_hook::info_from_exception(e));
  };
  auto rt = data::Runtime::create(opts);
  if (!rt) panic_hook::panic("the async runtime could not be created: " + rt.error().fmt());
  ctx.runtime = std::move(*rt);
  ctx.runtime_handle = ctx.runtime->handle();
}

void load_configuration(StartupContext& ctx, const Platform&) {
  std::vector<std::string> problems;
  ctx.config = config::load_or_empty(data::config::config_folder(), problems);
  // Told in the window too, naming the file (and the line of a syntax error).
  for (const std::string& problem : problems)
    ctx.config_notices.push_back(toast::config_file_notice(problem));
  if (!ctx.config_notices.empty()) config_notices().set(ctx.config_notices);
  // A missing or invalid table gives every switch its default, true.
  ctx.startup = core::config::get_startup(ctx.config).value_or(core::config::StartupConfig{});
}

void choose_mode(StartupContext& ctx, const Platform&) {
  if (!ctx.data_dir) ctx.mode = Mode::Degraded;
}

void degraded_start(StartupContext&, const Platform&) {
  vek::log::warn(kLogTarget, "no data directory available, starting with empty state");
}

void release_runtime(StartupContext& ctx, const Platform&) {
  // Nothing runs on it from here on; handles kept elsewhere see a stopped runtime. Its
  // own thread lets the window open while running jobs finish.
  if (!ctx.runtime) return;
  ctx.runtime_release = std::jthread([rt = std::move(ctx.runtime)]() mutable { rt->shutdown(); });
}

}  // namespace vek::app::startup::steps_impl
