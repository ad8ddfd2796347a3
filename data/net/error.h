#pragma once
// The error of an outbound HTTP request or of building its client.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vek::data::net {

struct HttpError {
  enum class Kind : uint8_t {
    Build,             // the client could not be set up
    MalformedUrl,      // the URL does not parse: the caller's input, not the network
    InvalidHeader,     // a request header that cannot be sent as given (a line break in it)
    BlockedHost,       // a host outside the allowlist, or one the allowlist and the URL parser read apart
    BlockedScheme,     // not https where https is required, or a redirect from https to http
    TooManyRedirects,  // more hops than the transport follows
    TimedOut,
    Cancelled,
    Send,          // connecting, TLS or the transfer failed
    Status,        // the server answered with a failing status
    BodyTooLarge,  // the decoded body passed the client's cap
    Stalled        // nothing arrived for the request's idle limit
  };
  Kind kind = Kind::Send;
  std::string host;  // BlockedHost: the refused host, lower-cased (empty when the URL has none)
  int status = 0;    // Status: the HTTP status
  size_t limit = 0;  // BodyTooLarge: the cap in bytes; TooManyRedirects: the hops followed; Stalled: seconds
  std::string message;  // the library's own words, where it gave some
  // TimedOut, Send: an answer's status line had arrived, so the failure came while the
  // answer was read rather than before the server took the request.
  bool answer_started = false;

  static HttpError blocked_host(std::string host) {
    return {Kind::BlockedHost, std::move(host), 0, 0, {}, false};
  }
  static HttpError of(Kind kind, std::string message = {}) {
    return {kind, {}, 0, 0, std::move(message), false};
  }

  // The display text ("host not in network allowlist: localhost", "request timed out", …).
  std::string fmt() const;
  // The kind and its payload, for logs and tests: BlockedHost("localhost").
  std::string debug() const;

  friend bool operator==(const HttpError&, const HttpError&) = default;
};

}  // namespace vek::data::net
