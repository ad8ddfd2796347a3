/*
 * Provides the waits, cancellation and date arithmetic behind the clocks. ManualClock records its
 * sleepers and callbacks under mu_; a new entry or a move of the time notifies cv_, on which both
 * the sleepers and wait_for_sleepers wait. Callbacks that have come due are taken out under the
 * lock and run after it is released, so they may use the clock themselves.
 */
#include "data/clock.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <ctime>
#include <optional>
#include <thread>

#include "data/runtime.h"

namespace vek::data {

core::Date local_calendar_date(std::chrono::system_clock::time_point wall) {
  return core::calendar_date(std::chrono::time_point_cast<std::chrono::nanoseconds>(wall));
}

core::Date local_today() { return local_calendar_date(SystemClock().wall()); }

core::Date utc_date_of(int64_t seconds) {
  constexpr int64_t kDay = 86400;
  int64_t days = seconds / kDay;
  // Division rounds toward zero, so a negative remainder needs one day less: second -1 gives day
  // 0, corrected to -1, which is 1969-12-31.
  if (seconds % kDay < 0) --days;
  // Far past the years an instant holds: no calendar arithmetic on a wild day count.
  constexpr int64_t kLimit = 400LL * 366;
  // The bound is 439200 days, some 1200 years either side of 1970. It only keeps the conversion
  // sane; in_time_range makes the exact check.
  if (days > kLimit * 3 || days < -kLimit * 3) return local_today();
  const core::Date date{std::chrono::sys_days(std::chrono::days(days))};
  return core::in_time_range(date) ? date : local_today();
}

// The wakers run with mu_ held, which is what lets remove() promise that none is still running. A
// waker must therefore not call on_cancel or remove on the same token, as both take mu_. Later
// calls find the flag set and do nothing.
void CancelToken::cancel() {
  std::lock_guard lock(mu_);
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  for (auto& [id, wake] : wakers_) wake();
}

uint64_t CancelToken::on_cancel(std::function<void()> wake) const {
  std::lock_guard lock(mu_);
  // Tested under the lock, so a cancel cannot slip in between the test and the insertion. Real ids
  // start at 1, which makes remove(0) harmless.
  if (cancelled()) {
    wake();
    return 0;
  }
  uint64_t id = next_id_++;
  wakers_.emplace_back(id, std::move(wake));
  return id;
}

void CancelToken::remove(uint64_t id) const {
  std::lock_guard lock(mu_);
  std::erase_if(wakers_, [id](const auto& w) { return w.first == id; });
}

void Clock::call_at(asio::io_context& io, TimePoint until, std::function<void()> wake) const {
  auto timer = std::make_shared<asio::steady_timer>(io);
  timer->expires_after(until - now());
  // The handler holds the timer's shared_ptr, which keeps the timer alive until it fires; an
  // aborted wait does not call wake.
  timer->async_wait([timer, wake = std::move(wake)](const std::error_code& ec) {
    if (!ec) wake();
  });
}

Wake SystemClock::sleep_until(TimePoint until, const CancelToken* cancel) const {
  std::optional<OutsideWait> waiting;
  if (until > now()) waiting.emplace();
  if (!cancel) {
    std::this_thread::sleep_until(until);
    return Wake::Reached;
  }
  std::mutex mu;
  std::condition_variable cv;
  bool woken = false;
  // Registered before mu is locked, because a token already cancelled runs this at once on the
  // same thread and it takes mu.
  uint64_t id = cancel->on_cancel([&] {
    std::lock_guard lock(mu);
    woken = true;
    cv.notify_all();
  });
  {
    std::unique_lock lock(mu);
    cv.wait_until(lock, until, [&] { return woken; });
  }
  // Must come before mu, cv and woken go out of scope, since the waker refers to them.
  cancel->remove(id);
  return cancel->cancelled() ? Wake::Cancelled : Wake::Reached;
}

Wake ManualClock::sleep_until(TimePoint until, const CancelToken* cancel) const {
  uint64_t id = 0;
  if (cancel) {
    id = cancel->on_cancel([this] {
      // Taking mu_ keeps the notice from falling between a sleeper's test of the token and its
      // wait, where it would be lost.
      std::lock_guard lock(mu_);
      cv_.notify_all();
    });
  }
  bool cancelled = false;
  {
    std::unique_lock lock(mu_);
    sleeping_.push_back(until);
    cv_.notify_all();  // wait_for_sleepers watches the list
    cv_.wait(lock, [&] { return steady_ >= until || (cancel && cancel->cancelled()); });
    // Time wins here: if the clock has reached `until`, the result is Reached even when the token
    // is cancelled too.
    cancelled = steady_ < until;
    sleeping_.erase(std::find(sleeping_.begin(), sleeping_.end(), until));
  }
  // Called with mu_ released: cancel() holds the token's mutex while its waker takes mu_, so the
  // opposite order could deadlock.
  if (cancel) cancel->remove(id);
  return cancelled ? Wake::Cancelled : Wake::Reached;
}

void ManualClock::call_at(asio::io_context& io, TimePoint until, std::function<void()> wake) const {
  std::lock_guard lock(mu_);
  if (steady_ >= until) {
    // Never inline: the caller may hold what `wake` takes.
    asio::post(io, std::move(wake));
    return;
  }
  pending_.push_back({until, std::move(wake)});
  cv_.notify_all();  // wait_for_sleepers watches these too
}

// The caller holds mu_. With callbacks at 5, 3 and 9 and the clock at 5, it returns those for 3
// and 5 and leaves 9; the stable sort keeps callbacks for the same time in the order they were
// added.
std::vector<std::function<void()>> ManualClock::take_due_locked() {
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Pending& a, const Pending& b) { return a.at < b.at; });
  std::vector<std::function<void()>> due;
  auto first_later =
      std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.at > steady_; });
  for (auto it = pending_.begin(); it != first_later; ++it) due.push_back(std::move(it->wake));
  pending_.erase(pending_.begin(), first_later);
  return due;
}

