// The self-update's pieces at start-up: the staging folder of an earlier run is removed and
// the window's start-update callback starts one installation per process.
#include <system_error>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/wiring.h"
#include "log/log.h"

namespace vek::app::startup {

std::filesystem::path update_staging_dir(const std::filesystem::path& data_dir) {
  return data_dir / "updates";
}

void clean_update_staging(const std::filesystem::path& staging) {
  std::error_code ec;
  // A missing folder is nothing to clean and nothing to tell.
  if (!std::filesystem::exists(std::filesystem::symlink_status(staging, ec))) return;
  std::filesystem::remove_all(staging, ec);
  if (ec) vek::log::warn(kLogTarget, "could not clean update staging dir: " + ec.message());
}

std::function<void()> update_start_callback(services::UpdateInstallInputs inputs,
                                            std::function<void(services::UpdateInstallInputs)> install,
                                            std::shared_ptr<std::atomic<bool>> started) {
  return [inputs = std::move(inputs), install = std::move(install), started = std::move(started)] {
    if (started->exchange(true)) return;
    if (!install) return;
    services::UpdateInstallInputs run = inputs;
    run.in_progress = started;
    install(run);
  };
}

std::shared_ptr<std::atomic<bool>> update_started_flag() {
  static const auto flag = std::make_shared<std::atomic<bool>>(false);
  return flag;
}

}  // namespace vek::app::startup
