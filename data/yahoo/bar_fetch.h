#pragma once
// Daily and intraday bars of one symbol from the market-data service, as PriceBar
// records with source "yahoo", through the client's bar cache (keyed by the window
// aligned to bar buckets), its rate limiter and a deadline of 15 s.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/records.h"
#include "core/result.h"
#include "data/yahoo/client.h"

namespace vek::data::yahoo {

inline constexpr std::chrono::seconds kBarFetchDeadline{15};

// The window is Unix seconds. The bars come in the service's order, neither sorted nor
// deduplicated; a quote whose time cannot be represented is skipped (and counted in a
// warning) rather than given a made-up time. Errors: Network for a failed or timed-out
// request, InvalidInput for a window outside the years -9999 to 9999 or an unreadable
// answer. A failed fetch caches nothing; an empty answer is cached like any other.
vek::Result<std::vector<core::PriceBar>, core::CoreError> fetch_bars(const YahooClient& client,
                                                                     std::string_view symbol,
                                                                     std::string_view interval, int64_t start,
                                                                     int64_t end);

}  // namespace vek::data::yahoo