void ManualClock::run_due(std::vector<std::function<void()>> due) {
  for (auto& wake : due) wake();
}

void ManualClock::advance(std::chrono::nanoseconds d) {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mu_);
    steady_ += d;
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    cv_.notify_all();
    due = take_due_locked();
  }
  run_due(std::move(due));
}

void ManualClock::advance_to(TimePoint t) {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mu_);
    if (t <= steady_) return;
    // The wall clock moves first, because the distance is taken from the old steady_.
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(t - steady_);
    steady_ = t;
    cv_.notify_all();
    due = take_due_locked();
  }
  run_due(std::move(due));
}

bool ManualClock::advance_to_next_sleeper() {
  std::optional<TimePoint> next;
  {
    std::lock_guard lock(mu_);
    for (TimePoint t : sleeping_) {
      if (t > steady_ && (!next || t < *next)) next = t;
    }
    for (const Pending& p : pending_) {
      if (p.at > steady_ && (!next || p.at < *next)) next = p.at;
    }
  }
  // The lock is released by now, as advance_to takes it again.
  if (!next) return false;
  advance_to(*next);
  return true;
}

// A thread whose time has come stays in sleeping_ until it runs again, so only later times count.
// Callbacks need no such test, as a move removes the due ones under the same lock.
size_t ManualClock::sleepers_locked() const {
  return static_cast<size_t>(
             std::count_if(sleeping_.begin(), sleeping_.end(), [&](TimePoint t) { return t > steady_; })) +
         pending_.size();
}

size_t ManualClock::sleepers() const {
  std::lock_guard lock(mu_);
  return sleepers_locked();
}

bool ManualClock::wait_for_sleepers(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, limit, [&] { return sleepers_locked() >= n; });
}

}  // namespace vek::data
