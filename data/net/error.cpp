/*
 * Turns an HttpError into text in two forms: fmt gives a sentence for display, debug gives the
 * kind's name with its payload. Both switch on the kind, because the kind decides which of host,
 * status, limit and message holds anything meaningful. Neither form shows answer_started, so two
 * errors that compare unequal can print the same.
 */
#include "data/net/error.h"

namespace vek::data::net {

namespace {
namespace http_error_detail {

// Escapes quotes and backslashes so the end of the payload stays recognisable: a"b becomes "a\"b".
// Control characters, line breaks included, are copied as they are.
std::string http_error_quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// The switch has no default, which lets a compiler warn when a new kind lacks a name; the return
// after it serves only values outside the enum.
const char* http_error_kind_name(HttpError::Kind kind) {
  switch (kind) {
    case HttpError::Kind::Build: return "Build";
    case HttpError::Kind::MalformedUrl: return "MalformedUrl";
    case HttpError::Kind::InvalidHeader: return "InvalidHeader";
    case HttpError::Kind::BlockedHost: return "BlockedHost";
    case HttpError::Kind::BlockedScheme: return "BlockedScheme";
    case HttpError::Kind::TooManyRedirects: return "TooManyRedirects";
    case HttpError::Kind::TimedOut: return "TimedOut";
    case HttpError::Kind::Cancelled: return "Cancelled";
    case HttpError::Kind::Send: return "Send";
    case HttpError::Kind::Status: return "Status";
    case HttpError::Kind::BodyTooLarge: return "BodyTooLarge";
    case HttpError::Kind::Stalled: return "Stalled";
  }
  return "Send";
}

// With an empty detail the text stands alone, without a dangling ": ".
std::string with_detail(std::string text, const std::string& detail) {
  if (!detail.empty()) text += ": " + detail;
  return text;
}

}  // namespace http_error_detail
}  // namespace

std::string HttpError::fmt() const {
  using namespace http_error_detail;  // NOLINT: function scope
  switch (kind) {
    case Kind::Build: return with_detail("building the HTTP client failed", message);
    case Kind::MalformedUrl: return with_detail("malformed URL", message);
    case Kind::InvalidHeader: return with_detail("invalid request header", message);
    case Kind::BlockedHost: return "host not in network allowlist: " + host;
    case Kind::BlockedScheme: return with_detail("URL scheme refused", message);
    // limit changes its unit with the kind: hops here, bytes for BodyTooLarge, seconds for
    // Stalled.
    case Kind::TooManyRedirects: return "too many redirects (more than " + std::to_string(limit) + ")";
    case Kind::TimedOut: return with_detail("request timed out", message);
    case Kind::Cancelled: return "request cancelled";
    case Kind::Send: return with_detail("error sending request", message);
    case Kind::Status: return with_detail("HTTP status " + std::to_string(status), message);
    case Kind::BodyTooLarge: return "response body larger than " + std::to_string(limit) + " bytes";
    case Kind::Stalled: return "no data received for " + std::to_string(limit) + " s";
  }
  return message;
}

std::string HttpError::debug() const {
  using namespace http_error_detail;  // NOLINT: function scope
  std::string name = http_error_kind_name(kind);
  switch (kind) {
    case Kind::BlockedHost: return name + "(" + http_error_quoted(host) + ")";
    case Kind::Status:
      return name + " { status: " + std::to_string(status) + ", message: " + http_error_quoted(message) +
             " }";
    // These three carry their payload in limit, so a cap of 1024 bytes prints as
    // BodyTooLarge(1024).
    case Kind::TooManyRedirects:
    case Kind::Stalled:
    case Kind::BodyTooLarge: return name + "(" + std::to_string(limit) + ")";
    case Kind::Cancelled: return name;
    // The remaining kinds carry only a message, and an empty one still shows: TimedOut("").
    default: return name + "(" + http_error_quoted(message) + ")";
  }
}

}  // namespace vek::data::net
