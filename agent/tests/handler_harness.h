#pragma once
// The request handler called directly, with a fake router and a captured answer, and
// the look-up of a member in the JSON it answers.

#include <optional>
#include <string>
#include <string_view>

#include "agent/server/handler.h"
#include "agent/tests/fake_router.h"
#include "data/clock.h"

namespace vek::agent::testing {

struct Answered {
  std::optional<std::string> result;  // compact JSON text
  std::optional<RpcError> error;
};

// The member `key` of the object `v`; a null value when it has none.
inline const JsonValue& member(const JsonValue& v, std::string_view key) {
  static const JsonValue null;
  const JsonValue* m = v.find(key);
  return m ? *m : null;
}

class HandlerHarness {
 public:
  explicit HandlerHarness(std::vector<ToolRecord> tools = basic_tools()) {
    auto ctx = std::make_shared<AgentContext>();
    ctx->activity = activity;
    ctx->clock = clock;
    server.context = ctx;
    server.router = std::make_unique<FakeRouter>(std::move(tools), held);
  }
  ~HandlerHarness() { held->clear(); }

  // Answers a request whose answer is given at once (every method but a held tool call).
  Answered ask(std::string method, std::string_view params = "{}", std::optional<std::string> revision = {}) {
    server::Request req{std::move(method), *parse_json(params)};
    RequestContext ctx;
    ctx.revision = std::move(revision);
    Answered out;
    server::handle_request(server, std::move(req), ctx, [&](RpcAnswer a) {
      if (a)
        out.result = a.value().text;
      else
        out.error = a.error();
    });
    return out;
  }

  std::shared_ptr<ActivityLog> activity = std::make_shared<ActivityLog>();
  std::shared_ptr<vek::data::ManualClock> clock = std::make_shared<vek::data::ManualClock>(
      std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours(9));
  std::shared_ptr<HeldCalls> held = std::make_shared<HeldCalls>();
  AgentServer server;
};

}  // namespace vek::agent::testing
