// The tool-call envelope around a test tool: decoding, the capability gate, the deadline,
// the size limit, the activity event and the packaging of the answer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "agent/server/envelope.h"
#include "agent/tests/fake_router.h"
#include "data/clock.h"

namespace vek::agent {
namespace {

using namespace std::chrono_literals;
using record::Absent;
using record::RecordInfo;

// Drives server::call_tool with test bodies and compares the exact answer and the activity event
// with expected text. A call passes through argument decoding, the capability gate, the body under
// a deadline, the size limit and the packaging, and the tests pin which stage answers when one
// fails. EnvelopeBed holds the context, publisher, clock and activity log that a call shares; the
// records here give it arguments and answers to decode and encode. Failures come out in two forms:
// an RPC error in place of a result, or a tool result with isError true whose text is the error as
// JSON.
struct Inner {
  std::string zeta;
  bool alpha = false;
  static constexpr RecordInfo kRecord{"Inner", "test::Inner", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    // Listed out of byte order, zeta before alpha, so output that followed the listing would
    // differ from sorted output.
    v.field("zeta", s.zeta);
    v.field("alpha", s.alpha);
  }
};

// The two optionals differ on purpose in the output: with both empty, the written record is text,
// maybe as null and inner, with no note key at all.
struct ProbeAnswer {
  std::string text;
  std::optional<std::string> note;   // omitted when absent
  std::optional<std::string> maybe;  // null when absent
  std::vector<Inner> inner;
  static constexpr RecordInfo kRecord{"Answer", "test::Answer", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("text", s.text);
    v.field("note", s.note, "", Absent::Omit);
    v.field("maybe", s.maybe);
    v.field("inner", s.inner);
  }
};

// A missing key is a decoding error, while count may be missing or null. Its unsigned type is what
// makes -1 an invalid value.
struct Args {
  std::string key;
  std::optional<uint32_t> count;
  static constexpr RecordInfo kRecord{"Args", "test::Args", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("key", s.key);
    v.field("count", s.count);
  }
};

// Written fine, but its JSON value cannot be built.
struct NoValue {};
// Writing succeeds and record_value fails, so a call gets as far as building the structured
// content before it breaks.
vek::Result<vek::Unit, record::EncodeError> record_write(const NoValue&, std::string& out) {
  out = "{}";
  return vek::Unit{};
}
vek::Result<JsonValue, record::EncodeError> record_value(const NoValue&) {
  return Err(record::EncodeError{"no value for you"});
}

// Cannot even be written.
struct NoText {};
// Fails one stage earlier than NoValue: there is no text to measure or send, so the working
// record_value below does not rescue the call.
vek::Result<vek::Unit, record::EncodeError> record_write(const NoText&, std::string&) {
  return Err(record::EncodeError{"the writer gave up"});
}
vek::Result<JsonValue, record::EncodeError> record_value(const NoText&) { return json_object(); }

struct EnvelopeBed {
  // The capability that call() gates on is set before the channel is made, so a new bed lets calls
  // through until switch_off.
  EnvelopeBed() {
    caps.set(Capability::Research, true);
    auto [tx, rx] = AgentCapabilities::make(caps);
    publisher = std::make_unique<AgentCapabilities::Sender>(std::move(tx));
    auto ctx = std::make_shared<AgentContext>();
    ctx->settings = std::make_shared<AgentSettings>(rx);
    ctx->activity = activity;
    ctx->clock = clock;
    context = ctx;
  }
  // Sends the whole changed set, since altering caps alone is only a local edit. Call it before
  // call() for the gate to see it.
  void switch_off(Capability c) {
    caps.set(c, false);
    publisher->send(caps);
  }

  // Runs the call and waits for its one answer.
  template <class P, class R>
  RpcAnswer call(std::string_view arguments, std::function<server::ToolBody<R>(P)> make,
                 server::EnvelopeOptions options = {}) {
    // Shared because std::promise is move-only and the callback may need copying; the callback's
    // own share also keeps the promise alive for as long as the callback exists. A second
    // set_value throws std::future_error, so the promise takes one answer only.
    auto promise = std::make_shared<std::promise<RpcAnswer>>();
    auto fut = promise->get_future();
    // The arguments must be well-formed JSON, because parse_json returns null otherwise and is
    // dereferenced here. Wrong fields or types are fine and are left for the envelope to reject.
    server::call_tool<P, R>(
        context, "probe", Capability::Research, *testing::parse_json(arguments), make, cancel,
        [promise](RpcAnswer a) { promise->set_value(std::move(a)); }, options);
    EXPECT_EQ(fut.wait_for(30s), std::future_status::ready);
    return fut.get();
  }
  // Skips the interest in decoding: valid arguments and an enabled gate carry the given outcome, a
  // value or an error, straight to the packaging stages.
  template <class R>
  RpcAnswer answer_with(AgentResult<R> outcome, server::EnvelopeOptions options = {}) {
    std::function<server::ToolBody<R>(Args)> make = [outcome](Args) -> server::ToolBody<R> {
      return [outcome](CancelToken, AgentReply<R> reply) { reply(outcome); };
    };
    return call<Args, R>(R"({"key":"k"})", make, options);
  }

