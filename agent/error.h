#pragma once
// The one error of every agent request: a code from a closed list, a message an agent can
// relay, and whether the same call may succeed later. Only the code's wire name and the
// message leave the process.

#include <string>
#include <string_view>

#include "core/error.h"
#include "data/error.h"

namespace vek::agent {

enum class ErrorCode {
  AppUnreachable,
  AgentDisabled,
  CapabilityDisabled,
  NotFound,
  Conflict,
  InvalidParams,
  DbBusy,
  NetworkOffline,
  UpstreamError,
  RateLimited,
  Timeout,
  PayloadTooLarge,
};

// The lower-case wire name ("invalid_params", …).
std::string_view as_str(ErrorCode code);

struct AgentError {
  std::string message;
  bool retryable = false;
  ErrorCode code = ErrorCode::InvalidParams;

  static AgentError invalid_params(std::string message);
  static AgentError not_found(std::string message);
  // Domain errors: an unknown security is not_found, a network failure upstream_error
  // (retryable), everything else invalid_params.
  static AgentError from_core(vek::core::CoreError error);
  // Storage errors are retryable: db_busy when SQLite reports the lock, else upstream_error.
  static AgentError from_data(vek::data::DataError error);

  // The message alone, for log lines.
  const std::string& fmt() const { return message; }

  friend bool operator==(const AgentError&, const AgentError&) = default;
};

// The wire text: {"code":…,"message":…,"retryable":…}, compact, keys in byte order.
std::string to_data_json(const AgentError& error);

}  // namespace vek::agent
