/*
 * Runs the steps that end a session, in a fixed order and on the calling thread. OnceCallback and
 * ShutdownHolder each hand their work out under a lock and run it after unlocking, so a second
 * caller finds nothing left.
 */
#include "app/logic/startup/shutdown.h"

#include "log/log.h"

namespace vek::app::startup {

namespace {
// The shutdown steps end what start-up began; their lines read as start-up's.
constexpr std::string_view kShutdownLogTarget = "vek::startup";
}  // namespace

void OnceCallback::operator()() {
  std::function<void()> fn;
  {
    std::lock_guard lock(mu_);
    // Emptied under the lock but called outside it, so the callback may itself call this object
    // without deadlock.
    fn = std::exchange(fn_, nullptr);
  }
  if (fn) fn();
}

void OnceCallback::reset(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  fn_ = std::move(fn);
}

void shutdown_at_rest(ShutdownHolder& holder) {
  std::function<void()> job;
  {
    std::lock_guard lock(holder.mu_);
    if (!holder.job_) return;
    job = std::move(*holder.job_);
    holder.job_.reset();
  }
  if (holder.runtime_.valid()) holder.runtime_.begin_quit();
  data::RuntimeOptions opts;
  opts.workers = 1;
  // A preset error text takes the place of creating a runtime.
  auto rt = holder.fresh_runtime_error_.empty()
                ? data::Runtime::create(opts)
                : vek::Result<std::unique_ptr<data::Runtime>, data::DataError>(
                      vek::Err{data::DataError::other(holder.fresh_runtime_error_)});
  if (!rt) {
    vek::log::warn(kShutdownLogTarget, "no runtime for at-rest shutdown: " + rt.error().fmt());
    return;
  }
  (*rt)->handle().block_on(job);
}

void run_shutdown_steps(OnceCallback& agent_stop, OnceCallback& keep_unsaved_notes, ShutdownHolder* holder) {
  agent_stop();
  keep_unsaved_notes();
  if (holder) shutdown_at_rest(*holder);
}

}  // namespace vek::app::startup
