// Raw lines over a socketpair: what the session answers to each, the handshake, the
// revision rules and the length limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/tests/session_harness.h"
#include "log/log.h"

namespace vek::agent::testing {
namespace {

// Plays scripts of raw lines against a fresh session and judges what comes back step by step. Each
// table row is one script: a single parameterized body sends its lines in order over one
// connection, so a step builds on what the earlier lines did to the session. The small string
// builders spell out requests and answers byte for byte, keys in alphabetical order for answers,
// so an exact comparison pins the serialization too. After the last step the client hangs up, and
// the session must end, give back its count and have logged what the row names. Two separate tests
// cover the longest line and the cut of the label.
enum class Expect {
  Line,      // exactly this answer line
  Contains,  // an answer line holding this text
  Nothing,   // no answer: the next step's answer comes first
  Closed,    // the session closes the stream without another byte
};

// `answer` is read for Line and Contains alone. An empty `send` writes nothing, so a step can wait
// for a second event caused by the line before it: the initialize without a client name gets its
// error answer first, and the next step then waits for the close.
struct Step {
  std::string send;
  Expect expect;
  std::string answer;
};

struct LineCase {
  // Lets a row be written as {name, steps} when it expects nothing in the log.
  LineCase(std::string n, std::vector<Step> s, std::string l = "")
      : name(std::move(n)), steps(std::move(s)), logged(std::move(l)) {}
  std::string name;
  std::vector<Step> steps;
  std::string logged;  // a log message that must have been written, if any
};

// `params` is pasted in as raw JSON, without quoting or checks. When it is empty the member is
// left out altogether, which is not the same as sending {}: request(2, "ping") gives
// {"jsonrpc":"2.0","id":2,"method":"ping"}.
std::string request(int id, std::string_view method, std::string_view params = {}) {
  std::string s =
      R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) + "\"";
  if (!params.empty()) s += ",\"params\":" + std::string(params);
  return s + "}";
}

// `r` is raw JSON as well. Answers are compared as strings, so the order id, jsonrpc, result is
// part of what is checked.
std::string result(int id, std::string_view r) {
  return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":)" + std::string(r) + "}";
}

// `id` is JSON text, not a number, so one helper covers 5, a string id passed with its own quotes,
// and null where the session could take no id from the line. `message` goes in unescaped and must
// hold no quote or backslash.
std::string error(std::string_view id, int code, std::string_view message) {
  return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" + std::string(message) +
         R"("},"id":)" + std::string(id) + R"(,"jsonrpc":"2.0"})";
}

// A bare object member without braces, to be spliced in after a comma.
const std::string kMetaCaps = R"("io.modelcontextprotocol/clientCapabilities":{})";
// Gives the whole params object, not just the _meta value: the two closing braces end _meta and
// params. With `caps` false the capabilities key is missing, and the error is then expected to
// name that key alone.
std::string meta(std::string_view revision, bool caps = true) {
  std::string m = R"({"_meta":{"io.modelcontextprotocol/protocolVersion":")" + std::string(revision) + "\"";
  if (caps) m += "," + kMetaCaps;
  return m + "}}";
}

// Stands inside exact answers, so the order, oldest first, and the absence of blanks both count.
const std::string kSupported = R"(["2024-11-05","2025-03-26","2025-06-18","2025-11-25","2026-07-28"])";
// The missing keys are named in this order, joined by a comma and a blank.
const std::string kMissingBoth =
    "request _meta is missing or has malformed required fields: io.modelcontextprotocol/protocolVersion, "
    "io.modelcontextprotocol/clientCapabilities";

