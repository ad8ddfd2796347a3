/*
 * Sends signed requests to the brokerage service and turns each outcome into a response body or an
 * error. Creating a client checks the host against the allowlist and gathers transport,
 * credentials, clock and cancellation in one shared state. An exchange first checks the endpoint,
 * then for each attempt waits for a permit, signs, sends, and returns, retries or reports.
 * Messages taken from a failure are scrubbed of the signing key and user secret before they enter
 * an error; answers that cannot be parsed are reported by a separate method under the same rule.
 */
#include "data/snaptrade/client.h"

#include <array>
#include <utility>

#include "data/snaptrade/sign.h"
#include "log/log.h"

namespace vek::data::snaptrade {
namespace {
namespace client_detail {

constexpr std::string_view kLogTarget = "vek_data::snaptrade::client";
// Indexed by attempt number: 600 ms after attempt 0, 2000 ms after attempt 1. The size must stay
// one below the attempt count for GET in `exchange`, or the index runs past the end.
constexpr std::array<std::chrono::milliseconds, 2> kRetryDelays{std::chrono::milliseconds(600),
                                                                std::chrono::milliseconds(2000)};
// A longer wait asked for by the service is not honoured: the call ends with the error at once.
constexpr uint64_t kLongestRetryAfter = 10;  // seconds
// Stands in when an error body can be read but has neither a detail nor a message.
constexpr std::string_view kFallbackMessage = "snaptrade request failed";

const char* method_text(net::Method m) {
  switch (m) {
    case net::Method::Get: return "GET";
    case net::Method::Post: return "POST";
    case net::Method::Put: return "PUT";
    case net::Method::Delete: return "DELETE";
  }
  return "GET";
}

// A clock before 1970 gives "0", so the timestamp never carries a minus sign.
std::string unix_seconds(std::chrono::system_clock::time_point wall) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(wall.time_since_epoch()).count();
  return s < 0 ? "0" : std::to_string(s);
}

// The secrets one request could echo: its user secret and the signing key.
std::vector<std::string_view> request_secrets(const Credentials& c,
                                              const std::vector<client::QueryPair>& query) {
  // These are views, not copies: the credentials and the query must outlive the result and stay
  // unwiped while it is used.
  std::vector<std::string_view> out{c.consumer_key.view()};
  for (const auto& [k, v] : query) {
    if (k == "userSecret") out.push_back(v);
  }
  return out;
}

// A reader's message may quote the string it found; for answers that hold a credential
// the quoted text is dropped.
std::string without_found_string(std::string message) {
  constexpr std::string_view kOpen = "invalid type: string \"";
  const size_t start = message.find(kOpen);
  if (start == std::string::npos) return message;
  // The search starts just after the opening quote, so an empty found string matches too. The cut
  // takes in the closing quote: `invalid type: string "abc", expected a map` becomes `invalid
  // type: string, expected a map`.
  const size_t end = message.find("\", expected", start + kOpen.size());
  if (end == std::string::npos) return message;
  message.replace(start, end + 1 - start, "invalid type: string");
  return message;
}

}  // namespace client_detail
}  // namespace

std::optional<uint64_t> retry_after_seconds(std::optional<std::string_view> header) {
  if (!header) return std::nullopt;
  std::string_view v = *header;
  for (char c : v) {
    // Bytes above '~' are refused whether char is signed or not: they are then either negative or
    // too large.
    if (c != '\t' && (c < ' ' || c > '~')) return std::nullopt;
  }
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  // One plus sign is accepted, so "+5" gives 5, while "+" alone and "++5" give none.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  uint64_t n = 0;
  for (char c : v) {
    // The date form of the header ends here as none, so the caller falls back to its own delays.
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so `n` cannot wrap: 18446744073709551615 is still accepted, and
    // one more gives none.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

std::string status_text(int status) {
  struct Phrase {
    int code;
    std::string_view text;
  };
  static constexpr Phrase kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  for (const Phrase& p : kPhrases) {
    if (p.code == status) return std::to_string(status) + " " + std::string(p.text);
  }
  // A code outside the table keeps its number: 299 gives "299 <unknown status code>".
  return std::to_string(status) + " <unknown status code>";
}

std::string scrub(std::string text, const std::vector<std::string_view>& secrets) {
  for (std::string_view s : secrets) {
    // An empty secret would match at every position and fill the text with markers.
    if (s.empty()) continue;
    // The search goes on after the inserted marker, so it ends even if a secret occurs inside the
    // marker itself.
    for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + kRedacted.size())) {
      text.replace(at, s.size(), kRedacted);
    }
  }
  return text;
}

