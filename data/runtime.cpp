#include "data/runtime.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/processors.h"

namespace vek::data {

struct Runtime::WorkGuard {
  asio::executor_work_guard<asio::io_context::executor_type> guard;
};

namespace {

// The runtime's I/O context, which can drop the work still queued when the runtime stops. A
// queued handler may hold a handle of the runtime: the context would then keep itself, and
// everything the handler holds (a database, an index's write lock), alive for good.
class RuntimeIo final : public asio::io_context {
 public:
  explicit RuntimeIo(int concurrency) : asio::io_context(concurrency) {}
  // Destroys every handler not yet run, timers' included; the context stays usable for
  // handles, and what they post later is dropped with it.
  void drop_queued_work() {
    shutdown();
    std::deque<std::function<void()>> asked, background;
    {
      std::lock_guard lock(lanes_mu_);
      closed_ = true;
      asked.swap(asked_);
      background.swap(background_);
    }
    // Destroyed here, outside the lock: what a job held may post again, and is dropped.
  }

  CancelToken quit;
  std::atomic<size_t> reads_dropped{0};
  // Told about an exception that escaped a job; null: it ends the process.
  std::function<void(std::exception_ptr)> on_job_exception;

  // A worker begins or ends waiting outside the process. While some wait, as many stand-ins
  // (up to a bound) take the asked jobs; each leaves once fewer wait, between two jobs.
  // Background work stays with the workers: stand-ins running it too took the window's
  // processor from it on two cores.
  void outside_wait_begins();
  void outside_wait_ends();
  // No stand-in starts any more; those alive finish their job and are joined.
  void join_stand_ins();
  size_t stand_ins_alive() {
    std::lock_guard lock(stand_in_mu_);
    return stand_ins_alive_;
  }
  // Only a context run by more than one thread may have stand-ins.
  bool may_stand_in = false;

  // Every job but a timer's goes through these two lanes: a posted turn takes the next job,
  // one asked for by a person first, so that one waits only for the jobs already running.
  enum class Lane { Background, Asked };
  void enqueue(Lane lane, std::function<void()> job) {
    {
      std::lock_guard lock(lanes_mu_);
      if (closed_) return;  // `job` goes with this frame, outside the lock
      (lane == Lane::Asked ? asked_ : background_).push_back(std::move(job));
    }
    if (lane == Lane::Asked) asked_came_.notify_one();
    asio::post(static_cast<asio::io_context&>(*this), [this] { run_next(); });
  }

  // The next asked job for a stand-in, waiting at most `linger` for one; none once the lanes
  // close. The turn posted with it then finds one job fewer, and takes the next.
  std::function<void()> take_asked(std::chrono::milliseconds linger) {
    std::unique_lock lock(lanes_mu_);
    asked_came_.wait_for(lock, linger, [this] { return closed_ || !asked_.empty(); });
    if (closed_ || asked_.empty()) return {};
    std::function<void()> job = std::move(asked_.front());
    asked_.pop_front();
    return job;
  }
  // What is posted from now on is dropped, and a stand-in waiting for a job stops waiting.
  void close_lanes() {
    {
      std::lock_guard lock(lanes_mu_);
      closed_ = true;
    }
    asked_came_.notify_all();
  }

 private:
  // After this many asked jobs in a row with background work waiting, one of that goes.
  static constexpr size_t kAskedInARow = 4;

  void run_next() {
    std::function<void()> job;
    {
      std::lock_guard lock(lanes_mu_);
      const bool asked = !asked_.empty() && (background_.empty() || asked_in_a_row_ < kAskedInARow);
      std::deque<std::function<void()>>& from = asked ? asked_ : background_;
      if (from.empty()) return;
      job = std::move(from.front());
      from.pop_front();
      asked_in_a_row_ = asked ? asked_in_a_row_ + 1 : 0;
    }
    job();
  }

  std::mutex lanes_mu_;
  std::condition_variable asked_came_;
  std::deque<std::function<void()>> asked_;
  std::deque<std::function<void()>> background_;
  size_t asked_in_a_row_ = 0;
  bool closed_ = false;

