#pragma once
// Where the network clients go and how: the allowlist, the base URLs of the services, the
// time-outs and the per-host budget. Passed to every client explicitly. production() is
// made of constants only (no variable or key changes it); tests use loopback().

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/clock.h"
#include "data/net/allowlist.h"

namespace vek::data::net {

inline constexpr std::string_view kYahooQueryHost1 = "query1.finance.yahoo.com";
inline constexpr std::string_view kYahooQueryHost2 = "query2.finance.yahoo.com";
inline constexpr std::string_view kYahooCookieHost = "fc.yahoo.com";
inline constexpr std::string_view kSnapTradeHost = "api.snaptrade.com";
inline constexpr std::string_view kEdgarHost = "data.sec.gov";
// Ours, set when the program is built.
extern const std::string_view kWebHost;
extern const std::string_view kReleaseHost;
extern const std::string_view kEdgarContactUrl;
extern const std::string_view kEdgarContactEmail;

// The User-Agent of the three Yahoo clients.
inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
    "Safari/537.36";

// Decoded body caps per service.
inline constexpr size_t kYahooBodyCap = size_t{8} << 20;
inline constexpr size_t kEdgarBodyCap = size_t{64} << 20;
inline constexpr size_t kReleaseFeedBodyCap = size_t{1} << 20;

class HostBudgets;

// Base URLs: scheme and host (and port), no trailing slash.
struct ServiceBases {
  std::string yahoo_query1;
  std::string yahoo_query2;
  std::string yahoo_cookie;
  std::string snaptrade;
  std::string release_feed;
  std::string edgar;
};

struct Timeouts {
  std::chrono::milliseconds yahoo_request{8000};
  std::chrono::milliseconds release_connect{10000};
  std::chrono::milliseconds release_request{20000};
  std::chrono::milliseconds edgar_request{20000};
};

// Requests per host and second with a burst, taken by every request and redirect hop of
// every client that shares the budgets.
struct HostBudget {
  uint32_t per_second = 5;
  uint32_t burst = 5;
};

struct NetEnvironment {
  Allowlist allowlist;
  ServiceBases bases;
  Timeouts timeouts;
  // One budget per host name, shared by every client built from this environment (in
  // production by the whole process).
  std::shared_ptr<HostBudgets> budgets;
  std::shared_ptr<const Clock> clock;
  bool require_https = true;
  // Proxies as libcurl reads them from the environment; off for loopback tests.
  bool use_system_proxy = true;
  // PEM certificates trusted in place of the system's (a test server's own); empty: the system's.
  std::string trusted_pem;
  // The market-data client's pace in requests a second; none: the client's configured one.
  // Tests against a loopback fake lift it.
  std::optional<uint32_t> yahoo_requests_per_second;

  static NetEnvironment production();
  // Every service at http://127.0.0.1:<port>, only 127.0.0.1 allowed (so "localhost" is an
  // unlisted host), plain http accepted, no proxy, budgets of its own.
  static NetEnvironment loopback(uint16_t port, std::shared_ptr<const Clock> clock = SystemClock::shared());
};

}  // namespace vek::data::net
