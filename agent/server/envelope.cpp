/*
 * Supplies the parts of the tool-call envelope that do not depend on the record type; the
 * templates run_tool and call_tool join them. A call whose arguments were decoded ends in
 * finish_call, whether the capability check refused it, the body answered or the deadline passed,
 * and there the outcome becomes one reply. Start and end times come from the context's clock when
 * it has one, while the deadline itself runs on the real steady clock.
 */
#include "agent/server/envelope.h"

#include "agent/activity.h"
#include "data/clock.h"
#include "log/log.h"

namespace vek::agent::server {

namespace {
namespace envelope_file {

constexpr std::string_view kLogTarget = "vek_agent::server";

JsonValue text_content(std::string text) {
  JsonValue item = json_object();
  set_member(item, "text", json_string(std::move(text)));
  set_member(item, "type", json_string("text"));
  JsonValue content = json_array();
  content.items.push_back(std::move(item));
  return content;
}

// 60 s is 60000 ms and prints "60s"; 1500 ms is not a whole number of seconds and prints "1500ms".
// Anything finer than a millisecond is cut off.
std::string limit_text(std::chrono::steady_clock::duration d) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(d);
  if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + "s";
  return std::to_string(ms.count()) + "ms";
}

}  // namespace envelope_file
}  // namespace

RpcError undecodable(const std::string& reader_text) {
  return RpcError{kInvalidParams, "failed to deserialize parameters: " + reader_text, std::nullopt};
}

AgentError timed_out(const std::string& tool, std::chrono::steady_clock::duration deadline) {
  return AgentError{tool + " timed out after " + envelope_file::limit_text(deadline), true,
                    ErrorCode::Timeout};
}

AgentResult<vek::Unit> check_size(const std::string& tool,
                                  const vek::Result<size_t, record::EncodeError>& written, size_t limit) {
  if (!written)
    return Err(AgentError{"failed to serialize response: " + written.error().message, true,
                          ErrorCode::UpstreamError});
  // The limit itself passes: with the default, 262144 bytes are accepted and 262145 refused.
  if (*written > limit)
    return Err(AgentError{tool + " response is " + std::to_string(*written) + " bytes, exceeds the " +
                              std::to_string(limit) + " byte limit; narrow the range or paginate",
                          false, ErrorCode::PayloadTooLarge});
  return vek::Unit{};
}

std::chrono::steady_clock::time_point envelope_now(const AgentContext& context) {
  return context.clock ? context.clock->now() : std::chrono::steady_clock::now();
}

AgentResult<vek::Unit> check_capability(const AgentContext& context, Capability capability) {
  if (context.settings) return context.settings->require_capability(capability);
  // No settings: every switch reads off.
  return Err(capability_disabled(capability));
}

void finish_call(const AgentContext& context, const std::string& tool,
                 std::chrono::steady_clock::time_point start, AgentResult<ValueMaker> outcome,
                 const RpcReply& reply) {
  using namespace envelope_file;
  const auto end = envelope_now(context);
  // Pushed before the value is made, so the event reflects the outcome passed in, whatever becomes
  // of the conversion below.
  if (context.activity) {
    const auto wall = context.clock ? context.clock->wall() : data::SystemClock().wall();
    context.activity->push(ActivityEvent{tool, activity_outcome(outcome ? nullptr : &outcome.error()),
                                         activity_duration_ms(start, end),
                                         std::chrono::time_point_cast<std::chrono::nanoseconds>(wall)});
  }
  JsonValue result = json_object();
  if (!outcome) {
    // A failed tool is still a JSON-RPC result, with isError true and the error's JSON as its
    // text. The RPC error further down is kept for a record that cannot become a JSON value.
    set_member(result, "content", text_content(to_data_json(outcome.error())));
    set_member(result, "isError", json_bool(true));
    return reply(RawJson{to_json_text(result)});
  }
  auto value = (*outcome)();
  if (!value) {
    log::error(kLogTarget, "tool result could not become a JSON value",
               {{"tool", tool}, {"error", value.error().message}});
    return reply(Err(RpcError{
        kInternalError, "Failed to serialize structured content: " + value.error().message, std::nullopt}));
  }
  set_member(result, "content", text_content(to_json_text(*value)));
  set_member(result, "isError", json_bool(false));
  // The text content above is written from the same value, so this move has to come after it.
  set_member(result, "structuredContent", std::move(value).value());
  reply(RawJson{to_json_text(result)});
}

}  // namespace vek::agent::server
