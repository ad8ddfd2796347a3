/*
 * Grants or refuses permits by comparing one stored arrival time with now, and offers a loop that
 * sleeps until a permit is granted, the wait is cancelled or the deadline rules it out.
 */
#include "data/net/gcra.h"

#include <algorithm>
#include <limits>

namespace vek::data::net {

namespace {
namespace gcra_detail {
int64_t gcra_ns(Gcra::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}
}  // namespace gcra_detail
}  // namespace

// Raising burst to 1 before subtracting keeps the unsigned value from wrapping. The minimum start
// time lies before any real now, so the bucket begins full.
Gcra::Gcra(std::chrono::nanoseconds interval, uint32_t burst)
    : interval_(std::max(interval, std::chrono::nanoseconds(1))),
      tolerance_(interval_ * (std::max<uint32_t>(burst, 1) - 1)),
      tat_(std::numeric_limits<int64_t>::min()) {}

Gcra Gcra::per_second(uint32_t per_second) {
  return Gcra(std::chrono::nanoseconds(std::chrono::seconds(1)) / std::max<uint32_t>(per_second, 1),
              per_second);
}

Gcra::Admission Gcra::reserve(TimePoint now) {
  using namespace gcra_detail;  // NOLINT: function scope
  const int64_t t = gcra_ns(now);
  const int64_t interval = interval_.count();
  const int64_t tolerance = tolerance_.count();
  int64_t tat = tat_.load(std::memory_order_acquire);
  while (true) {
    // A fresh or long-idle bucket counts from now: the burst is whole again.
    int64_t from = std::max(tat, t);
    // With 200 ms intervals and a burst of 5 the tolerance is 800 ms. Five calls at 0 see 0, 200,
    // 400, 600 and 800 and pass; the sixth sees 1000 and is told to retry at 200.
    if (from - t > tolerance) {
      return Admission{false, TimePoint(std::chrono::nanoseconds(from - tolerance))};
    }
    // A failed exchange reloads tat, so the next round decides on the current value.
    if (tat_.compare_exchange_weak(tat, from + interval, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
      return Admission{true, now};
    }
  }
}

PermitEnd wait_for_permit(Gcra& gcra, const Clock& clock, const CancelToken* cancel,
                          std::optional<Clock::TimePoint> deadline) {
  while (true) {
    if (cancel && cancel->cancelled()) return PermitEnd::Cancelled;
    // retry_at reserves nothing: another caller may take that permit first, hence the new attempt
    // after each sleep.
    Gcra::Admission a = gcra.reserve(clock.now());
    if (a.granted) return PermitEnd::Granted;
    if (deadline && a.retry_at > *deadline) return PermitEnd::PastDeadline;
    if (clock.sleep_until(a.retry_at, cancel) == Wake::Cancelled) return PermitEnd::Cancelled;
  }
}

}  // namespace vek::data::net
