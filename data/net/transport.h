#pragma once
// The one HTTP transport of every network client, over libcurl.
//
// Each service builds its own client (settings, a copy of the allowlist, its own cookie
// jar when it keeps one). A request is checked before every connection: the host as the
// URL parser reads it must be the host the allowlist check reads and be listed, and https
// is required in production; redirects are followed here, never by the library, up to 10
// hops, each checked the same way. Every request and hop takes a permit of its host's
// budget. Calls block the calling thread (a runtime worker) until the answer is read, the
// deadline passes or the cancel token is cancelled.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "data/clock.h"
#include "data/net/allowlist.h"
#include "data/net/environment.h"
#include "data/net/error.h"

namespace vek::data::net {

inline constexpr int kMaxRedirects = 10;

struct Header {
  std::string name;
  std::string value;
  friend bool operator==(const Header&, const Header&) = default;
};

struct ClientSettings {
  std::string name;                              // names the client in the log: "yahoo", "release", …
  std::optional<std::string> user_agent;         // none: no User-Agent header at all
  std::chrono::milliseconds connect_timeout{0};  // zero: the library's own
  // Bounds one request from its first connection until its body is read, redirects
  // included (the wait for the first budget permit is not counted). Zero: none.
  std::chrono::milliseconds request_timeout{0};
  bool cookie_jar = false;          // in memory, this client's own, gone with it
  size_t body_cap = kYahooBodyCap;  // bytes after content decoding
};

enum class Method : uint8_t { Get, Post, Put, Delete };

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<Header> headers;  // besides the client's User-Agent and cookies; no line breaks
  std::string body;
  // A redirect to a refused host or scheme ends the chain and the redirect answer itself
  // comes back, instead of the error (the cookie seed keeps whatever cookies it was given).
  bool keep_refused_redirect = false;
  // False: a 3xx answer comes back as it is, unfollowed, for the caller to refuse.
  bool follow_redirects = true;
  // Set: the body of a 2xx answer goes here chunk by chunk as it arrives, past the
  // client's cap, instead of into the response; false from it ends the transfer (Send).
  std::function<bool(std::string_view chunk)> body_sink;
  // Set: this long on the client's clock without a body byte ends the transfer (Stalled).
  std::optional<std::chrono::milliseconds> idle_timeout;
};

struct Response {
  int status = 0;
  std::vector<Header> headers;  // of the answer returned, names as the server wrote them
  std::string body;             // after content decoding
  std::string url;              // the URL that gave this answer
};

class HttpClient;
struct ClientState;  // the transport's own

// Any status is an answer; see successful(). Errors: BlockedHost, BlockedScheme,
// MalformedUrl, InvalidHeader, TooManyRedirects, TimedOut, Cancelled, Send, BodyTooLarge.
vek::Result<Response, HttpError> send(const HttpClient& client, const Request& request,
                                      const CancelToken* cancel = nullptr,
                                      std::optional<Clock::TimePoint> deadline = std::nullopt);

// The requests this thread has sent that a server answered (a status line arrived, whatever
// the status): read before and after a call, whether the call reached a server.
uint64_t answered_on_this_thread();

// A cheap shared handle: copies send through the same connections and cookie jar, from any
// thread.
class HttpClient {
 public:
  const ClientSettings& settings() const;
  const Allowlist& allowlist() const;

 private:
  explicit HttpClient(std::shared_ptr<ClientState> state) : state_(std::move(state)) {}
  std::shared_ptr<ClientState> state_;
  friend vek::Result<HttpClient, HttpError> build_client(const NetEnvironment& env, ClientSettings settings);
  friend vek::Result<Response, HttpError> send(const HttpClient& client, const Request& request,
                                               const CancelToken* cancel,
                                               std::optional<Clock::TimePoint> deadline);
};

// Takes the environment's allowlist (copied), budgets, clock, https rule, proxy rule and
// trusted certificates.
vek::Result<HttpClient, HttpError> build_client(const NetEnvironment& env, ClientSettings settings);

// The answer when its status is 2xx, else a Status error.
vek::Result<Response, HttpError> successful(Response response);

// The first header of that name, compared without regard to ASCII case.
std::optional<std::string_view> header(const Response& response, std::string_view name);

}  // namespace vek::data::net