// Answers carry the id of their request, so a surplus or late answer shows up as a mismatch at the
// next exact step. That is why many rows end in a ping: it proves the session still reads and
// answers after what came before.
std::vector<LineCase> line_cases() {
  // Matched on the agreed revision alone, which leaves the rest of the initialize answer free to
  // change.
  const Step init{initialize_line(), Expect::Contains, R"("protocolVersion":"2025-11-25")"};
  auto ping = [](int id) { return Step{request(id, "ping"), Expect::Line, result(id, "{}")}; };
  // 2 << 20 is 2,097,152 bytes, so the echoed answer reaches the client in more than 32 reads of
  // at most 64 KiB and has to be pieced together.
  std::string two_mib(size_t{2} << 20, 'x');
  return {
      {"latest revision echoed",
       {{initialize_line("2026-07-28"), Expect::Contains, R"("protocolVersion":"2026-07-28")"}}},
      {"unknown revision falls back",
       {{initialize_line("2024-10-07"), Expect::Contains, R"("protocolVersion":"2025-11-25")"}},
       "client requested unsupported protocol version; falling back to server default"},
      {"revision with a trailing blank is unknown",
       {{initialize_line("2026-07-28 "), Expect::Contains, R"("protocolVersion":"2025-11-25")"},
        // The revision as sent counts for later requests, and it sorts after the latest.
        {request(2, "ping"), Expect::Line, error("2", -32601, "ping")}},
       "falling back to server default"},
      {"ping before initialize, then initialize", {ping(7), init, ping(2)}},
      {"ping on the latest revision",
       {{initialize_line("2026-07-28"), Expect::Contains, "2026-07-28"},
        {request(2, "ping"), Expect::Line, error("2", -32601, "ping")}}},
      {"ping on an older revision",
       {{initialize_line("2025-06-18"), Expect::Contains, "2025-06-18"}, ping(2)}},
      {"_meta declaring the latest revision needs both keys",
       {init,
        {request(2, "ping", meta("2026-07-28", false)), Expect::Line,
         error("2", -32602,
               "request _meta is missing or has malformed required fields: "
               "io.modelcontextprotocol/clientCapabilities")},
        {request(3, "ping", meta("2026-07-28")), Expect::Line, error("3", -32601, "ping")},
        {request(4, "ping", meta("2025-06-18")), Expect::Line, result(4, "{}")}}},
      {"_meta declaring an unknown revision",
       {init,
        {request(2, "tools/list", meta("2030-01-01")), Expect::Line,
         R"({"error":{"code":-32022,"data":{"requested":"2030-01-01","supported":)" + kSupported +
             R"(},"message":"Unsupported protocol version"},"id":2,"jsonrpc":"2.0"})"}}},
      {"server/discover needs its _meta",
       {init,
        {request(2, "server/discover"), Expect::Line, error("2", -32602, kMissingBoth)},
        {request(3, "server/discover", meta("2025-11-25")), Expect::Contains,
         R"("supportedVersions":)" + kSupported}}},
      {"a request with a declared revision opens the session",
       {{request(5, "tools/list", meta("2025-11-25")), Expect::Contains,
         R"({"id":5,"jsonrpc":"2.0","result":{"tools":[)"},
        ping(6)}},
      {"a first request that opens nothing closes the session",
       {{request(1, "tools/list"), Expect::Closed, ""}},
       "agent session failed to initialize: expect initialized request, but received: request `tools/list`"},
      {"a first notification closes the session",
       {{R"({"jsonrpc":"2.0","method":"notifications/initialized"})", Expect::Closed, ""}},
       "but received: notification `notifications/initialized`"},
      {"initialize without a client name is refused and closes",
       {{request(1, "initialize", R"({"protocolVersion":"2025-11-25","capabilities":{}})"), Expect::Line,
         error("1", -32602, "Invalid params: clientInfo.name must be a string")},
        {"", Expect::Closed, ""}},
       "agent session failed to initialize: initialize failed: Invalid params"},
      {"a line that is not JSON",
       {init, {"hello there", Expect::Line, error("null", -32600, "Invalid request")}, ping(2)}},
      {"a line that is not JSON before initialize",
       {{"{\"jsonrpc\":", Expect::Line, error("null", -32600, "Invalid request")}, init, ping(2)}},
      {"malformed messages",
       {init,
        {R"({"jsonrpc":"2.0","id":5})", Expect::Line, error("5", -32600, "Invalid request")},
        {R"({"jsonrpc":"1.0","id":"a","method":"ping"})", Expect::Line,
         error("\"a\"", -32600, "Invalid request")},
        {R"([{"jsonrpc":"2.0","id":6,"method":"ping"}])", Expect::Line,
         error("null", -32600, "Invalid request")},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", Expect::Line,
         error("null", -32600, "Invalid request")},
        {R"({"jsonrpc":"2.0","id":7,"method":"ping","params":[1]})", Expect::Line,
         error("7", -32600, "Invalid request")},
        // Nesting beyond what the reader takes is refused like any other undecodable line.
        {R"({"jsonrpc":"2.0","id":9,"method":"ping","params":{"a":)" + std::string(200, '[') +
             std::string(200, ']') + "}}",
         Expect::Line, error("null", -32600, "Invalid request")},
        {"   ", Expect::Nothing, ""},
        {R"({"jsonrpc":"2.0","id":1,"result":{}})", Expect::Nothing, ""},
        ping(8)}},
      {"refused methods",
       {init,
        {request(2, "resources/read"), Expect::Line, error("2", -32601, "resources/read")},
        {request(3, "resources/subscribe"), Expect::Line, error("3", -32601, "resources/subscribe")},
        {request(4, "resources/unsubscribe"), Expect::Line, error("4", -32601, "resources/unsubscribe")},
        {request(5, "logging/setLevel"), Expect::Line, error("5", -32601, "logging/setLevel")},
        {request(6, "tasks/get"), Expect::Line, error("6", -32601, "tasks/get")},
        {request(7, "tasks/cancel"), Expect::Line, error("7", -32601, "tasks/cancel")},
        {request(8, "subscriptions/listen"), Expect::Line, error("8", -32601, "subscriptions/listen")},
        {request(9, "sampling/createMessage"), Expect::Line, error("9", -32601, "sampling/createMessage")}}},
      {"empty lists and completion",
       {init,
        {request(2, "resources/list"), Expect::Line, result(2, R"({"resources":[]})")},
        {request(3, "resources/templates/list"), Expect::Line, result(3, R"({"resourceTemplates":[]})")},
        {request(4, "completion/complete"), Expect::Line,
         result(4, R"({"completion":{"hasMore":false,"total":0,"values":[]}})")}}},
      {"a line of 2 MiB",
       {init,
        {request(2, "tools/call", R"({"name":"echo","arguments":{"pad":")" + two_mib + "\"}}"),
         Expect::Contains, two_mib},
        ping(3)}},
  };
}

class SessionLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SessionLines, AnswersAsTheProtocolSays) {
  const LineCase& c = GetParam();
  // Declared before the harness, so it is capturing when the session starts and goes away after
  // the session has.
  vek::log::Capture logs;
  SessionHarness h;
  for (const Step& step : c.steps) {
    if (!step.send.empty()) {
      // Failure texts are cut to 200 characters because one row sends a line of over 2 MiB. The
      // assertion ends the row at once, as the steps after a failed write would run into the
      // deadline one by one.
      ASSERT_TRUE(h.client->send(step.send)) << step.send.substr(0, 200);
    }
    switch (step.expect) {
      case Expect::Line: {
        auto line = h.client->read_line();
        ASSERT_TRUE(line) << "no answer to " << step.send.substr(0, 200);
        EXPECT_EQ(*line, step.answer);
        break;
      }
      case Expect::Contains: {
        auto line = h.client->read_line();
        ASSERT_TRUE(line) << "no answer to " << step.send.substr(0, 200);
        EXPECT_NE(line->find(step.answer), std::string::npos) << line->substr(0, 400);
        break;
      }
      // Silence cannot be awaited, so nothing is read here; a stray answer would be picked up by
      // the next step that reads. Such a step must therefore follow: after the blank line and the
      // unasked result, the ping must get the answer with id 8.
      case Expect::Nothing: break;
      case Expect::Closed: {
        std::string rest;
        // `rest` takes in whatever arrived before the end of the stream, so an answer sent just
        // ahead of the close fails the step too.
        EXPECT_TRUE(h.client->wait_closed(&rest));
        EXPECT_EQ(rest, "");
        break;
      }
    }
  }
  // Without this an open session would go on waiting for lines and wait_ended() would run out its
  // deadline. The counter and the log are looked at after the wait, since a session still ending
  // could change both.
  h.client->close();
  ASSERT_TRUE(h.wait_ended());
  // The harness counts the session before starting it, so the count went from 0 to 1 and the
  // session itself must have taken it back.
  EXPECT_EQ(h.counter->load(), 0u);
  if (!c.logged.empty()) {
    // Rows may give a fragment of the message, so this asks for at least one match and not for a
    // number of them.
    EXPECT_GT(logs.count(c.logged), 0u) << c.logged;
  }
}

