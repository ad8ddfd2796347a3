#pragma once
// Answers the MCP requests of one session: initialize, ping, discovery, tools, prompts,
// and the methods this server does not offer.

#include <string>

#include "agent/context.h"
#include "agent/json_value.h"
#include "agent/rpc.h"

namespace vek::agent::server {

struct Request {
  std::string method;
  JsonValue params;  // an object; empty when the request had none
};

// The `initialize` answer: the server info with the client's revision when it is known,
// else the default (logged). Fails when the parameters are not an initialize request.
RpcAnswer answer_initialize(const JsonValue& params);

// Answers one request through `reply`, at once or, for a tool call, when the tool has
// finished. The checks of the request's `_meta` have already passed.
void handle_request(AgentServer& server, Request request, RequestContext ctx, RpcReply reply);

}  // namespace vek::agent::server
