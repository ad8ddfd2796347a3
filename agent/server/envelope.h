#pragma once
// The one envelope around every tool call: decode the arguments, check the tool's
// capability, run the body under its deadline, refuse a result over the size limit,
// record one activity event and package the answer (structured content with keys in byte
// order, plus its compact text).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "agent/cancel.h"
#include "agent/capabilities.h"
#include "agent/context.h"
#include "agent/reply.h"
#include "agent/rpc.h"
#include "agent/server/deadline.h"
#include "agent/tools/record.h"

namespace vek::agent::server {

inline constexpr std::chrono::seconds kToolDeadline{60};
inline constexpr size_t kMaxResultBytes = 262144;

struct EnvelopeOptions {
  std::chrono::steady_clock::duration deadline = kToolDeadline;
  size_t max_result_bytes = kMaxResultBytes;
};

// A tool's body: starts when called, answers once through the reply, on any thread; the
// token is cancelled when the envelope gives up on it.
template <class R>
using ToolBody = std::function<void(CancelToken cancel, AgentReply<R> reply)>;

// The record's JSON value, made only when the call is answered.
using ValueMaker = std::function<vek::Result<JsonValue, record::EncodeError>()>;

// -32602 "failed to deserialize parameters: " + the reader's text.
RpcError undecodable(const std::string& reader_text);
// The timeout error of a tool whose body outlived `deadline`.
AgentError timed_out(const std::string& tool, std::chrono::steady_clock::duration deadline);
// Checks a record's compact text: upstream_error when it could not be written,
// payload_too_large above the limit.
AgentResult<vek::Unit> check_size(const std::string& tool,
                                  const vek::Result<size_t, record::EncodeError>& written, size_t limit);
// Records the activity event and answers: the packaged record, or the error text as an
// error result.
void finish_call(const AgentContext& context, const std::string& tool,
                 std::chrono::steady_clock::time_point start, AgentResult<ValueMaker> outcome,
                 const RpcReply& reply);
std::chrono::steady_clock::time_point envelope_now(const AgentContext& context);
AgentResult<vek::Unit> check_capability(const AgentContext& context, Capability capability);

namespace envelope_detail {
struct CallState {
  std::shared_ptr<const AgentContext> context;
  std::string tool;
  std::chrono::steady_clock::time_point start;
  RpcReply reply;
  size_t limit = kMaxResultBytes;
  std::atomic<bool> answered{false};
  std::atomic<DeadlineId> deadline{0};
  bool claim() { return !answered.exchange(true); }
};
}  // namespace envelope_detail

// Steps two to six of a call whose arguments have been decoded.
template <class R>
void run_tool(std::shared_ptr<const AgentContext> context, std::string tool, Capability capability,
              ToolBody<R> body, const CancelToken& cancel, RpcReply reply,
              const EnvelopeOptions& options = {}) {
  using envelope_detail::CallState;
  const auto start = envelope_now(*context);
  if (auto gate = check_capability(*context, capability); !gate)
    return finish_call(*context, tool, start, Err(std::move(gate).error()), reply);

  auto call = std::make_shared<CallState>();
  call->context = std::move(context);
  call->tool = std::move(tool);
  call->start = start;
  call->reply = std::move(reply);
  call->limit = options.max_result_bytes;
  // The body's own token: cancelled with the request, and when the deadline passes.
  CancelToken body_cancel = cancel.child();
  const auto deadline = options.deadline;
  call->deadline = set_deadline(std::chrono::steady_clock::now() + deadline, [call, body_cancel, deadline] {
    if (!call->claim()) return;
    body_cancel.cancel();
    finish_call(*call->context, call->tool, call->start, Err(timed_out(call->tool, deadline)), call->reply);
  });
  body(body_cancel, [call](AgentResult<R> result) {
    if (!call->claim()) return;
    withdraw_deadline(call->deadline.load());
    if (!result)
      return finish_call(*call->context, call->tool, call->start, Err(std::move(result).error()),
                         call->reply);
    using record::record_value;
    using record::record_write;
    auto record = std::make_shared<R>(std::move(result).value());
    std::string text;
    text.reserve(128);
    auto written = record_write(*record, text);
    vek::Result<size_t, record::EncodeError> length =
        written ? vek::Result<size_t, record::EncodeError>(text.size())
                : vek::Result<size_t, record::EncodeError>(Err(std::move(written).error()));
    text = std::string();
    if (auto fits = check_size(call->tool, length, call->limit); !fits)
      return finish_call(*call->context, call->tool, call->start, Err(std::move(fits).error()), call->reply);
    ValueMaker make = [record] { return record_value(*record); };
    finish_call(*call->context, call->tool, call->start, std::move(make), call->reply);
  });
}

// The whole road of one call: decodes the `arguments` object into P (a failure is the
// JSON-RPC error and nothing else happens), then runs the body `make_body` gives for it.
template <class P, class R>
void call_tool(std::shared_ptr<const AgentContext> context, std::string tool, Capability capability,
               const JsonValue& arguments, std::function<ToolBody<R>(P)> make_body, const CancelToken& cancel,
               RpcReply reply, const EnvelopeOptions& options = {}) {
  auto params = record::decode_params<P>(arguments);
  if (!params) return reply(Err(undecodable(params.error().message)));
  run_tool<R>(std::move(context), std::move(tool), capability, make_body(std::move(params).value()), cancel,
              std::move(reply), options);
}

}  // namespace vek::agent::server
