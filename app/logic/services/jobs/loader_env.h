#pragma once
// What the window's read loaders reach: the database, the mailbox, the market-data and
// company-data clients (each optional) and the clock. Loaders publish what the database
// holds first and go to the network afterwards; their failures are logged, never toasted.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/logic/services/background/market_data.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/sync_fundamentals/fetch.h"
#include "data/yahoo_overview/fetch.h"

namespace vek::app::jobs {

// An instant as whole seconds since the epoch, as the market-data store keeps them.
inline int64_t unix_seconds(core::Instant t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The monotonic instant of the last network attempt per key, kept for the whole run.
class FetchThrottle {
 public:
  using TimePoint = data::Clock::TimePoint;
  explicit FetchThrottle(std::chrono::seconds window = std::chrono::seconds(1800)) : window_(window) {}

  // Tests and records the key in one step: false (nothing changed) when the key was tried
  // less than the window ago, or at an instant ahead of `now`.
  bool try_begin(const std::string& key, TimePoint now);
  // The two halves as separate steps, for callers that look before they decide.
  bool throttled(const std::string& key, TimePoint now) const;
  void mark(const std::string& key, TimePoint now);

 private:
  bool throttled_locked(const std::string& key, TimePoint now) const;
  std::chrono::seconds window_;
  mutable std::mutex mu_;
  std::map<std::string, TimePoint> last_;
};

// Whole milliseconds since `start` on the clock, recorded in the timer.
void record_since(perf::PerfMetric& timer, const data::Clock& clock, data::Clock::TimePoint start);

struct LoaderEnv {
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  std::shared_ptr<background::MarketData> market;  // null: no bars or quotes are fetched
  std::shared_ptr<const data::yahoo_overview::YahooOverviewClient> overview;         // null: never fetched
  std::shared_ptr<const data::sync_fundamentals::FundamentalsSources> fundamentals;  // null: never fetched
  std::shared_ptr<const data::Clock> clock;                                          // null: the system clock
  std::function<std::string()> benchmark_symbol;  // empty: the configured one
  // True once the runtime stops: a job leaves its per-symbol fetches at the next symbol, so a
  // quit does not wait out one request per symbol. Empty: never.
  std::function<bool()> stopping;

  const data::Clock& clock_ref() const { return clock ? *clock : *data::SystemClock::shared(); }
  core::Instant now_utc() const {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock_ref().wall());
  }
  std::string benchmark() const;
  bool stopped() const { return stopping && stopping(); }
};

}  // namespace vek::app::jobs
