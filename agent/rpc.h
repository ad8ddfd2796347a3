#pragma once
// What answers one JSON-RPC request: a result, already written as compact JSON, or an
// error object.

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace vek::agent {

inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kUnsupportedVersion = -32022;

struct RpcError {
  int code = kInvalidRequest;
  std::string message;
  std::optional<vek::core::json::Value> data;
};

// A result's compact JSON text.
struct RawJson {
  std::string text;
};

using RpcAnswer = vek::Result<RawJson, RpcError>;

// Receives the answer of one request, exactly once, on any thread.
using RpcReply = std::function<void(RpcAnswer)>;

}  // namespace vek::agent
