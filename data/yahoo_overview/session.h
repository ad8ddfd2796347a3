#pragma once
// The cookie-and-crumb session of Yahoo's quote-summary clients. Yahoo answers those
// requests only with a session cookie and the crumb fetched with it; each client keeps its
// own cookie jar and one cached crumb. A crumb is fetched once (concurrent callers wait for
// the one fetch in flight and share its crumb, or its failure) and used until Yahoo refuses
// it; the caller then drops it and tries once more with a new one.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/net/transport.h"

namespace vek::data::yahoo_overview {

// Yahoo did not accept the session's cookie or crumb.
struct Refused {
  friend bool operator==(Refused, Refused) = default;
};

// One authenticated attempt: the answer, or a refusal the caller answers by renewing once.
template <class T>
using Attempt = std::variant<T, Refused>;

class Session {
 public:
  // `cookie_url` seeds the cookie jar of `http`; `crumb_url` answers the crumb as text.
  Session(net::HttpClient http, std::string cookie_url, std::string crumb_url)
      : http_(std::move(http)), cookie_url_(std::move(cookie_url)), crumb_url_(std::move(crumb_url)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const net::HttpClient& http() const { return http_; }

 private:
  friend vek::Result<std::string, DataError> ensure_crumb(const Session& session);
  friend void invalidate_crumb(const Session& session);

  net::HttpClient http_;
  std::string cookie_url_;
  std::string crumb_url_;
  mutable std::mutex mu_;
  mutable std::condition_variable fetched_;
  mutable std::optional<std::string> crumb_;
  mutable bool fetching_ = false;
  mutable uint64_t fetches_ = 0;                   // begun, for a waiter to tell its own fetch's end
  mutable std::optional<DataError> last_failure_;  // of the fetch that ended last, if it failed
};

// The cached crumb, else a new one: the cookie seed (any status), then the crumb request
// with the seeded cookies, its body trimmed. Errors are Other texts: "yahoo cookie seed: {}",
// "yahoo crumb send: {}", "yahoo crumb http {status}", "yahoo crumb body: {}", "yahoo crumb
// empty"; the cache then stays empty, and the callers that waited for that fetch are given
// its failure rather than each sending again.
vek::Result<std::string, DataError> ensure_crumb(const Session& session);
// Drops the cached crumb (after a refusal); a fetch in flight brings a new one.
void invalidate_crumb(const Session& session);

// Whether an answer body says the session was refused.
bool refused_body(std::string_view body);

// The seed and crumb endpoints, in the order clients check them.
std::vector<std::string> session_endpoints(const net::ServiceBases& bases);

// The first URL whose host the allowlist lacks: Other("host not in network allowlist: {url}").
// Nothing is logged.
vek::Result<Unit, DataError> check_endpoints(const net::Allowlist& allowlist,
                                             const std::vector<std::string>& urls);

// A session over a client of its own: the browser User-Agent, the Yahoo request time-out and
// an in-memory cookie jar. A build failure is Other("{label}: {error}").
vek::Result<std::unique_ptr<Session>, DataError> open_session(const net::NetEnvironment& env,
                                                              std::string name, std::string_view build_label);

// Makes the attempt; after a refusal drops the crumb and makes it once more. A second
// refusal fails with Other(twice_refused); errors are passed on as they are.
template <class T, class F>
vek::Result<T, DataError> with_one_renewal(const Session& session, F&& attempt, std::string twice_refused) {
  for (int round = 0; round < 2; ++round) {
    VEK_TRY(Attempt<T> outcome, attempt());
    if (T* value = std::get_if<T>(&outcome)) return std::move(*value);
    if (round == 0) invalidate_crumb(session);
  }
  return Err(DataError::other(std::move(twice_refused)));
}

}  // namespace vek::data::yahoo_overview