  CapabilitySet caps;
  std::unique_ptr<AgentCapabilities::Sender> publisher;
  // The context holds this same log, so a test reads the events its own calls recorded. A fresh
  // bed per scenario is what makes at(0) that scenario's event.
  std::shared_ptr<ActivityLog> activity = std::make_shared<ActivityLog>();
  std::shared_ptr<vek::data::ManualClock> clock = std::make_shared<vek::data::ManualClock>(
      std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours(9));
  std::shared_ptr<const AgentContext> context;
  // No test here cancels this token, so a cancellation seen by a body comes from the envelope
  // itself.
  CancelToken cancel;
};

JsonValue parsed(const RpcAnswer& a) {
  EXPECT_TRUE(static_cast<bool>(a));
  return *testing::parse_json(a.value().text);
}

// The error result's one text item, parsed.
JsonValue error_data(const RpcAnswer& a) {
  // Two parses are needed: the answer is JSON, and its first content item carries the error as
  // JSON inside a string. An error result must also have no structuredContent.
  JsonValue result = parsed(a);
  EXPECT_EQ(to_json_text(*result.find("isError")), "true");
  EXPECT_EQ(result.find("structuredContent"), nullptr);
  return *testing::parse_json(result.find("content")->items.at(0).find("text")->text);
}

// The flag is set by the inner body, not by the outer function that takes the arguments, so it
// shows whether the tool ran. It is atomic so that the body may run on another thread.
std::function<server::ToolBody<ProbeAnswer>(Args)> body_flag(std::shared_ptr<std::atomic<bool>> ran) {
  return [ran](Args) -> server::ToolBody<ProbeAnswer> {
    return [ran](CancelToken, AgentReply<ProbeAnswer> reply) {
      *ran = true;
      reply(ProbeAnswer{"x", {}, {}, {}});
    };
  };
}

TEST(Envelope, UndecodableArgumentsAreAJsonRpcErrorBeforeTheGateAndRecordNothing) {
  // With the capability off, the gate would answer capability_disabled. Getting the same decoding
  // error in both states shows that decoding comes first.
  for (bool capability_on : {true, false}) {
    EnvelopeBed bed;
    if (!capability_on) bed.switch_off(Capability::Research);
    auto ran = std::make_shared<std::atomic<bool>>(false);
    struct Case {
      std::string_view arguments;
      std::string_view message;
    };
    for (const Case& c : {
             Case{R"({})", "failed to deserialize parameters: missing field `key`"},
             Case{R"({"key":5})",
                  "failed to deserialize parameters: invalid type: integer `5`, expected a string"},
             Case{R"({"key":"k","count":-1})",
                  "failed to deserialize parameters: invalid value: integer `-1`, expected u32"},
         }) {
      RpcAnswer a = bed.call<Args, ProbeAnswer>(c.arguments, body_flag(ran));
      // The answer itself is an error here, unlike a refused capability or a failing body, which
      // arrive as a tool result.
      ASSERT_FALSE(static_cast<bool>(a)) << c.arguments;
      EXPECT_EQ(a.error().code, kInvalidParams);
      EXPECT_EQ(a.error().message, c.message);
    }
    EXPECT_FALSE(*ran);
    EXPECT_EQ(bed.activity->size(), 0u);
  }
}

TEST(Envelope, UnknownKeysAreSkippedAndNullMeansAbsent) {
  EnvelopeBed bed;
  std::optional<Args> seen;
  std::function<server::ToolBody<ProbeAnswer>(Args)> make = [&](Args a) -> server::ToolBody<ProbeAnswer> {
    seen = a;
    return [](CancelToken, AgentReply<ProbeAnswer> reply) { reply(ProbeAnswer{}); };
  };
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  ASSERT_TRUE((bed.call<Args, ProbeAnswer>(R"({"key":"k","count":null,"other":[1,{"x":2}]})", make)));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->key, "k");
  EXPECT_FALSE(seen->count);
}

TEST(Envelope, ACapabilitySwitchedOffKeepsTheBodyFromRunningAndIsRecorded) {
  EnvelopeBed bed;
  bed.switch_off(Capability::Research);
  auto ran = std::make_shared<std::atomic<bool>>(false);
  RpcAnswer a = bed.call<Args, ProbeAnswer>(R"({"key":"k"})", body_flag(ran));
  EXPECT_FALSE(*ran);
  EXPECT_EQ(
      to_json_text(error_data(a)),
      R"({"code":"capability_disabled","message":"the 'research' capability is disabled in Vek Settings -> )"
      R"(AI Agents; ask the user to enable it","retryable":false})");
  // Unlike undecodable arguments, a refusal at the gate leaves one event, whose outcome is
  // "error:" followed by the code.
  auto events = bed.activity->snapshot();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].tool, "probe");
  EXPECT_EQ(events[0].outcome, "error:capability_disabled");
}