  struct StandIn {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void stand_in_runs(const std::shared_ptr<std::atomic<bool>>& done);
  std::mutex stand_in_mu_;
  size_t outside_waits_ = 0;
  size_t stand_ins_alive_ = 0;
  size_t stand_ins_started_ = 0;
  bool stand_ins_closed_ = false;
  std::vector<StandIn> stand_ins_;
};

RuntimeIo& runtime_io(asio::io_context& io) { return static_cast<RuntimeIo&>(io); }

thread_local const CancelToken* this_worker_quit = nullptr;
thread_local RuntimeIo* this_worker_io = nullptr;
thread_local int outside_wait_depth = 0;

// Jobs that wait out the network's pace sleep on a worker: the sync cycle, the overview
// sweep, the history fetches. As many stand-ins as sleep take the asked jobs; this many at
// most, for a burst of fetches that all wait at once.
constexpr size_t kMostStandIns = 32;
// A stand-in with no job this long leaves if fewer workers wait than stand-ins run: a send
// that ends and another that begins at once find it still there.
constexpr std::chrono::milliseconds kStandInLinger{200};

// Five steps below the window's thread: on two processors a start's loads ran on every
// worker at once and the window waited for a processor for most of a turn; now it is
// scheduled first, and the workers still take every cycle it leaves.
constexpr int kWorkerNice = 5;

// The calling thread `steps` below where it runs now; a thread that may not go lower stays.
void lower_this_thread(int steps) {
  const auto self = static_cast<id_t>(::gettid());
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  (void)::setpriority(PRIO_PROCESS, self, std::min(19, now + steps));
}

// What every thread that takes the context's jobs is: named, lowered, with the quit's token.
void become_worker(RuntimeIo& io, const std::string& name) {
  this_worker_quit = &io.quit;
  this_worker_io = &io;
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
  lower_this_thread(kWorkerNice);
}

// Runs `turn` until it returns, each escaped exception told to the context's handler.
template <class Turn>
void run_reporting(RuntimeIo& io, Turn&& turn) {
  while (true) {
    if (!io.on_job_exception) {
      turn();
      return;
    }
    try {
      turn();
      return;
    } catch (...) {
      io.on_job_exception(std::current_exception());
    }
  }
}

void RuntimeIo::outside_wait_begins() {
  std::lock_guard lock(stand_in_mu_);
  ++outside_waits_;
  if (!may_stand_in || stand_ins_closed_ || stopped() ||
      stand_ins_alive_ >= std::min(outside_waits_, kMostStandIns))
    return;
  // Those that left are joined here, so that finished threads do not pile up.
  std::erase_if(stand_ins_, [](StandIn& s) {
    if (!s.done->load(std::memory_order_acquire)) return false;
    s.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    stand_ins_.push_back({std::thread([this, done] { stand_in_runs(done); }), done});
    ++stand_ins_alive_;
  } catch (const std::system_error&) {
    // No thread to be had: the jobs wait for the workers, as they did.
  }
}

void RuntimeIo::outside_wait_ends() {
  std::lock_guard lock(stand_in_mu_);
  --outside_waits_;
}

void RuntimeIo::stand_in_runs(const std::shared_ptr<std::atomic<bool>>& done) {
  size_t number = 0;
  {
    std::lock_guard lock(stand_in_mu_);
    number = stand_ins_started_++;
  }
  become_worker(*this, "vek-standin-" + std::to_string(number % 100));
  run_reporting(*this, [this, &done] {
    while (true) {
      {
        std::lock_guard lock(stand_in_mu_);
        if (stand_ins_closed_ || stopped() || stand_ins_alive_ > outside_waits_) {
          --stand_ins_alive_;
          done->store(true, std::memory_order_release);
          return;
        }
      }
      if (std::function<void()> job = take_asked(kStandInLinger)) job();
    }
  });
}

void RuntimeIo::join_stand_ins() {
  std::vector<StandIn> all;
  {
    std::lock_guard lock(stand_in_mu_);
    stand_ins_closed_ = true;
    all.swap(stand_ins_);
  }
  close_lanes();
  for (StandIn& s : all) s.thread.join();
}

// A periodic task between two ticks: nothing but what the next tick needs. The runtime
// and the clock are held weakly, so a pending tick keeps neither alive.
struct EveryState {
  std::weak_ptr<asio::io_context> io;
  std::weak_ptr<const Clock> clock;
  std::chrono::nanoseconds period{};
  std::function<void()> tick;
  Clock::TimePoint next{};
};

void every_tick(const std::shared_ptr<EveryState>& state) {
  auto io = state->io.lock();
  auto clock = state->clock.lock();
  if (!io || !clock || io->stopped()) return;
  state->tick();
  const Clock::TimePoint now = clock->now();
  state->next += state->period;
  if (state->next <= now) state->next = now + state->period;
  clock->call_at(*io, state->next, [state] { every_tick(state); });
}

}  // namespace

bool RuntimeHandle::stopped() const { return !io_ || io_->stopped(); }

std::function<bool()> RuntimeHandle::stopping() const {
  return [weak = std::weak_ptr<asio::io_context>(io_)] {
    const auto io = weak.lock();
    return !io || io->stopped() || runtime_io(*io).quit.cancelled();
  };
}

void RuntimeHandle::post(std::function<void()> job) const {
  runtime_io(*io_).enqueue(RuntimeIo::Lane::Background, std::move(job));
}

namespace {
// A read dropped unrun once the quit began. The context runs its handlers, so it outlives
// each of them: no handle is kept.
std::function<void()> dropped_at_quit(RuntimeIo* io, std::function<void()> job) {
  return [io, job = std::move(job)] {
    if (io->quit.cancelled()) {
      io->reads_dropped.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    job();
  };
}
}  // namespace

void RuntimeHandle::post_read(std::function<void()> job) const {
  RuntimeIo& io = runtime_io(*io_);
  io.enqueue(RuntimeIo::Lane::Background, dropped_at_quit(&io, std::move(job)));
}

void RuntimeHandle::post_asked(std::function<void()> job) const {
  RuntimeIo& io = runtime_io(*io_);
  io.enqueue(RuntimeIo::Lane::Asked, dropped_at_quit(&io, std::move(job)));
}

void RuntimeHandle::begin_quit() const {
  if (io_) runtime_io(*io_).quit.cancel();
}

bool RuntimeHandle::quitting() const { return io_ && runtime_io(*io_).quit.cancelled(); }

size_t RuntimeHandle::reads_dropped() const {
  return io_ ? runtime_io(*io_).reads_dropped.load(std::memory_order_relaxed) : 0;
}

const CancelToken* worker_quit_token() { return this_worker_quit; }

void RuntimeHandle::run_every(std::chrono::nanoseconds period, std::function<void()> tick) const {
  auto state = std::make_shared<EveryState>();
  state->io = io_;
  state->clock = clock_;
  state->period = period;
  state->tick = std::move(tick);
  state->next = clock_->now();
  asio::post(*io_, [state] { every_tick(state); });
}

std::shared_ptr<const Clock> SystemClock::shared() {
  static const auto clock = std::make_shared<const SystemClock>();
  return clock;
}

namespace {

// Sleeping workers cost no processor time: on two processors two fetches that wait held
// every worker for seconds at each start, and the background work queued behind them.
constexpr size_t kLeastWorkers = 8;

}  // namespace

OutsideWait::OutsideWait() {
  if (!this_worker_io || outside_wait_depth++ > 0) return;
  io_ = this_worker_io;
  static_cast<RuntimeIo*>(io_)->outside_wait_begins();
}

OutsideWait::~OutsideWait() {
  if (!this_worker_io) return;
  --outside_wait_depth;
  if (io_) static_cast<RuntimeIo*>(io_)->outside_wait_ends();
}

vek::Result<std::unique_ptr<Runtime>, DataError> Runtime::create(RuntimeOptions options) {
  std::unique_ptr<Runtime> rt(new Runtime());
  size_t n = options.workers ? options.workers : std::max(core::available_processors(), kLeastWorkers);
  rt->clock_ = options.clock ? options.clock : SystemClock::shared();
  try {
    auto io = std::make_shared<RuntimeIo>(static_cast<int>(n));
    io->on_job_exception = options.on_job_exception;
    io->may_stand_in = n > 1;
    rt->io_ = std::move(io);
    rt->guard_ = std::make_unique<WorkGuard>(WorkGuard{asio::make_work_guard(*rt->io_)});
    for (size_t i = 0; i < n; ++i) {
      rt->workers_.emplace_back([io = rt->io_, i] {
        RuntimeIo& own = runtime_io(*io);
        become_worker(own, "vek-worker-" + std::to_string(i));
        run_reporting(own, [&own] { own.run(); });
      });
    }
  } catch (const std::exception& e) {
    // Threads already started must not outlive a half-built runtime.
    rt->shutdown();
    return vek::Err{DataError::other(std::string("the worker threads could not start: ") + e.what())};
  }
  return rt;
}

Runtime::~Runtime() { shutdown(); }

size_t Runtime::stand_in_count() const { return io_ ? static_cast<RuntimeIo&>(*io_).stand_ins_alive() : 0; }

void Runtime::shutdown() {
  guard_.reset();
  if (io_) io_->stop();
  for (auto& t : workers_) {
    if (t.joinable()) t.join();
  }
  workers_.clear();
  // No worker waits any more, so none starts a stand-in after these.
  if (io_) static_cast<RuntimeIo&>(*io_).join_stand_ins();
  // Nothing runs any more: what is queued goes now, not with the context.
  if (io_) static_cast<RuntimeIo&>(*io_).drop_queued_work();
}

}  // namespace vek::data
