#pragma once
// The market-data connector: the client's own HTTP client and its chart and search
// endpoints. Every symbol and query goes into the URL percent-encoded; the HTTP status is
// not examined, the answer's content decides (the service sends its error object with 404).

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/result.h"
#include "data/clock.h"
#include "data/net/environment.h"
#include "data/net/transport.h"
#include "data/yahoo/chart_answer.h"
#include "data/yahoo/client.h"
#include "data/yahoo/error.h"

namespace vek::data::yahoo {

struct Connector {
  net::HttpClient http;
  std::string chart_base;   // ".../v8/finance/chart"
  std::string search_base;  // ".../v1/finance/search"
};

// The six endpoints checked when a client is built, in their order.
std::vector<std::string> fixed_endpoints(const net::ServiceBases& bases);

// Checks the fixed endpoints against the environment's allowlist (nothing logged), then
// builds the HTTP client: browser User-Agent, the environment's Yahoo request time-out,
// no cookies.
vek::Result<Connector, YahooError> make_connector(const net::NetEnvironment& env);

using QueryPairs = std::vector<std::pair<std::string_view, std::string_view>>;

// GET "{chart base}/{symbol}?{query}" and the chart answer read from it.
vek::Result<ChartAnswer, YahooError> fetch_chart(const Connector& connector, std::string_view symbol,
                                                 const QueryPairs& query,
                                                 std::optional<Clock::TimePoint> deadline = std::nullopt);

// GET "{search base}?q={query}", the body as it came.
vek::Result<std::string, YahooError> fetch_search(const Connector& connector, std::string_view query,
                                                  std::optional<Clock::TimePoint> deadline = std::nullopt);

// An answer that did not decode: the rate-limit text when the body is a short plain
// complaint about too many requests, else the decoding text with `cause`.
YahooError undecodable_answer(std::string_view body, std::string_view url, std::string_view cause);

// The chart history request of the bar fetch over the connector: the window and
// interval as given, dividends, splits and capital gains asked for.
class HttpChartSource final : public ChartHistorySource {
 public:
  explicit HttpChartSource(std::shared_ptr<const Connector> connector) : connector_(std::move(connector)) {}
  vek::Result<std::vector<ChartQuote>, ChartHistoryError> chart_history(
      std::string_view symbol, int64_t start, int64_t end, std::string_view interval,
      std::chrono::steady_clock::time_point deadline) override;
  std::optional<std::string> answer_currency(std::string_view symbol) const override;

 private:
  std::shared_ptr<const Connector> connector_;
  mutable std::mutex currencies_mu_;
  std::unordered_map<std::string, std::string> currencies_;  // by symbol, from the answers' meta
};

}  // namespace vek::data::yahoo
