/*
 * Answers a request for price bars from the client's cache, or fetches them from the chart source
 * and caches the result. The window is first widened or shifted to bar bounds by
 * align_period_bounds, and that aligned window both names the cache entry and is what gets
 * requested. On a miss, control passes through the rate limiter, the range checks and the timed
 * request, then each quote is converted to a bar. The cache is written only after the conversion,
 * so error returns leave it unchanged.
 */
#include "data/yahoo/bar_fetch.h"

#include <limits>
#include <optional>
#include <string>

#include "log/log.h"

namespace vek::data::yahoo {

namespace {
namespace bar_fetch_detail {

constexpr std::string_view kLogTarget = "vek_data::yahoo";

// The request's date type holds the years -9999 to 9999.
constexpr int64_t kMinRequestSeconds = -377705116800;  // -9999-01-01T00:00:00Z
constexpr int64_t kEndRequestSeconds = 253402300800;   // 10000-01-01T00:00:00Z, excluded

// Returns the reason for a refusal, or nothing when the time is usable. The end is exclusive:
// 253402300799 passes and 253402300800 is refused.
std::optional<std::string> out_of_range(int64_t seconds) {
  if (seconds >= kMinRequestSeconds && seconds < kEndRequestSeconds) return std::nullopt;
  return std::to_string(seconds) + " s is outside the years -9999 to 9999";
}

// The instant of a quote's Unix time, when the instant type can hold it.
std::optional<core::Instant> quote_instant(int64_t seconds) {
  using std::chrono::nanoseconds;
  // The largest whole second whose nanosecond count fits in 64 bits, 9223372036; the test must
  // precede the multiplication below, which would otherwise overflow.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000;
  if (seconds > kLimit || seconds < -kLimit) return std::nullopt;
  return core::Instant(nanoseconds(seconds * 1'000'000'000));
}

}  // namespace bar_fetch_detail
}  // namespace

vek::Result<std::vector<core::PriceBar>, core::CoreError> fetch_bars(const YahooClient& client,
                                                                     std::string_view symbol,
                                                                     std::string_view interval, int64_t start,
                                                                     int64_t end) {
  using namespace bar_fetch_detail;  // NOLINT: function scope
  // Requests whose bounds align to the same values share one cache entry. The unaligned bounds are
  // used further down only for the range checks and the warning.
  const auto [aligned_start, aligned_end] = align_period_bounds(interval, start, end);
  const std::string key = std::string(symbol) + ":" + std::string(interval) + ":" +
                          std::to_string(aligned_start) + ":" + std::to_string(aligned_end);
  BarCache& cache = client.bar_cache();
  // A hit returns before the rate limiter, so repeated requests neither wait nor reach the
  // service.
  if (auto cached = cache.fresh(key, client.clock().now())) return std::move(*cached);

  wait_rate_limit(client);
  log::debug(kLogTarget, "fetching yahoo bars",
             {{"ticker", std::string(symbol)}, {"interval", std::string(interval)}});

  if (auto bad = out_of_range(start))
    return Err(core::CoreError::invalid_input("invalid start timestamp: " + *bad));
  if (auto bad = out_of_range(end))
    return Err(core::CoreError::invalid_input("invalid end timestamp: " + *bad));

  // Set after the rate limiter's wait, so time spent queuing does not use up the 15 s.
  const auto deadline = client.clock().now() + kBarFetchDeadline;
  // The aligned window, so the cached answer covers every window its key stands for.
  auto answer = client.chart_source().chart_history(symbol, aligned_start, aligned_end, interval, deadline);
  // The clock is read again because the source may return after the deadline without reporting a
  // timeout. An answer that arrives after 16 s is dropped and reported as timed out, even if it is
  // complete.
  const bool late = client.clock().now() > deadline;
  if (late || (!answer && answer.error().kind == ChartHistoryError::Kind::TimedOut))
    return Err(
        core::CoreError::network("yahoo bars fetch for " + std::string(symbol) + ": request timed out"));
  if (!answer) {
    const auto& e = answer.error();
    if (e.kind == ChartHistoryError::Kind::Unreadable)
      return Err(
          core::CoreError::invalid_input("yahoo bars parse for " + std::string(symbol) + ": " + e.message));
    return Err(core::CoreError::network("yahoo bars fetch for " + std::string(symbol) + ": " + e.message));
  }

  std::vector<core::PriceBar> bars;
  bars.reserve(answer->size());
  uint64_t skipped = 0;
  for (const auto& q : *answer) {
    auto ts = quote_instant(q.timestamp);
    if (!ts) {
      ++skipped;
      continue;
    }
    core::PriceBar b;
    b.security_id = core::SecurityId(std::string(symbol));
    b.ts = *ts;
    b.open = q.open;
    b.high = q.high;
    b.low = q.low;
    b.close = q.close;
    // A zero or negative adjusted close is not copied, so the field keeps the record's default.
    if (q.adjclose.is_positive()) b.adjclose = q.adjclose;
    b.volume = q.volume;
    b.source = "yahoo";
    bars.push_back(std::move(b));
  }
  if (skipped != 0)
    log::warn(kLogTarget, "skipped yahoo bars with out-of-range times",
              {{"ticker", std::string(symbol)},
               {"interval", std::string(interval)},
               {"skipped", std::to_string(skipped)}});
  if (bars.empty())
    log::warn(kLogTarget, "yahoo returned 0 bars",
              {{"ticker", std::string(symbol)},
               {"start", std::to_string(start)},
               {"end", std::to_string(end)},
               {"interval", std::string(interval)}});

  // A new reading, since the request may have taken seconds: the entry's age counts from when the
  // bars arrived, not from when they were asked for.
  const auto now = client.clock().now();
  cache.insert(key, BarCache::Entry{bars, now, client.config().bars_ttl});
  // Checked after the insert, so the new entry counts towards the limit. Expired entries go first;
  // the oldest ones are removed only if that did not bring the cache back within kMaxEntries.
  if (cache.size() > BarCache::kMaxEntries) {
    cache.remove_expired(now);
    if (cache.size() > BarCache::kMaxEntries) cache.remove_oldest(BarCache::kMaxEntries);
  }
  return bars;
}

}  // namespace vek::data::yahoo
