#pragma once
// Time as the services read it: a monotonic clock for time-outs and rate limits and the
// wall clock for stamps. Waits go through the clock too, so tests move a manual clock
// instead of sleeping.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/datetime.h"

namespace asio {
class io_context;
}

namespace vek::data {

// Set once by whoever gives up on a piece of work; waits and transfers that watch it end
// early. Shared between the one who cancels and the work.
class CancelToken {
 public:
  CancelToken() = default;
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  void cancel();
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // Runs `wake` when the token is cancelled (at once when it already is). Remove it before
  // what it touches goes away; after remove() returns it is not running and never will.
  uint64_t on_cancel(std::function<void()> wake) const;
  void remove(uint64_t id) const;

 private:
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mu_;
  mutable uint64_t next_id_ = 1;
  mutable std::vector<std::pair<uint64_t, std::function<void()>>> wakers_;
};

enum class Wake : uint8_t { Reached, Cancelled };

// The calendar date of `wall` in the system's time zone, and that of now (core::now_utc).
core::Date local_calendar_date(std::chrono::system_clock::time_point wall);
core::Date local_today();

// The UTC date of a second, negative seconds before midnight counting to the day before;
// the local today for a second whose date an instant cannot hold.
core::Date utc_date_of(int64_t seconds);

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual std::chrono::system_clock::time_point wall() const = 0;
  // Blocks the calling thread until now() reaches `until`, or until `cancel` is cancelled.
  virtual Wake sleep_until(TimePoint until, const CancelToken* cancel = nullptr) const = 0;
  // Calls `wake` once now() has reached `until`, holding no thread meanwhile. This arms an
  // Asio timer on `io` for the distance from now(), so `wake` runs on a worker of `io`
  // and is dropped with it; a manual clock overrides it.
  virtual void call_at(asio::io_context& io, TimePoint until, std::function<void()> wake) const;
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  // The one clock's time (core::now_utc), so a test start's offset reaches every reader.
  std::chrono::system_clock::time_point wall() const override {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(core::now_utc());
  }
  Wake sleep_until(TimePoint until, const CancelToken* cancel = nullptr) const override;
  static std::shared_ptr<const Clock> shared();
};

// The wall time of `clock`, or the one clock's (core::now_utc) when there is none.
inline std::chrono::system_clock::time_point wall_of(const Clock* clock) {
  return clock ? clock->wall() : SystemClock().wall();
}
inline std::chrono::system_clock::time_point wall_of(const std::shared_ptr<const Clock>& clock) {
  return wall_of(clock.get());
}

// Starts at the given wall time; moves only when told to. Sleepers wake when the test
// moves the clock past their time; a call_at callback counts as a sleeper and runs on the
// thread that moves the clock there, after the move.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point wall_start = {}) : wall_(wall_start) {}
  TimePoint now() const override {
    std::lock_guard lock(mu_);
    return steady_;
  }
  std::chrono::system_clock::time_point wall() const override {
    std::lock_guard lock(mu_);
    return wall_;
  }
  Wake sleep_until(TimePoint until, const CancelToken* cancel = nullptr) const override;
  void call_at(asio::io_context& io, TimePoint until, std::function<void()> wake) const override;

  void advance(std::chrono::nanoseconds d);
  // Moves to `t` (never backwards).
  void advance_to(TimePoint t);
  // Moves to the earliest time a sleeper waits for; false when nobody sleeps.
  bool advance_to_next_sleeper();

  // Threads sleeping for a time still ahead of now().
  size_t sleepers() const;
  // Waits (in real time, at most `limit`) until at least `n` threads sleep; false on giving up.
  bool wait_for_sleepers(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  size_t sleepers_locked() const;
  // Takes the callbacks whose time has come, to run without the lock.
  std::vector<std::function<void()>> take_due_locked();
  void run_due(std::vector<std::function<void()>> due);
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  TimePoint steady_{};
  std::chrono::system_clock::time_point wall_;
  mutable std::vector<TimePoint> sleeping_;  // one entry per sleeping thread
  struct Pending {
    TimePoint at;
    std::function<void()> wake;
  };
  mutable std::vector<Pending> pending_;  // call_at callbacks not yet due
};

}  // namespace vek::data
