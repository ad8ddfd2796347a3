#pragma once
// The brokerage service's client and its one request pipeline: the endpoint list, the
// client's own rate limiter, a fresh timestamp, query string and signature for every
// attempt, up to three attempts for reads (transit failures and transient statuses, with
// fixed delays a Retry-After may lengthen), no redirect followed, and the answer read into
// its record. Calls block the calling thread until their answer is in.
//
// Credentials: the consumer key only signs; the user secret travels only as the query
// value "userSecret". No log line holds the query string, a signature, a secret or a
// portal link, and every error text leaving here has both secrets replaced by "[redacted]".

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/net/error.h"
#include "data/net/gcra.h"
#include "data/net/transport.h"
#include "data/secret.h"
#include "data/snaptrade/client_paths.h"
#include "data/snaptrade/wire.h"

namespace vek::data::snaptrade {

inline constexpr std::string_view kApiPrefix = "/api/v1";
inline constexpr std::string_view kRedacted = "[redacted]";

struct Credentials {
  Secret client_id;
  Secret consumer_key;
};

struct ClientOptions {
  std::chrono::milliseconds connect_timeout{10000};
  std::chrono::milliseconds request_timeout{20000};  // from the first connection until the body is read
  // Paces the limiter, the retry delays and the timestamp; none: the environment's clock.
  std::shared_ptr<const Clock> clock;
  const CancelToken* cancel = nullptr;  // ends a request at any of its waits
};

class SnapTradeClient {
 public:
  // The base address is the environment's, checked against its allowlist: a host outside
  // it is BlockedHost; a client the transport cannot set up is its Build error.
  static vek::Result<SnapTradeClient, net::HttpError> create(const net::NetEnvironment& env,
                                                             Credentials credentials,
                                                             ClientOptions options = {});

  // One request through the pipeline; the 2xx body read by `reader`. `secret` marks
  // answers that hold a credential: their bodies never reach the log.
  template <class T>
  vek::Result<T, DataError> request(net::Method method, std::string_view path,
                                    const std::vector<client::QueryPair>& query,
                                    const core::json::Value* body, WireResult<T> (*reader)(std::string_view),
                                    bool secret = false) const {
    auto answer = exchange(method, path, query, body);
    if (!answer) return vek::Err(std::move(answer).error());
    auto read = reader(*answer);
    if (!read) return vek::Err(parse_failure(path, *answer, read.error(), query, secret));
    return std::move(read).value();
  }

  // Waits for one token of the client's limiter (a burst of 4, one back every 250 ms).
  bool acquire_permit() const;

  const std::string& base_url() const;

 private:
  struct State;
  explicit SnapTradeClient(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Steps up to reading a 2xx body as text.
  vek::Result<std::string, DataError> exchange(net::Method method, std::string_view path,
                                               const std::vector<client::QueryPair>& query,
                                               const core::json::Value* body) const;
  DataError parse_failure(std::string_view path, const std::string& body, const ReadError& error,
                          const std::vector<client::QueryPair>& query, bool secret) const;

  std::shared_ptr<State> state_;
};

struct SnapTradeClient::State {
  explicit State(net::HttpClient client) : http(std::move(client)) {}
  std::string base;
  net::HttpClient http;
  Credentials credentials;
  std::shared_ptr<const Clock> clock;
  const CancelToken* cancel = nullptr;
  mutable net::Gcra limiter{std::chrono::milliseconds(250), 4};
};

// The delay a Retry-After header asks for: whole seconds, an optional "+", white space
// around; anything else (an HTTP date included) is none.
std::optional<uint64_t> retry_after_seconds(std::optional<std::string_view> header);
// "404 Not Found"; a number without a standard phrase gets "<unknown status code>".
std::string status_text(int status);
// Every occurrence of each non-empty secret replaced by "[redacted]".
std::string scrub(std::string text, const std::vector<std::string_view>& secrets);

}  // namespace vek::data::snaptrade
