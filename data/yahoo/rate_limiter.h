#pragma once
// The market-data client's request pacing: whole permits per second with a burst of as
// many, the bucket starting full. Waiting never refuses; it only delays.

#include <cstdint>
#include <memory>

#include "data/clock.h"
#include "data/net/gcra.h"
#include "data/yahoo/client.h"

namespace vek::data::yahoo {

class TokenBucketLimiter final : public RequestRateLimiter {
 public:
  // A quota of 0 stands for 2.
  TokenBucketLimiter(uint32_t per_second, std::shared_ptr<const Clock> clock);
  // Sleeps on the clock until a permit is taken; a permit is never given back. On a worker
  // of a runtime whose quit began it returns at once, since the send after it ends anyway.
  void acquire() override;

 private:
  net::Gcra gcra_;
  std::shared_ptr<const Clock> clock_;
};

}  // namespace vek::data::yahoo