vek::Result<SnapTradeClient, net::HttpError> SnapTradeClient::create(const net::NetEnvironment& env,
                                                                     Credentials credentials,
                                                                     ClientOptions options) {
  const std::string& base = env.bases.snaptrade;
  // Checked before a transport is built, so a base address outside the allowlist never yields a
  // client.
  if (auto host = net::host_of(base); !net::allows(env.allowlist, host)) {
    return vek::Err(net::HttpError::blocked_host(host));
  }
  net::ClientSettings settings;
  settings.name = "snaptrade";
  settings.connect_timeout = options.connect_timeout;
  settings.request_timeout = options.request_timeout;
  auto http = net::build_client(env, std::move(settings));
  if (!http) return vek::Err(std::move(http).error());
  auto state = std::make_shared<State>(std::move(*http));
  state->base = base;
  state->credentials = std::move(credentials);
  // The caller's clock wins, then the environment's, then the system clock, so `exchange` can use
  // the pointer without a check.
  state->clock = options.clock ? options.clock : env.clock;
  if (!state->clock) state->clock = SystemClock::shared();
  state->cancel = options.cancel;
  return SnapTradeClient(std::move(state));
}

const std::string& SnapTradeClient::base_url() const { return state_->base; }

// False means the wait ended without a permit; `exchange` reports that as a cancelled request.
bool SnapTradeClient::acquire_permit() const {
  return net::wait_for_permit(state_->limiter, *state_->clock, state_->cancel) == net::PermitEnd::Granted;
}

