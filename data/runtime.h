#pragma once
// The one asynchronous runtime of the application: an I/O context (timers, sockets, strands)
// run by a pool of worker threads, with the clock the services read. The entry owns it;
// everything else holds a RuntimeHandle.

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/result.h"
#include "data/clock.h"
#include "data/error.h"

namespace asio {
class io_context;
}

namespace vek::data {

// A cheap copy that stays valid after the runtime is shut down; work handed to a stopped
// runtime is dropped, not run.
class RuntimeHandle {
 public:
  RuntimeHandle() = default;
  asio::io_context& io() const { return *io_; }
  const Clock& clock() const { return *clock_; }
  std::shared_ptr<const Clock> shared_clock() const { return clock_; }
  bool valid() const { return io_ != nullptr; }
  bool stopped() const;
  // `stopped`, or the quit begun, for a long job to ask between its steps. It holds the
  // runtime weakly, so a queued job that keeps it does not keep the runtime alive.
  std::function<bool()> stopping() const;

  // Runs `f` on a worker and returns at once.
  template <class F>
  void spawn(F&& f) const {
    post(as_job(std::forward<F>(f)));
  }

  // As spawn, for a read or a fetch whose result nobody needs once the runtime quits: one
  // that comes up after begin_quit is dropped unrun.
  template <class F>
  void spawn_read(F&& f) const {
    post_read(as_job(std::forward<F>(f)));
  }

  // As spawn_read, for a read or fetch a person is waiting for (a page's own data, a palette or
  // click action): it runs before the background work queued ahead of it, though never more
  // than a few in a row while background work waits, so that work is delayed, not starved.
  template <class F>
  void spawn_asked(F&& f) const {
    post_asked(as_job(std::forward<F>(f)));
  }

  // The quit begins: the reads still queued are dropped as they come up and the network
  // sends on the workers end (see worker_quit_token); every other job runs on, so a write
  // queued behind a burst of reads waits only for the jobs already running.
  void begin_quit() const;
  bool quitting() const;
  // How many reads the quit dropped unrun.
  size_t reads_dropped() const;

  // Calls `tick` on a worker at once, then every `period` of the runtime's clock until the
  // runtime stops; a tick late by more than a period skips the ones it missed. No thread
  // is held between ticks.
  void run_every(std::chrono::nanoseconds period, std::function<void()> tick) const;

  // Runs `f` on a worker and waits for its result. Never call it from a worker of the same
  // runtime. An exception thrown by `f` comes back here.
  template <class F>
  auto block_on(F&& f) const -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    auto fut = task->get_future();
    post([task] { (*task)(); });
    return fut.get();
  }

 private:
  friend class Runtime;
  // `f` as a job: a callable that cannot be copied is shared.
  template <class F>
  static std::function<void()> as_job(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_copy_constructible_v<Fn>) {
      return std::function<void()>(std::forward<F>(f));
    } else {
      return [fn = std::make_shared<Fn>(std::forward<F>(f))] { (*fn)(); };
    }
  }
  // The one place work enters the I/O context, so this header needs none of asio.
  void post(std::function<void()> job) const;
  void post_read(std::function<void()> job) const;
  void post_asked(std::function<void()> job) const;
  RuntimeHandle(std::shared_ptr<asio::io_context> io, std::shared_ptr<const Clock> clock)
      : io_(std::move(io)), clock_(std::move(clock)) {}
  std::shared_ptr<asio::io_context> io_;
  std::shared_ptr<const Clock> clock_;
};

// On a worker of a runtime, the token cancelled when that runtime's quit begins; null on any
// other thread. A send made on a worker ends with it, so no quit waits out a fetch.
const CancelToken* worker_quit_token();

// While it lives, the worker that made it waits out something outside the process (a network
// send, a host's pace, a retry's pause), and a stand-in thread takes the asked jobs (see
// spawn_asked) in its place: the reads a person waits for never queue behind workers that
// sleep. Off the workers it does nothing; inside another one it adds nothing.
class OutsideWait {
 public:
  OutsideWait();
  ~OutsideWait();
  OutsideWait(const OutsideWait&) = delete;
  OutsideWait& operator=(const OutsideWait&) = delete;

 private:
  void* io_ = nullptr;  // the runtime's context when this wait counts
};

struct RuntimeOptions {
  size_t workers = 0;                  // 0: one per available processor, and at least eight
  std::shared_ptr<const Clock> clock;  // null: the system clock
  // Told about an exception that escaped a job; the worker then goes on with the next job.
  // Null: the exception ends the process.
  std::function<void(std::exception_ptr)> on_job_exception;
};

class Runtime {
 public:
  static vek::Result<std::unique_ptr<Runtime>, DataError> create(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  RuntimeHandle handle() const { return RuntimeHandle(io_, clock_); }
  size_t worker_count() const { return workers_.size(); }
  // The stand-ins alive now, for the waits outside (see OutsideWait).
  size_t stand_in_count() const;

  // Stops the I/O context and joins the workers; queued work is dropped. Not from a worker.
  void shutdown();

 private:
  Runtime() = default;
  std::shared_ptr<asio::io_context> io_;
  std::shared_ptr<const Clock> clock_;
  struct WorkGuard;  // keeps the I/O context running while it has no work
  std::unique_ptr<WorkGuard> guard_;
  std::vector<std::thread> workers_;
};

}  // namespace vek::data
