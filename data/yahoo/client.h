#pragma once
// The market-data client: its chart history request and request rate limiter (interfaces,
// so tests can inject their own), the connector its quote and search requests use, the
// bar and quote caches it owns, and the window alignment of bar requests.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/decimal.h"
#include "core/records.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/yahoo/error.h"
#include "data/yahoo/quote_cache.h"

namespace vek::data::net {
struct NetEnvironment;
}

namespace vek::data::yahoo {

struct Connector;

// One quote of the service's chart answer, in the service's order.
struct ChartQuote {
  int64_t timestamp = 0;  // Unix seconds
  core::Decimal open;
  core::Decimal high;
  core::Decimal low;
  core::Decimal close;
  core::Decimal adjclose;
  int64_t volume = 0;
  friend bool operator==(const ChartQuote&, const ChartQuote&) = default;
};

struct ChartHistoryError {
  enum class Kind : uint8_t {
    Request,     // network, HTTP, or a host refused by the outbound allowlist
    Unreadable,  // an answer without a readable quote list
    TimedOut,    // the deadline passed before the answer was complete
  };
  Kind kind = Kind::Request;
  std::string message;
};

// The chart history request. The window is sent exactly as given (Unix seconds, years
// -9999 to 9999); an implementation gives up at `deadline` on the client's clock.
class ChartHistorySource {
 public:
  virtual ~ChartHistorySource() = default;
  virtual vek::Result<std::vector<ChartQuote>, ChartHistoryError> chart_history(
      std::string_view symbol, int64_t start, int64_t end, std::string_view interval,
      std::chrono::steady_clock::time_point deadline) = 0;
  // The currency code the last answer for the symbol (as written) gave its prices in; none
  // before an answer or when the answer named none.
  virtual std::optional<std::string> answer_currency(std::string_view /*symbol*/) const {
    return std::nullopt;
  }
};

// Every request of the client first waits for one permit; it never refuses, only delays.
class RequestRateLimiter {
 public:
  virtual ~RequestRateLimiter() = default;
  virtual void acquire() = 0;
};

struct YahooClientConfig {
  std::chrono::seconds quote_ttl{30};
  std::chrono::seconds bars_ttl{3600};
  uint32_t requests_per_second = 2;  // 0 reads as 2
  uint32_t effective_requests_per_second() const {
    return requests_per_second == 0 ? 2 : requests_per_second;
  }
};

// Bars by request key, sharded; each shard is locked on its own and only for the one
// step. Bounded by the bar fetch after every insert.
class BarCache {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Entry {
    std::vector<core::PriceBar> bars;
    TimePoint stored;
    std::chrono::nanoseconds lifetime;
  };
  static constexpr size_t kMaxEntries = 1024;

  // A copy of the bars when an entry exists whose age is within its lifetime (an entry
  // "stored" after `now`, by a clock that moved backwards, counts as fresh).
  std::optional<std::vector<core::PriceBar>> fresh(const std::string& key, TimePoint now) const;
  void insert(const std::string& key, Entry entry);
  size_t size() const;
  // Removes every entry older than its lifetime.
  void remove_expired(TimePoint now);
  // Removes the entries stored longest ago until at most `max` remain.
  void remove_oldest(size_t max);
  bool contains(const std::string& key) const;

 private:
  static constexpr size_t kShards = 16;
  struct Shard {
    mutable std::mutex mu;
    std::unordered_map<std::string, Entry> map;
  };
  Shard& shard(const std::string& key) const;
  mutable std::array<Shard, kShards> shards_;
};

class YahooClient {
 public:
  // Checks the six fixed endpoints against the environment's allowlist, builds the HTTP
  // client, the chart source over it, the limiter (requests_per_second, 0 read as 2, with
  // a burst as large) on the environment's clock, and the two empty caches. Errors:
  // "host not in network allowlist: {url}", "yahoo client build failed: {}".
  static vek::Result<std::shared_ptr<YahooClient>, YahooError> create(YahooClientConfig config,
                                                                      const net::NetEnvironment& env);

  // Parts given by the caller; without a connector, quote and search requests fail.
  YahooClient(YahooClientConfig config, std::shared_ptr<ChartHistorySource> chart,
              std::shared_ptr<RequestRateLimiter> limiter,
              std::shared_ptr<const Clock> clock = SystemClock::shared(),
              std::shared_ptr<const Connector> connector = nullptr)
      : config_(config),
        chart_(std::move(chart)),
        limiter_(std::move(limiter)),
        clock_(std::move(clock)),
        connector_(std::move(connector)) {}

  const YahooClientConfig& config() const { return config_; }
  ChartHistorySource& chart_source() const { return *chart_; }
  RequestRateLimiter& rate_limiter() const { return *limiter_; }
  BarCache& bar_cache() const { return bar_cache_; }
  QuoteCache& quote_cache() const { return quote_cache_; }
  const Clock& clock() const { return *clock_; }
  // Null for a client made of injected parts.
  const Connector* connector() const { return connector_.get(); }

 private:
  YahooClientConfig config_;
  std::shared_ptr<ChartHistorySource> chart_;
  std::shared_ptr<RequestRateLimiter> limiter_;
  std::shared_ptr<const Clock> clock_;
  std::shared_ptr<const Connector> connector_;
  mutable BarCache bar_cache_;
  mutable QuoteCache quote_cache_;
};

// Waits for one permit of the client's limiter.
void wait_rate_limit(const YahooClient& client);

// The bucket is 86400 s for "1d", "5d", "1wk", "1mo" and "3mo" exactly, else 300 s; the
// start is floored to it, the end floored to it plus one bucket.
std::pair<int64_t, int64_t> align_period_bounds(std::string_view interval, int64_t start, int64_t end);

}  // namespace vek::data::yahoo
