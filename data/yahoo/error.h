#pragma once
// The error of the market-data connector: a failed request, an answer that does not
// decode, or one without data. Its message is the text callers put after their own prefix.

#include <cstdint>
#include <string>
#include <string_view>

namespace vek::data::yahoo {

struct YahooError {
  enum class Kind : uint8_t {
    TimedOut,      // "request timed out"
    Connection,    // "connection to yahoo! finance server failed: …" (transport, refused host, build)
    Undecodable,   // "deserializing response from yahoo! finance failed: …"
    RateLimited,   // "Too many requests (rate limited by Yahoo) during: request url: …"
    EmptyDataSet,  // "yahoo! finance returned an empty data set"
    Inconsistent,  // "yahoo! finance returned inconsistent data"
    Build,         // the client could not be built
  };
  Kind kind = Kind::Connection;
  std::string message;

  // A time-out or a failed connection: the service was not reached.
  bool network() const { return kind == Kind::TimedOut || kind == Kind::Connection; }
  const std::string& fmt() const { return message; }
};

// Whether an error's text, however callers wrapped it, tells of a request that never reached
// the service (a failed connection or a time-out) rather than an answer it gave.
inline bool unreachable_text(std::string_view text) {
  return text.find("connection to yahoo! finance server failed") != std::string_view::npos ||
         text.find("request timed out") != std::string_view::npos;
}

}  // namespace vek::data::yahoo
