// A session's life over a socketpair: concurrent calls, cancellation, the deadline to
// open, the windows in which answers still go out, presence and audit records.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "agent/tests/session_harness.h"
#include "log/log.h"

namespace vek::agent::testing {
namespace {

using namespace std::chrono_literals;

// The tool and key are pasted in unescaped, so they must not hold quotes, backslashes or control
// characters.
std::string call_line(int id, std::string_view tool, std::string_view key = "") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
         std::string(tool) + R"(","arguments":{"key":")" + std::string(key) + R"("}}})";
}

// Compared as exact text, which holds the server to compact JSON with its members in this order.
std::string ping_answer(int id) {
  return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{}})";
}

// The comma after the number keeps id 2 from matching an answer to id 20; no line at all counts as
// false.
bool starts_with_id(const std::optional<std::string>& line, int id) {
  return line && line->starts_with(R"({"id":)" + std::to_string(id) + ",");
}

// Opens the session and waits until it serves (a ping after initialize is read only then).
void open_session(Client& c, std::string_view name = "test-agent") {
  ASSERT_TRUE(c.send(initialize_line("2025-11-25", name)));
  ASSERT_TRUE(c.read_line());
  // Id 1000 keeps clear of the small ids the tests use for their own requests.
  ASSERT_TRUE(c.send(ping_line(1000)));
  ASSERT_EQ(c.read_line(), ping_answer(1000));
}

TEST(SessionFlow, AnswersGoOutAsTheyAreReadyNotInRequestOrder) {
  SessionHarness h;
  open_session(*h.client);
  ASSERT_TRUE(h.client->send(call_line(2, "hold", "slow")));
  // The hold call must be running before the echo is sent; otherwise reading 3 first would not
  // show that it overtook 2.
  ASSERT_TRUE(h.held->wait_held("slow"));
  ASSERT_TRUE(h.client->send(call_line(3, "echo", "fast")));
  auto first = h.client->read_line();
  EXPECT_TRUE(starts_with_id(first, 3)) << first.value_or("");
  EXPECT_NE(first->find(R"(echo {\"key\":\"fast\"})"), std::string::npos) << *first;
  h.held->release("slow");
  EXPECT_TRUE(starts_with_id(h.client->read_line(), 2));
}

TEST(SessionFlow, ACancelledRequestIsNeverAnswered) {
  SessionHarness h;
  open_session(*h.client);
  ASSERT_TRUE(h.client->send(call_line(2, "hold", "doomed")));
  ASSERT_TRUE(h.held->wait_held("doomed"));
  ASSERT_TRUE(
      h.client->send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":2}})"));
  // Releasing before the cancellation has reached the tool could let its answer go out as an
  // ordinary one.
  ASSERT_TRUE(h.held->wait_cancelled("doomed"));
  h.held->release("doomed");  // the tool finishes anyway; its answer is dropped
  ASSERT_TRUE(h.client->send(ping_line(3)));
  EXPECT_EQ(h.client->read_line(), ping_answer(3));
  // Ending the input makes the session finish and close, so rest holds whatever was written after
  // the ping's answer; an empty rest rules out a late answer to 2.
  h.client->shutdown_write();
  std::string rest;
  EXPECT_TRUE(h.client->wait_closed(&rest));
  EXPECT_EQ(rest, "");
}

TEST(SessionFlow, AfterTheClientHangsUpAReadyAnswerIsStillWritten) {
  SessionHarness h;
  open_session(*h.client);
  ASSERT_TRUE(h.client->send(call_line(2, "hold", "late")));
  ASSERT_TRUE(h.held->wait_held("late"));
  // Only the client's sending half is shut, so it can still read. This comes before the release,
  // so the call is in flight at the hang-up and its answer becomes ready afterwards.
  h.client->shutdown_write();
  h.held->release("late");
  EXPECT_TRUE(starts_with_id(h.client->read_line(), 2));
  std::string rest;
  EXPECT_TRUE(h.client->wait_closed(&rest));
  EXPECT_EQ(rest, "");
  ASSERT_TRUE(h.wait_ended());
  EXPECT_EQ(h.counter->load(), 0u);
}

