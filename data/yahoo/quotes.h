#pragma once
// Current quotes of a list of tickers: fresh ones from the client's quote cache, the others
// from one chart request each (five days of daily bars), at most two at a time, each after
// a permit of the client's limiter and within 15 s of it.
//
// The batch is also known by the names QuoteFetchOutcome, with `fetched` for `attempted`
// and `network_failed` for `network_failures`.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/currency.h"
#include "core/records.h"
#include "data/yahoo/client.h"

namespace vek::data::yahoo {

inline constexpr std::chrono::seconds kQuoteDeadline{15};
inline constexpr size_t kQuoteRequestsInFlight = 2;

struct QuoteBatch {
  // Cache hits first, in request order; then fetched quotes in the order they finished.
  std::vector<core::Quote> quotes;
  std::vector<std::pair<std::string, std::string>> failures;  // ticker, message
  std::vector<std::pair<std::string, std::string>> regions;   // ticker, "United States" or "International"
  std::vector<std::pair<std::string, core::Currency>> currencies;
  uint64_t attempted = 0;         // tickers sent to the service
  uint64_t failed = 0;            // entries of `failures`
  uint64_t network_failures = 0;  // time-outs and failed connections among them
  uint64_t not_asked = 0;         // tickers left out once the service proved unreachable
};

// Failed connections or time-outs, with no answer before them, after which a call asks no more.
inline constexpr size_t kUnreachedBeforeStop = 4;

// Never fails as a whole: every problem is one entry of `failures`. The first
// `kUnreachedBeforeStop` answers all failing to reach the service end the call: the rest
// are counted in `not_asked`. With `force` the
// cache is not read. Plausible fetched quotes are cached under the ticker as written,
// stamped with the call's start; the cache is pruned at the end of every call.
QuoteBatch fetch_quotes(const YahooClient& client, std::span<const std::string> tickers, bool force);
QuoteBatch fetch_quote(const YahooClient& client, std::span<const std::string> tickers);

}  // namespace vek::data::yahoo
