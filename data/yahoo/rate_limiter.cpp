/*
 * Paces requests by sleeping on the clock until the limiter's state grants a permit; the wait's
 * result is discarded, so callers proceed either way.
 */
#include "data/yahoo/rate_limiter.h"

#include "data/runtime.h"

namespace vek::data::yahoo {

TokenBucketLimiter::TokenBucketLimiter(uint32_t per_second, std::shared_ptr<const Clock> clock)
    : gcra_(net::Gcra::per_second(per_second == 0 ? 2 : per_second)), clock_(std::move(clock)) {}

void TokenBucketLimiter::acquire() { (void)net::wait_for_permit(gcra_, *clock_, worker_quit_token()); }

}  // namespace vek::data::yahoo
