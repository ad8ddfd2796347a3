#pragma once
// The research budget: a token bucket that every live research fetch made for an agent
// draws from. One bucket serves every session of a server start, so reconnecting gives an
// agent no fresh burst.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "agent/error.h"
#include "data/clock.h"

namespace vek::agent {

inline constexpr uint32_t kResearchBurst = 5;
inline constexpr uint32_t kResearchPerMinute = 30;

class RateBucket {
 public:
  // A full bucket: `capacity` tokens, refilled continuously at `per_minute`.
  RateBucket(std::shared_ptr<const vek::data::Clock> clock, uint32_t capacity, uint32_t per_minute);
  RateBucket(const RateBucket&) = delete;
  RateBucket& operator=(const RateBucket&) = delete;

  // Takes one token (none: granted), or says how long until one is there. Never waits.
  std::optional<std::chrono::nanoseconds> try_take();
  double tokens() const;

 private:
  std::shared_ptr<const vek::data::Clock> clock_;
  const uint32_t capacity_;
  const uint32_t per_minute_;
  mutable std::mutex mu_;
  double tokens_;
  vek::data::Clock::TimePoint last_;
};

// rate_limited "research rate limit exceeded, retry after Ns", the wait rounded up to
// whole seconds.
AgentError rate_limited(std::chrono::nanoseconds wait);

}  // namespace vek::agent
