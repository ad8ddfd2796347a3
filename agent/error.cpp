/*
 * Turns failures of the domain and storage layers into the one error an agent sees, and writes
 * that error as JSON. The converters keep the layer's own text as the message and choose a code
 * and a retry flag from the kind of failure; as_str gives the code its wire name when to_data_json
 * writes it.
 */
#include "agent/error.h"

#include "core/json.h"

namespace vek::agent {

std::string_view as_str(ErrorCode code) {
  switch (code) {
    case ErrorCode::AppUnreachable: return "app_unreachable";
    case ErrorCode::AgentDisabled: return "agent_disabled";
    case ErrorCode::CapabilityDisabled: return "capability_disabled";
    case ErrorCode::NotFound: return "not_found";
    case ErrorCode::Conflict: return "conflict";
    case ErrorCode::InvalidParams: return "invalid_params";
    case ErrorCode::DbBusy: return "db_busy";
    case ErrorCode::NetworkOffline: return "network_offline";
    case ErrorCode::UpstreamError: return "upstream_error";
    case ErrorCode::RateLimited: return "rate_limited";
    case ErrorCode::Timeout: return "timeout";
    case ErrorCode::PayloadTooLarge: return "payload_too_large";
  }
  // Reached only for a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new code still lacks a name.
  return "upstream_error";
}

AgentError AgentError::invalid_params(std::string message) {
  return {std::move(message), false, ErrorCode::InvalidParams};
}

AgentError AgentError::not_found(std::string message) {
  return {std::move(message), false, ErrorCode::NotFound};
}

AgentError AgentError::from_core(vek::core::CoreError error) {
  using vek::core::CoreError;
  std::string message = error.fmt();
  if (error.is<CoreError::UnknownSecurity>()) return {std::move(message), false, ErrorCode::NotFound};
  if (error.is<CoreError::Network>()) return {std::move(message), true, ErrorCode::UpstreamError};
  // Whatever is neither an unknown security nor a network failure ends here. That includes storage
  // failures of the read-only queries, since storage_error wraps them as invalid input.
  return {std::move(message), false, ErrorCode::InvalidParams};
}

AgentError AgentError::from_data(vek::data::DataError error) {
  std::string message = error.fmt();
  // SQLite's own wording; the test is exact so that other texts never read as busy.
  const bool busy = message.find("database is locked") != std::string::npos;
  return {std::move(message), true, busy ? ErrorCode::DbBusy : ErrorCode::UpstreamError};
}

std::string to_data_json(const AgentError& error) {
  vek::core::json::Writer w;
  w.begin_object();
  // The byte order of the keys comes from the order of these calls, so a new key has to be written
  // at its sorted place.
  w.key("code").string(as_str(error.code));
  w.key("message").string(error.message);
  w.key("retryable").boolean(error.retryable);
  w.end_object();
  return w.take();
}

}  // namespace vek::agent
