#pragma once
// A process-wide slot written at most once (a second write is ignored) and read from any
// thread afterwards: start-up results the window reads later.

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace vek::app::support {

template <class T>
class SetOnce {
 public:
  // False when the slot was already filled.
  bool set(T value) {
    std::lock_guard lock(mu_);
    if (filled_.load()) return false;
    value_.emplace(std::move(value));
    filled_.store(true);
    return true;
  }
  // Null until filled; afterwards the value never changes.
  const T* get() const { return filled_.load() ? &*value_ : nullptr; }

 private:
  std::mutex mu_;
  std::atomic<bool> filled_{false};
  std::optional<T> value_;
};

}  // namespace vek::app::support