// A call still running when the window after a stop (a quit) or after the client's hang-up
// ends is answered with why no answer comes, retryable, before the connection closes, where
// the connection closed with nothing said; its late answer goes nowhere.
TEST(SessionFlow, AStopOrAHangUpGivesALongCallItsWindowThenAnswersWhyItWasDropped) {
  // Both texts name the wait as 50ms, the window set in the options below; if one changes, the
  // other must follow.
  const struct {
    const char* what;
    bool stop;  // else the client's input ends
    std::string answer;
  } cases[] = {
      {"stop", true,
       R"({"error":{"code":-32603,"message":"{\"code\":\"app_unreachable\",\"message\":\"Vek quit or turned )"
       R"(agent access off before this call finished (it waited 50ms); call it again once Vek serves )"
       R"(agents. A call that changes something may have made its change before it was dropped: look )"
       R"(first (list_notes, get_portfolio, get_audit_log with actor=agent) and call it again only if )"
       R"(the change is not there\",\"retryable\":true}"},"id":2,"jsonrpc":"2.0"})"},
      {"hang-up", false,
       R"({"error":{"code":-32603,"message":"{\"code\":\"timeout\",\"message\":\"the session's input ended )"
       R"(and this call did not finish within 50ms after it; call it again in a new session. A call )"
       R"(that changes something may have made its change before it was dropped: look first )"
       R"((list_notes, get_portfolio, get_audit_log with actor=agent) and call it again only if the )"
       R"(change is not there\",\"retryable\":true}"},"id":2,"jsonrpc":"2.0"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vek::log::Capture logs;
    socket::SessionOptions opts;
    opts.drain_after_stop = 50ms;
    opts.drain_after_hangup = 50ms;
    SessionHarness h(opts);
    open_session(*h.client);
    ASSERT_TRUE(h.client->send(call_line(2, "hold", "long")));
    ASSERT_TRUE(h.held->wait_held("long"));
    if (c.stop)
      h.stop.cancel();
    else
      h.client->shutdown_write();
    // Everything up to the close is collected and compared whole, so an extra line fails the test
    // just as a missing one does.
    std::string rest;
    EXPECT_TRUE(h.client->wait_closed(&rest));
    EXPECT_EQ(rest, c.answer + "\n");
    ASSERT_TRUE(h.wait_ended());
    EXPECT_EQ(logs.count("timed out draining in-flight responses"), 1u);
    // The tool has been cancelled yet is still held here: the session ended without waiting for it
    // to return.
    EXPECT_TRUE(h.held->wait_cancelled("long"));
    h.held->release("long");
    EXPECT_EQ(h.counter->load(), 0u);
    EXPECT_EQ(h.presence->snapshot(), socket::PresenceState{});
  }
}

TEST(SessionFlow, AStopWithNothingInFlightEndsAtOnce) {
  vek::log::Capture logs;
  SessionHarness h;  // a 2 s window that must not be waited out
  open_session(*h.client);
  h.stop.cancel();
  EXPECT_TRUE(h.client->wait_closed());
  ASSERT_TRUE(h.wait_ended());
  // Nothing is timed: the absent log line is what shows that the drain window did not run out.
  EXPECT_EQ(logs.count("timed out draining"), 0u);
}

TEST(SessionFlow, AnExpiredHandshakeWritesNothingAndRestoresTheCounter) {
  vek::log::Capture logs;
  socket::SessionOptions opts;
  opts.handshake_deadline = 50ms;
  SessionHarness h(opts);
  // A ping does not extend the deadline.
  ASSERT_TRUE(h.client->send(ping_line(1)));
  // Pings are answered before initialize, so this answer is no sign that the session has opened.
  EXPECT_EQ(h.client->read_line(), ping_answer(1));
  std::string rest;
  EXPECT_TRUE(h.client->wait_closed(&rest));
  EXPECT_EQ(rest, "");
  ASSERT_TRUE(h.wait_ended());
  EXPECT_EQ(h.counter->load(), 0u);
  EXPECT_EQ(logs.count("agent session did not send initialize within 50ms, dropping"), 1u);
  // A session that never opened leaves neither a connect nor a disconnect record, and no label.
  EXPECT_TRUE(h.audits().empty());
  EXPECT_TRUE(h.presence->snapshot().labels.empty());
}

