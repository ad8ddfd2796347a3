/*
 * Builds the HTTP connector and carries chart and search requests through it. A request goes from
 * URL building through one shared GET to the raw body; chart bodies are then parsed, and failures
 * are translated at each layer, from transport or reader error to YahooError and, for chart
 * history, on to ChartHistoryError. Nothing here takes a permit from the rate limiter, so that
 * wait belongs to the caller. The only state that changes between requests is the map of
 * currencies by symbol, guarded by its own mutex.
 */
#include "data/yahoo/connector.h"

#include <algorithm>
#include <cctype>

#include "core/ascii.h"
#include "data/net/allowlist.h"
#include "data/net/url.h"

namespace vek::data::yahoo {

namespace {
namespace connector_detail {

constexpr size_t kRateLimitBodyMax = 4000;
constexpr std::string_view kConnectionPrefix = "connection to yahoo! finance server failed: ";

// An empty needle matches everything. The casts to unsigned char are needed because std::tolower
// is undefined for negative values, which bytes above 127 would be where char is signed.
bool contains_ignoring_case(std::string_view hay, std::string_view needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != hay.end();
}

// A time-out keeps its own kind so that chart_history can pass it on as TimedOut; every other
// transport failure becomes Connection, with the details in the text.
YahooError from_http(const net::HttpError& e) {
  if (e.kind == net::HttpError::Kind::TimedOut) return {YahooError::Kind::TimedOut, "request timed out"};
  return {YahooError::Kind::Connection, std::string(kConnectionPrefix) + e.fmt()};
}

// The body of any answer, whatever its status.
vek::Result<std::string, YahooError> get_body(const Connector& c, const std::string& url,
                                              std::optional<Clock::TimePoint> deadline) {
  net::Request request;
  request.url = url;
  auto answer = net::send(c.http, request, nullptr, deadline);
  if (!answer) return Err(from_http(answer.error()));
  // The explicit move is needed because body is a member of answer, not a local that return would
  // move by itself.
  return std::move(answer->body);
}

YahooError from_chart_error(const ChartAnswerError& e, std::string_view body, std::string_view url) {
  switch (e.kind) {
    case ChartAnswerError::Kind::EmptyDataSet: return {YahooError::Kind::EmptyDataSet, e.message};
    case ChartAnswerError::Kind::Inconsistent: return {YahooError::Kind::Inconsistent, e.message};
    case ChartAnswerError::Kind::Undecodable: break;
  }
  // The reader's text already carries the decoding prefix.
  YahooError out = undecodable_answer(body, url, "");
  if (out.kind == YahooError::Kind::Undecodable) out.message = e.message;
  return out;
}

}  // namespace connector_detail
}  // namespace

std::vector<std::string> fixed_endpoints(const net::ServiceBases& b) {
  return {b.yahoo_query1 + "/v8/finance/chart",
          b.yahoo_query2 + "/v1/finance/search",
          b.yahoo_cookie,
          b.yahoo_query1 + "/v1/test/getcrumb",
          b.yahoo_query1 + "/v1/finance/visualization",
          b.yahoo_query2 + "/v10/finance/quoteSummary/AAPL"};
}

vek::Result<Connector, YahooError> make_connector(const net::NetEnvironment& env) {
  using namespace connector_detail;  // NOLINT: function scope
  // This runs before the HTTP client is built, and the first refused URL ends the whole build,
  // even if it is an endpoint that no request in the connector uses.
  for (const std::string& url : fixed_endpoints(env.bases)) {
    if (!net::url_allowed(env.allowlist, url))
      return Err(YahooError{YahooError::Kind::Build, "host not in network allowlist: " + url});
  }
  net::ClientSettings settings;
  settings.name = "yahoo";
  settings.user_agent = std::string(net::kBrowserUserAgent);
  settings.request_timeout = env.timeouts.yahoo_request;
  settings.body_cap = net::kYahooBodyCap;
  auto http = net::build_client(env, std::move(settings));
  if (!http)
    return Err(YahooError{YahooError::Kind::Build, "yahoo client build failed: " + http.error().fmt()});
  return Connector{std::move(*http), env.bases.yahoo_query1 + "/v8/finance/chart",
                   env.bases.yahoo_query2 + "/v1/finance/search"};
}

YahooError undecodable_answer(std::string_view body, std::string_view url, std::string_view cause) {
  using namespace connector_detail;  // NOLINT: function scope
  const std::string_view trimmed = core::ascii::trim(body);
  // The length is measured in bytes after trimming. A body of 4000 bytes is still searched; one of
  // 4001 is taken as undecodable even if it contains the phrase.
  if (trimmed.size() <= kRateLimitBodyMax && contains_ignoring_case(trimmed, "too many requests"))
    return {YahooError::Kind::RateLimited,
            "Too many requests (rate limited by Yahoo) during: request url: " + std::string(url)};
  return {YahooError::Kind::Undecodable, std::string(kUndecodablePrefix) + std::string(cause)};
}

vek::Result<ChartAnswer, YahooError> fetch_chart(const Connector& c, std::string_view symbol,
                                                 const QueryPairs& query,
                                                 std::optional<Clock::TimePoint> deadline) {
  using namespace connector_detail;  // NOLINT: function scope
  const std::string url =
      c.chart_base + "/" + net::encode_path_segment(symbol) + "?" + net::encode_query(query);
  VEK_TRY(std::string body, get_body(c, url, deadline));
  auto answer = read_chart_answer(body);
  // The body must still be intact here, because the error path searches it for the rate-limit
  // phrase.
  if (!answer) return Err(from_chart_error(answer.error(), body, url));
  return std::move(*answer);
}

vek::Result<std::string, YahooError> fetch_search(const Connector& c, std::string_view query,
                                                  std::optional<Clock::TimePoint> deadline) {
  using namespace connector_detail;  // NOLINT: function scope
  return get_body(c, c.search_base + "?q=" + net::encode_component(query), deadline);
}

vek::Result<std::vector<ChartQuote>, ChartHistoryError> HttpChartSource::chart_history(
    std::string_view symbol, int64_t start, int64_t end, std::string_view interval,
    std::chrono::steady_clock::time_point deadline) {
  // QueryPairs holds string views, so both numbers need named strings that live until fetch_chart
  // returns.
  const std::string period1 = std::to_string(start);
  const std::string period2 = std::to_string(end);
  auto answer = fetch_chart(*connector_, symbol,
                            {{"symbol", symbol},
                             {"period1", period1},
                             {"period2", period2},
                             {"interval", interval},
                             {"events", "div|split|capitalGains"}},
                            deadline);
  if (!answer) {
    const YahooError& e = answer.error();
    // Only a time-out and the two faults of content keep a meaning of their own. The rest, among
    // them a rate limit and an undecodable body, end up as Request and can be told apart only by
    // their message.
    switch (e.kind) {
      case YahooError::Kind::TimedOut:
        return Err(ChartHistoryError{ChartHistoryError::Kind::TimedOut, e.message});
      case YahooError::Kind::EmptyDataSet:
      case YahooError::Kind::Inconsistent:
        return Err(ChartHistoryError{ChartHistoryError::Kind::Unreadable, e.message});
      default: return Err(ChartHistoryError{ChartHistoryError::Kind::Request, e.message});
    }
  }
  if (answer->meta.currency) {
    // Fetches on several threads may share this source. The lock covers just the map update, not
    // the request before it.
    std::lock_guard lock(currencies_mu_);
    currencies_[std::string(symbol)] = *answer->meta.currency;
  }
  // Rows without a close are left out; other missing values read as 0.
  std::vector<ChartQuote> quotes;
  quotes.reserve(answer->rows.size());
  for (const ChartRow& r : answer->rows) {
    // Closes of 10, none and 11 give two quotes, so the result can be shorter than the answer's
    // rows, and even empty without being an error.
    if (!r.close) continue;
    ChartQuote q;
    q.timestamp = r.timestamp;
    q.open = r.open.value_or(core::Decimal());
    q.high = r.high.value_or(core::Decimal());
    q.low = r.low.value_or(core::Decimal());
    q.close = *r.close;
    q.adjclose = r.adjclose.value_or(core::Decimal());
    q.volume = r.volume.value_or(0);
    quotes.push_back(std::move(q));
  }
  return quotes;
}

std::optional<std::string> HttpChartSource::answer_currency(std::string_view symbol) const {
  std::lock_guard lock(currencies_mu_);
  const auto found = currencies_.find(std::string(symbol));
  if (found == currencies_.end()) return std::nullopt;
  // The return value is copied before the lock is released, so a later update of the map cannot
  // disturb it.
  return found->second;
}

}  // namespace vek::data::yahoo
