#pragma once
// Pacing by the generic cell rate algorithm: one theoretical arrival time per bucket, kept
// in one atomic word and moved by compare-and-swap, so no lock is taken. A bucket of
// `burst` permits refilled one per `interval`, starting full.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "data/clock.h"

namespace vek::data::net {

class Gcra {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // A zero interval stands for 1 ns; a burst of 0 for 1.
  Gcra(std::chrono::nanoseconds interval, uint32_t burst);
  // At most `per_second` permits a second, with a burst of as many.
  static Gcra per_second(uint32_t per_second);

  struct Admission {
    bool granted = false;
    TimePoint retry_at{};  // when not granted: the earliest instant a permit may be had
  };
  // Takes a permit at `now` if one is there; never waits and never queues. Callers that
  // lose a race simply ask again at the new retry time.
  Admission reserve(TimePoint now);

  std::chrono::nanoseconds interval() const { return interval_; }

 private:
  std::chrono::nanoseconds interval_;
  std::chrono::nanoseconds tolerance_;  // (burst - 1) intervals
  std::atomic<int64_t> tat_;            // ns since the clock's epoch
};

enum class PermitEnd : uint8_t { Granted, Cancelled, PastDeadline };

// Takes a permit, sleeping on `clock` between tries. Gives up at once when the next permit
// would come after `deadline`, or when `cancel` is cancelled.
PermitEnd wait_for_permit(Gcra& gcra, const Clock& clock, const CancelToken* cancel = nullptr,
                          std::optional<Clock::TimePoint> deadline = std::nullopt);

}  // namespace vek::data::net