TEST(SessionFlow, PresenceAndAuditFollowEachSession) {
  SessionHarness h;
  auto second = h.open();
  open_session(*h.client, "twin");
  open_session(*second, "twin");
  auto p = h.presence->snapshot();
  // Equal names are not merged: two sessions give two labels.
  EXPECT_EQ(p.labels, (std::vector<std::string>{"twin", "twin"}));
  EXPECT_EQ(p.active, 2u);

  // Without initialize the label says only that something connected.
  auto third = h.open();
  ASSERT_TRUE(third->send(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)"
                          R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-11-25"}}})"));
  ASSERT_TRUE(third->read_line());
  // The same wait as in open_session: the snapshot is taken only after a second ping is answered.
  ASSERT_TRUE(third->send(ping_line(2)));
  ASSERT_TRUE(third->read_line());
  EXPECT_EQ(h.presence->snapshot().labels, (std::vector<std::string>{"twin", "twin", "connected"}));

  h.client->close();
  second->close();
  third->close();
  ASSERT_TRUE(h.wait_ended());
  EXPECT_EQ(h.presence->snapshot(), socket::PresenceState{});
  EXPECT_EQ(h.counter->load(), 0u);
  auto audits = h.audits();
  // Three sessions with a connect and a disconnect each make six rows; with three of each counted
  // below, no other action can be among them. Their order is left open.
  ASSERT_EQ(audits.size(), 6u);
  int connected = 0, disconnected = 0;
  for (const auto& [action, label] : audits) {
    if (action == "agent.connected") ++connected;
    if (action == "agent.disconnected") ++disconnected;
  }
  EXPECT_EQ(connected, 3);
  EXPECT_EQ(disconnected, 3);
}

TEST(SessionFlow, AClientNameWithControlCharactersIsAuditedEscaped) {
  SessionHarness h;
  open_session(*h.client, "agent\nWARN forged\x1b[31m");
  h.client->close();
  ASSERT_TRUE(h.wait_ended());
  const auto audits = h.audits();
  // One session leaves two rows, and both must carry the escaped label: the newline becomes a
  // backslash and an n, the escape byte the four characters \x1b, so the name stays on one line.
  ASSERT_EQ(audits.size(), 2u);
  for (const auto& [action, label] : audits) EXPECT_EQ(label, "agent\\nWARN forged\\x1b[31m") << action;
}

TEST(SessionFlow, AnAnswerToAClientThatIsGoneIsAFailedWriteNotASignal) {
  // The default disposition would end this test process if the write raised SIGPIPE. An
  // earlier test of the process may have ignored it; it gets its disposition back.
  const auto before = std::signal(SIGPIPE, SIG_DFL);
  ASSERT_NE(before, SIG_ERR);
  // Declared before the harness and so destroyed after it: the old handler returns only once the
  // harness is gone, also when an ASSERT leaves the test early.
  struct Restore {
    decltype(before) handler;
    ~Restore() { std::signal(SIGPIPE, handler); }
  } restore{before};
  SessionHarness h;
  open_session(*h.client);
  ASSERT_TRUE(h.client->send(call_line(2, "hold", "orphan")));
  ASSERT_TRUE(h.held->wait_held("orphan"));
  // A full close, unlike shutdown_write, leaves nobody to read, so writing the answer fails with
  // EPIPE and by default raises SIGPIPE too.
  h.client->close();
  h.held->release("orphan");
  ASSERT_TRUE(h.wait_ended());
  EXPECT_EQ(h.counter->load(), 0u);
}

}  // namespace
}  // namespace vek::agent::testing