vek::Result<std::string, DataError> SnapTradeClient::exchange(net::Method method, std::string_view path,
                                                              const std::vector<client::QueryPair>& query,
                                                              const core::json::Value* body) const {
  using namespace client_detail;  // NOLINT: function scope
  const State& st = *state_;
  // Comes before the permit and the signing, so a refused endpoint uses no rate allowance and
  // sends nothing.
  if (!client::endpoint_permitted(method, path)) {
    log::error(kLogTarget, "refused snaptrade request: endpoint not permitted",
               {{"method", method_text(method)}, {"path", std::string(path)}});
    return vek::Err(DataError::other("snaptrade request " + std::string(method_text(method)) + " " +
                                     std::string(path) + ", refused: not on the read-only endpoint list"));
  }
  const std::string signed_path = std::string(kApiPrefix) + std::string(path);
  // Only GET is repeated. A POST or DELETE lost in transit may already have taken effect, and a
  // second one would repeat it.
  const int attempts = method == net::Method::Get ? 3 : 1;
  // The views point into the caller's query, not into the per-attempt copies, so wiping those
  // leaves the scrub list intact.
  const auto secrets = request_secrets(st.credentials, query);
  const std::string content = body ? sign::canonical_json(*body) : std::string();

  for (int n = 0;; ++n) {
    // Inside the loop, so that retries count against the limiter as well.
    if (!acquire_permit())
      return vek::Err(DataError::http(net::HttpError::of(net::HttpError::Kind::Cancelled)));
    std::vector<client::QueryPair> pairs;
    pairs.reserve(query.size() + 2);
    pairs.emplace_back("clientId", std::string(st.credentials.client_id.view()));
    // Read afresh for each attempt; the query text, signature and address all depend on it and
    // must be rebuilt with it.
    pairs.emplace_back("timestamp", unix_seconds(st.clock->wall()));
    pairs.insert(pairs.end(), query.begin(), query.end());
    // The query holds the user secret: it lives in wiped buffers only.
    Secret query_text = Secret::adopt(client::encode_query(pairs));
    for (auto& [k, v] : pairs) wipe(v);
    // Signs the same encoded query text that goes into the address below; encoding the pairs a
    // second time could let the two drift apart.
    Secret signature = Secret::adopt(
        sign::sign_request(st.credentials.consumer_key.view(), body, signed_path, query_text.view()));
    Secret url(st.base);
    url.append(signed_path);
    url.append("?");
    url.append(query_text.view());

    log::debug(kLogTarget, "snaptrade request", {{"path", signed_path}, {"attempt", std::to_string(n)}});
    net::Request request;
    request.method = method;
    request.url = std::string(url.view());
    // A redirect comes back as a plain 3xx status and ends as an error, so the signed query is not
    // sent on to another address.
    request.follow_redirects = false;
    request.headers.push_back(net::Header{"signature", std::string(signature.view())});
    if (body) {
      request.headers.push_back(net::Header{"Content-Type", "application/json"});
      request.body = content;
    }
    auto sent = net::send(st.http, request, st.cancel);
    // The request needed plain copies of the address and header values; they are wiped before the
    // outcome is looked at, on success and failure alike.
    wipe(request.url);
    for (auto& h : request.headers) wipe(h.value);

    std::chrono::milliseconds delay{0};
    if (!sent) {
      net::HttpError e = std::move(sent).error();
      // With three attempts, n = 0 and n = 1 may retry; n = 2 reports its error. Errors that are
      // not in transit are reported at once.
      if (n + 1 < attempts && client::is_in_transit(e)) {
        delay = kRetryDelays[static_cast<size_t>(n)];
        log::warn(kLogTarget, "snaptrade request failed in transit; retrying",
                  {{"path", signed_path},
                   {"attempt", std::to_string(n)},
                   {"delay_ms", std::to_string(delay.count())}});
      } else {
        // The library's words may name the address: neither the query nor a secret leaves.
        e.message = scrub(scrub(std::move(e.message), {query_text.view()}), secrets);
        // The whole query is scrubbed before the single secrets: replacing a secret inside it
        // first would stop the full text from matching and leave the rest of the query readable.
        return vek::Err(DataError::http(std::move(e)));
      }
    } else {
      net::Response& r = *sent;
      if (r.status >= 200 && r.status < 300) return std::move(r.body);
      const auto retry_after = retry_after_seconds(net::header(r, "Retry-After"));
      const bool transient = r.status == 429 || (r.status >= 500 && r.status <= 599);
      // A missing or unreadable Retry-After does not prevent a retry; one of 11 seconds does, and
      // the status is then reported as an error.
      if (n + 1 < attempts && transient && (!retry_after || *retry_after <= kLongestRetryAfter)) {
        delay = kRetryDelays[static_cast<size_t>(n)];
        // The header can only lengthen the wait: on attempt 0, "5" gives 5000 ms and "0" keeps 600
        // ms. The limit tested above also keeps the multiplication small.
        if (retry_after) delay = std::max(delay, std::chrono::milliseconds(*retry_after * 1000));
        log::warn(kLogTarget, "snaptrade request returned a transient status; retrying",
                  {{"path", signed_path},
                   {"status", std::to_string(r.status)},
                   {"attempt", std::to_string(n)},
                   {"delay_ms", std::to_string(delay.count())}});
      } else {
        auto api = read_api_error(r.body);
        // The body is not a readable service error, so the message carries only the path and
        // status, none of the body.
        if (!api) {
          return vek::Err(DataError::other("snaptrade request to " + signed_path + " failed with status " +
                                           status_text(r.status)));
        }
        // Without a code of its own the error takes the HTTP status, such as "403"; the detail is
        // preferred to the message. Both texts come from the service and could echo a secret,
        // hence the scrubbing.
        std::string code = api->code ? *api->code : std::to_string(r.status);
        std::string message = api->detail    ? *api->detail
                              : api->message ? *api->message
                                             : std::string(kFallbackMessage);
        return vek::Err(
            DataError::snaptrade(scrub(std::move(code), secrets), scrub(std::move(message), secrets)));
      }
    }
    // Reached only when another attempt is due, as the other branches return. Cancelling during
    // the wait ends the call without that attempt.
    if (st.clock->sleep_until(st.clock->now() + delay, st.cancel) == Wake::Cancelled) {
      return vek::Err(DataError::http(net::HttpError::of(net::HttpError::Kind::Cancelled)));
    }
  }
}

DataError SnapTradeClient::parse_failure(std::string_view path, const std::string& body,
                                         const ReadError& error, const std::vector<client::QueryPair>& query,
                                         bool secret) const {
  using namespace client_detail;  // NOLINT: function scope
  const std::string signed_path = std::string(kApiPrefix) + std::string(path);
  const auto secrets = request_secrets(state_->credentials, query);
  // The quoted text is dropped first for answers that hold a credential, because a newly issued
  // one is not in `secrets` and scrubbing could not find it.
  const std::string message = scrub(secret ? without_found_string(error.message) : error.message, secrets);
  log::error(kLogTarget, "failed to parse snaptrade response", {{"path", signed_path}, {"error", message}});
  // For the same reason the body of such an answer is not logged, even scrubbed.
  if (!secret) log::debug(kLogTarget, "raw snaptrade response body", {{"body", scrub(body, secrets)}});
  return DataError::other("failed to parse snaptrade response for " + signed_path + ": " + message);
}

}  // namespace vek::data::snaptrade