TEST(Envelope, ABodyPastItsDeadlineIsDroppedWithARetryableTimeout) {
  EnvelopeBed bed;
  auto body_cancelled = std::make_shared<std::promise<void>>();
  auto held = std::make_shared<std::vector<AgentReply<ProbeAnswer>>>();
  std::vector<CancelRegistration> regs;
  std::function<server::ToolBody<ProbeAnswer>(Args)> make = [&](Args) -> server::ToolBody<ProbeAnswer> {
    return [&](CancelToken cancel, AgentReply<ProbeAnswer> reply) {
      // Keeping the reply without calling it leaves the call open until the deadline, and gives
      // the test something to answer late with.
      held->push_back(std::move(reply));
      // The registration has to be stored: once it is destroyed its callback is forgotten, and the
      // cancellation would go unseen.
      regs.push_back(cancel.on_cancel([body_cancelled] { body_cancelled->set_value(); }));
    };
  };
  server::EnvelopeOptions options;
  // Nobody advances the bed's manual clock in this test, so the deadline has to run on real time.
  options.deadline = 20ms;
  RpcAnswer a = bed.call<Args, ProbeAnswer>(R"({"key":"k"})", make, options);
  EXPECT_EQ(to_json_text(error_data(a)),
            R"({"code":"timeout","message":"probe timed out after 20ms","retryable":true})");
  // Waits instead of checking at once, so the order in which the answer and the cancellation
  // arrive does not matter.
  EXPECT_EQ(body_cancelled->get_future().wait_for(30s), std::future_status::ready);
  // A late answer from the dropped body changes nothing.
  held->at(0)(ProbeAnswer{"late", {}, {}, {}});
  // Read after the late answer, so a second event or a changed outcome would show up here.
  auto events = bed.activity->snapshot();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].outcome, "error:timeout");
  // The delay is worded in whole seconds here and in milliseconds above: 60s against 20ms.
  EXPECT_EQ(server::timed_out("show_in_app", server::kToolDeadline).message,
            "show_in_app timed out after 60s");
}

TEST(Envelope, TheSizeLimitAdmitsExactlyItsBytes) {
  // {"text":"…","maybe":null,"inner":[]} is 36 bytes around the text.
  const size_t around = std::string(R"({"text":"","maybe":null,"inner":[]})").size();
  {
    EnvelopeBed bed;
    // Each 'a' is one byte with no escaping, so the written record is exactly 262144 bytes. The
    // full answer is larger, as it carries the record twice, so the limit applies to the record
    // alone.
    RpcAnswer a = bed.answer_with<ProbeAnswer>(
        ProbeAnswer{std::string(server::kMaxResultBytes - around, 'a'), {}, {}, {}});
    JsonValue result = parsed(a);
    EXPECT_EQ(to_json_text(*result.find("isError")), "false");
    EXPECT_EQ(result.find("structuredContent")->find("text")->text.size(), server::kMaxResultBytes - around);
    EXPECT_EQ(bed.activity->snapshot().at(0).outcome, "ok");
  }
  {
    EnvelopeBed bed;
    // One more byte gives 262145, which is refused with an error that is not retryable, since the
    // same call would be as large again.
    RpcAnswer a = bed.answer_with<ProbeAnswer>(
        ProbeAnswer{std::string(server::kMaxResultBytes - around + 1, 'a'), {}, {}, {}});
    EXPECT_EQ(
        to_json_text(error_data(a)),
        R"({"code":"payload_too_large","message":"probe response is 262145 bytes, exceeds the 262144 byte )"
        R"(limit; narrow the range or paginate","retryable":false})");
    EXPECT_EQ(bed.activity->snapshot().at(0).outcome, "error:payload_too_large");
  }
}

