#pragma once
// JSON-RPC 2.0 messages as they travel on the agent socket, one compact object per line:
// what a received line is, and the line that answers a request.

#include <optional>
#include <string>
#include <string_view>

#include "agent/json_value.h"
#include "agent/rpc.h"

namespace vek::agent::socket {

enum class MessageKind {
  Request,
  Notification,
  Response,  // the client answering; this server sends no requests, so it is ignored
  Invalid,   // answered with -32600 "Invalid request"
};

struct Message {
  MessageKind kind = MessageKind::Invalid;
  // The id as compact JSON ("7", "\"a\""); "null" when the line has no usable id.
  std::string id = "null";
  std::string method;
  JsonValue params;  // an object; empty when the message has none
  // Why an invalid line is invalid, for the debug log (never the line itself).
  std::string problem;
};

// What one line holds; none for a blank line, which is skipped.
std::optional<Message> decode_line(std::string_view line);

// The answer line (compact JSON and a line feed) for the request with this id.
std::string encode_answer(std::string_view id, const RpcAnswer& answer);
// The -32600 answer.
std::string invalid_request_line(std::string_view id);

// The `requestId` of a cancellation notice as compact JSON, or none.
std::optional<std::string> cancelled_request_id(const JsonValue& params);

}  // namespace vek::agent::socket
