/*
 * One background thread sleeps until the earliest registered time, runs that entry's callback and
 * goes on to the next. A time-ordered queue and an index by id share one mutex. The thread takes
 * an entry out of both before running it, so an entry is either withdrawn or run, not both.
 */
#include "agent/server/deadline.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace vek::agent::server {

namespace {
namespace deadline_detail {

class DeadlineThread {
 public:
  DeadlineThread() : thread_([this] { run(); }) {}
  // Entries still waiting are dropped without being run; a callback already running is waited for.
  ~DeadlineThread() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  DeadlineId add(std::chrono::steady_clock::time_point at, std::function<void()> expire) {
    std::lock_guard lock(mu_);
    const DeadlineId id = next_id_++;
    auto it = queue_.emplace(at, Entry{id, std::move(expire)});
    index_.emplace(id, it);
    // The new entry may be due before the one the thread sleeps on, so the thread is woken to look
    // at the front again.
    cv_.notify_all();
    return id;
  }

  void remove(DeadlineId id) {
    std::lock_guard lock(mu_);
    auto it = index_.find(id);
    if (it == index_.end()) return;
    queue_.erase(it->second);
    index_.erase(it);
  }

 private:
  struct Entry {
    DeadlineId id;
    std::function<void()> expire;
  };
  using Queue = std::multimap<std::chrono::steady_clock::time_point, Entry>;

  void run() {
    std::unique_lock lock(mu_);
    while (!stop_) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = queue_.begin();
      // A copy: the entry may be withdrawn while this thread waits.
      const auto due = first->first;
      if (std::chrono::steady_clock::now() < due) {
        cv_.wait_until(lock, due);
        continue;
      }
      // Moved out first, because the erase below destroys the entry.
      std::function<void()> expire = std::move(first->second.expire);
      index_.erase(first->second.id);
      queue_.erase(first);
      // Unlocked so that the callback can itself set or withdraw deadlines, which take the same
      // mutex.
      lock.unlock();
      expire();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  Queue queue_;
  std::unordered_map<DeadlineId, Queue::iterator> index_;
  DeadlineId next_id_ = 1;
  bool stop_ = false;
  // Declared last so that the mutex, queue and stop flag exist before run() starts using them.
  std::thread thread_;
};

DeadlineThread& deadline_thread() {
  static DeadlineThread t;
  return t;
}

}  // namespace deadline_detail
}  // namespace

DeadlineId set_deadline(std::chrono::steady_clock::time_point at, std::function<void()> expire) {
  return deadline_detail::deadline_thread().add(at, std::move(expire));
}

void withdraw_deadline(DeadlineId id) { deadline_detail::deadline_thread().remove(id); }

}  // namespace vek::agent::server