// gtest takes letters, digits and underscores in a test name, so other characters become
// underscores: "server/discover needs its _meta" turns into server_discover_needs_its__meta. Two
// rows must still differ after this, as names have to be unique. The cast matters because isalnum
// is undefined for a negative char.
INSTANTIATE_TEST_SUITE_P(Table, SessionLines, ::testing::ValuesIn(line_cases()), [](const auto& info) {
  std::string n;
  for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

// The limit counts the line without its line feed, which send() adds on top: limit + 1 bytes are
// refused, limit bytes are answered.
TEST(SessionLimits, ALineOverTheLimitIsRefusedAndTheSessionGoesOn) {
  SessionHarness h;
  ASSERT_TRUE(h.client->send(initialize_line()));
  ASSERT_TRUE(h.client->read_line());
  // A well-formed request, one byte over 16 MiB: refused for its length alone.
  const std::string head = R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"pad":")";
  const std::string tail = "\"}}";
  const size_t limit = size_t{16} << 20;
  // The head is 57 bytes and the tail 3, so 16,777,157 fill bytes make a line of 16,777,217.
  std::string line = head + std::string(limit + 1 - head.size() - tail.size(), 'y') + tail;
  ASSERT_EQ(line.size(), limit + 1);
  ASSERT_TRUE(h.client->send(line));
  // The id is null although the line carries 2, since a line refused for its length is not read
  // for its id. Comparing the optional itself turns a missing answer into a plain failure.
  EXPECT_EQ(h.client->read_line(), error("null", -32600, "Invalid request"));
  // The line is skipped to its line feed: what follows is the next request.
  ASSERT_TRUE(h.client->send(request(3, "ping")));
  EXPECT_EQ(h.client->read_line(), result(3, "{}"));

  // Exactly at the limit is a line like any other.
  line = head + std::string(limit - head.size() - tail.size(), 'y') + tail;
  ASSERT_TRUE(h.client->send(line));
  EXPECT_EQ(h.client->read_line(), result(2, "{}"));
}

// A euro sign takes three bytes, so the 300-byte name must end after 255 bytes, which is 85 signs,
// with no part of a further one left at the end.
TEST(SessionLimits, TheLabelIsCutOnACharacterBoundary) {
  SessionHarness h;
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\xE2\x82\xAC";  // 300 bytes of euro signs
  ASSERT_TRUE(h.client->send(initialize_line("2025-11-25", name)));
  ASSERT_TRUE(h.client->read_line());
  // Requests after initialize are read once the session is open, so this answer means
  // the session has registered.
  ASSERT_TRUE(h.client->send(request(2, "ping")));
  ASSERT_TRUE(h.client->read_line());
  auto p = h.presence->snapshot();
  // Asserted, not expected, because the next line indexes the first label.
  ASSERT_EQ(p.labels.size(), 1u);
  EXPECT_EQ(p.labels[0], name.substr(0, 255));  // 85 whole characters
}

}  // namespace
}  // namespace vek::agent::testing
