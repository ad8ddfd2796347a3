/*
 * Keeps a token count that is refilled from the elapsed time whenever a caller asks, so no timer
 * is needed. A refused caller gets the wait until a whole token is there, which rate_limited turns
 * into the agent's error.
 */
#include "agent/rate.h"

#include <algorithm>

namespace vek::agent {

// A null clock selects the shared system clock. The first reading goes through clock_, as the
// parameter has been moved from by then, so clock_ must stay declared before last_.
RateBucket::RateBucket(std::shared_ptr<const vek::data::Clock> clock, uint32_t capacity, uint32_t per_minute)
    : clock_(clock ? std::move(clock) : vek::data::SystemClock::shared()),
      capacity_(capacity),
      per_minute_(per_minute),
      tokens_(static_cast<double>(capacity)),
      last_(clock_->now()) {}

std::optional<std::chrono::nanoseconds> RateBucket::try_take() {
  using namespace std::chrono;
  std::lock_guard lock(mu_);
  const auto now = clock_->now();
  // A clock that went backwards counts as no time passed, so it cannot take tokens away.
  const double elapsed = now > last_ ? duration<double>(now - last_).count() : 0.0;
  tokens_ = std::min(static_cast<double>(capacity_), tokens_ + elapsed * per_minute_ / 60.0);
  last_ = clock_->now();
  if (tokens_ >= 1.0) {
    tokens_ -= 1.0;
    return std::nullopt;
  }
  // Without a refill no token will ever come, and the division below would be by zero; the longest
  // duration stands for never.
  if (per_minute_ == 0) return nanoseconds::max();
  // With 0.4 tokens at 30 a minute, 0.6 * 60 / 30 gives 1.2 s, which rate_limited reports as 2s.
  const double wait_s = (1.0 - tokens_) * 60.0 / per_minute_;
  return duration_cast<nanoseconds>(duration<double>(wait_s));
}

// The count as the last try_take left it; the refill since then is not included.
double RateBucket::tokens() const {
  std::lock_guard lock(mu_);
  return tokens_;
}

AgentError rate_limited(std::chrono::nanoseconds wait) {
  using namespace std::chrono;
  // Whole seconds, rounded up: 0.2 s reads 1, exactly 3 s reads 3.
  const auto secs = ceil<seconds>(wait).count();
  return AgentError{"research rate limit exceeded, retry after " + std::to_string(secs) + "s", false,
                    ErrorCode::RateLimited};
}

}  // namespace vek::agent
