#pragma once
// How the request handler sees a session's tools: list them, find one by its exact name,
// and call it.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agent/cancel.h"
#include "agent/json_value.h"
#include "agent/rpc.h"

namespace vek::agent {

// What a request runs with besides its parameters.
struct RequestContext {
  // The revision `_meta` declares, else the one the client asked for in `initialize`.
  std::optional<std::string> revision;
  // The client's `initialize` parameters; null when the session opened without them.
  std::shared_ptr<const JsonValue> peer;
  // Cancelled when the client cancels the request or the session gives up on it.
  CancelToken cancel;
};

struct ToolRecord {
  std::string name;
  std::string title;
  std::string description;
  std::shared_ptr<const JsonValue> input_schema;   // an object schema
  std::shared_ptr<const JsonValue> output_schema;  // null: none published
  std::shared_ptr<const JsonValue> annotations;    // null: none published
};

class ToolRouter {
 public:
  virtual ~ToolRouter() = default;
  virtual std::span<const ToolRecord> tools() const = 0;
  // The tool of exactly this name (case-sensitive), or null.
  virtual const ToolRecord* find(std::string_view name) const = 0;
  // Runs the tool with the call's `arguments` object. `reply` gets the tool result, or
  // the JSON-RPC error for arguments that do not decode; it may be called on any thread.
  virtual void call(const ToolRecord& tool, JsonValue arguments, RequestContext ctx, RpcReply reply) = 0;
};

}  // namespace vek::agent