TEST(Envelope, RecordsThatCannotBeSerialisedFailAsSpecified) {
  {
    EnvelopeBed bed;
    RpcAnswer a = bed.answer_with<NoValue>(NoValue{});
    ASSERT_FALSE(static_cast<bool>(a));
    // The event is recorded before the structured content is built, so this failure reaches the
    // caller as an RPC error while the log still says ok.
    EXPECT_EQ(a.error().code, -32603);
    EXPECT_EQ(a.error().message, "Failed to serialize structured content: no value for you");
    // The envelope itself had succeeded.
    EXPECT_EQ(bed.activity->snapshot().at(0).outcome, "ok");
  }
  {
    EnvelopeBed bed;
    RpcAnswer a = bed.answer_with<NoText>(NoText{});
    EXPECT_EQ(
        to_json_text(error_data(a)),
        R"({"code":"upstream_error","message":"failed to serialize response: the writer gave up","retryable":true})");
  }
}

TEST(Envelope, ABodyErrorIsAToolResultAndTheEventCarriesItsCode) {
  EnvelopeBed bed;
  // The same code as a decoding failure would suggest, but raised by the body, so it comes back as
  // a tool result and is recorded. The quote and newline must survive being JSON inside a JSON
  // string.
  RpcAnswer a = bed.answer_with<ProbeAnswer>(Err(AgentError::invalid_params("bad \"ticker\"\n")));
  EXPECT_EQ(to_json_text(error_data(a)),
            R"({"code":"invalid_params","message":"bad \"ticker\"\n","retryable":false})");
  EXPECT_EQ(bed.activity->snapshot().at(0).outcome, "error:invalid_params");
}

TEST(Envelope, TheTextIsTheStructuredContentWithKeysInByteOrder) {
  EnvelopeBed bed;
  // Keys are sorted at every level, but the array keeps its order, z before y. A quote in the text
  // becomes \" in structuredContent and \\\" in the text item, which is escaped once more.
  ProbeAnswer answer{"t\u00e9xt \"q\"", {}, {}, {Inner{"z", true}, Inner{"y", false}}};
  RpcAnswer a = bed.answer_with<ProbeAnswer>(answer);
  ASSERT_TRUE(static_cast<bool>(a));
  EXPECT_EQ(
      a.value().text,
      R"({"content":[{"text":"{\"inner\":[{\"alpha\":true,\"zeta\":\"z\"},{\"alpha\":false,\"zeta\":\"y\"}],)"
      R"(\"maybe\":null,\"text\":\"téxt \\\"q\\\"\"}","type":"text"}],"isError":false,)"
      R"("structuredContent":{"inner":[{"alpha":true,"zeta":"z"},{"alpha":false,"zeta":"y"}],"maybe":null,)"
      R"("text":"téxt \"q\""}})");
  JsonValue result = parsed(a);
  const std::string& text = result.find("content")->items.at(0).find("text")->text;
  EXPECT_EQ(to_json_text(*testing::parse_json(text)), to_json_text(*result.find("structuredContent")));
}

TEST(Envelope, TheDurationComesFromTheInjectedClock) {
  EnvelopeBed bed;
  std::function<server::ToolBody<ProbeAnswer>(Args)> make = [&](Args) -> server::ToolBody<ProbeAnswer> {
    return [&](CancelToken, AgentReply<ProbeAnswer> reply) {
      // Moves the clock while the call is open, so the event's duration is exactly 1500 however
      // long the test really takes.
      bed.clock->advance(1500ms);
      reply(ProbeAnswer{});
    };
  };
  ASSERT_TRUE((bed.call<Args, ProbeAnswer>(R"({"key":"k"})", make)));
  auto events = bed.activity->snapshot();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].duration_ms, 1500u);
  // The clock has not moved since the body advanced it, so the event is stamped with the finishing
  // time, not the start.
  EXPECT_EQ(events[0].at, std::chrono::time_point_cast<std::chrono::nanoseconds>(bed.clock->wall()));
}

}  // namespace
}  // namespace vek::agent
