// Agent errors and their wire text, the activity log, cancellation and log-safe text.
#include <gtest/gtest.h>

#include <thread>

#include "agent/activity.h"
#include "agent/cancel.h"
#include "agent/error.h"
#include "agent/log_text.h"
#include "core/json.h"

namespace vek::agent {
namespace {

// Checks the agent's small building blocks directly, with no server or router around them. Errors
// are turned into wire text and built from core and data errors; the activity log is filled past
// its limit and from several threads. The cancellation tests follow a token tree and the lifetime
// of registrations and senders, where destroying an object is itself a step under test. The last
// test pins how log text is escaped and cut to a byte limit.
TEST(AgentErrors, WireTextEscapesAndParsesBack) {
  // The NUL case passes its length, 3 + 1 + 4 = 8, because a plain literal would end at the NUL
  // and test only "nul".
  const std::vector<std::string> messages = {
      "",
      "plain",
      "a \"quoted\" word",
      "back\\slash",
      "tab\there",
      "line\nbreak\r\n",
      std::string("nul\0byte", 8),
      "bell\x07 and unit\x1f",
      "non-ASCII stays: \xE2\x82\xAC and \xF0\x9F\x93\x88",
  };
  for (const auto& m : messages) {
    AgentError e{m, true, ErrorCode::Timeout};
    const std::string wire = to_data_json(e);
    // Line breaks inside a message must leave as escapes, so the wire text stays on one line.
    EXPECT_EQ(wire.find('\n'), std::string::npos) << wire;
    auto v = vek::core::json::parse(wire);
    ASSERT_TRUE(v) << wire;
    ASSERT_EQ(v->members.size(), 3u);
    // Checking members by position pins the key order as well: code, message, retryable.
    EXPECT_EQ(v->members[0].key, "code");
    EXPECT_EQ(v->members[0].value.text, "timeout");
    EXPECT_EQ(v->members[1].key, "message");
    EXPECT_EQ(v->members[1].value.text, m);
    EXPECT_EQ(v->members[2].key, "retryable");
    EXPECT_TRUE(v->members[2].value.boolean);
  }
  EXPECT_EQ(to_data_json(AgentError{"bell\x07", false, ErrorCode::Conflict}),
            R"({"code":"conflict","message":"bell\u0007","retryable":false})");
  EXPECT_EQ(to_data_json(AgentError::invalid_params("")),
            R"({"code":"invalid_params","message":"","retryable":false})");
  // fmt() gives the bare message, without the code.
  EXPECT_EQ(AgentError::not_found("gone").fmt(), "gone");
}

TEST(AgentErrors, WireNamesOfEveryCode) {
  const std::vector<std::pair<ErrorCode, std::string>> names = {
      {ErrorCode::AppUnreachable, "app_unreachable"},
      {ErrorCode::AgentDisabled, "agent_disabled"},
      {ErrorCode::CapabilityDisabled, "capability_disabled"},
      {ErrorCode::NotFound, "not_found"},
      {ErrorCode::Conflict, "conflict"},
      {ErrorCode::InvalidParams, "invalid_params"},
      {ErrorCode::DbBusy, "db_busy"},
      {ErrorCode::NetworkOffline, "network_offline"},
      {ErrorCode::UpstreamError, "upstream_error"},
      {ErrorCode::RateLimited, "rate_limited"},
      {ErrorCode::Timeout, "timeout"},
      {ErrorCode::PayloadTooLarge, "payload_too_large"},
  };
  // Only the listed codes are checked, so a new ErrorCode needs its own row above.
  for (const auto& [code, name] : names) EXPECT_EQ(as_str(code), name);
}

TEST(AgentErrors, FromDomainAndStorageErrors) {
  using vek::core::CoreError;
  using vek::data::DataError;
  struct Row {
    AgentError got;
    AgentError want;
  };
  // A lock is recognised inside the text of an "other" error too, which turns it into DbBusy. The
  // match is case-sensitive: "Database is locked" stays UpstreamError. Among the core errors here
  // only the network one is retryable, while all the data errors are.
  const std::vector<Row> rows = {
      {AgentError::from_core(CoreError::unknown_security("ZZZZ")),
       {"unknown security: ZZZZ", false, ErrorCode::NotFound}},
      {AgentError::from_core(CoreError::network("timed out")),
       {"network error: timed out", true, ErrorCode::UpstreamError}},
      {AgentError::from_core(CoreError::currency_mismatch("USD", "EUR")),
       {"currency mismatch: USD vs EUR", false, ErrorCode::InvalidParams}},
      {AgentError::from_core(CoreError::negative_quantity(*vek::core::Decimal::parse("-1.50"))),
       {"negative quantity: -1.50", false, ErrorCode::InvalidParams}},
      {AgentError::from_core(CoreError::invalid_input("bad row")),
       {"bad row", false, ErrorCode::InvalidParams}},
      {AgentError::from_core(CoreError::stale_plan("moved")),
       {"plan is stale: moved", false, ErrorCode::InvalidParams}},
      {AgentError::from_data(DataError::db("database is locked")),
       {"database error: database is locked", true, ErrorCode::DbBusy}},
      {AgentError::from_data(DataError::other("step failed: database is locked (5)")),
       {"step failed: database is locked (5)", true, ErrorCode::DbBusy}},
      {AgentError::from_data(DataError::other("Database is locked")),
       {"Database is locked", true, ErrorCode::UpstreamError}},
      {AgentError::from_data(DataError::io("disk full")),
       {"io error: disk full", true, ErrorCode::UpstreamError}},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.want.message;
  EXPECT_EQ(to_data_json(AgentError::from_core(CoreError::unknown_security("ZZZZ"))),
            R"({"code":"not_found","message":"unknown security: ZZZZ","retryable":false})");
}

TEST(ActivityLog, KeepsTheNewest200InTheOrderTheyFinished) {
  ActivityLog log;
  // One push over the limit of 200 drops the oldest event, so tool2 becomes the front.
  for (int i = 1; i <= 201; ++i) log.push(ActivityEvent{"tool" + std::to_string(i), "ok", 0, {}});
  auto events = log.snapshot();
  ASSERT_EQ(events.size(), 200u);
  EXPECT_EQ(events.front().tool, "tool2");
  EXPECT_EQ(events.back().tool, "tool201");

  // The outcome is built from the code alone; neither the message nor the variable's name plays a
  // part.
  AgentError timeout{"late", true, ErrorCode::CapabilityDisabled};
  EXPECT_EQ(activity_outcome(nullptr), "ok");
  EXPECT_EQ(activity_outcome(&timeout), "error:capability_disabled");
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::seconds(5);
  // 60,000,999 microseconds is 60,000.999 ms, and the fraction is cut off, not rounded up.
  EXPECT_EQ(activity_duration_ms(t0, t0 + std::chrono::microseconds(60'000'999)), 60'000u);
  // An end before the start gives 0 instead of wrapping round to a huge unsigned number.
  EXPECT_EQ(activity_duration_ms(t0, t0 - std::chrono::milliseconds(3)), 0u);
}

TEST(ActivityLog, ConcurrentPushesAreAllKept) {
  ActivityLog log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      // Four threads with 40 pushes each make 160, below the limit of 200, so a missing event
      // means a lost push and not an evicted one.
      for (int i = 0; i < 40; ++i) log.push(ActivityEvent{"t" + std::to_string(t), "ok", 0, {}});
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(log.size(), 160u);
}

TEST(Cancellation, ReachesChildrenOnceAndForgetsDroppedCallbacks) {
  CancelToken root;
  CancelToken child = root.child();
  CancelToken grandchild = child.child();
  int child_calls = 0, dropped_calls = 0, own_calls = 0;
  // Registered two levels below root, so the count shows that cancelling root travels through the
  // whole chain. The registration must stay in scope until then.
  auto reg = grandchild.on_cancel([&] { ++child_calls; });
  {
    // This registration dies at the closing brace, before root is cancelled, so its callback must
    // never run.
    auto gone = root.on_cancel([&] { ++dropped_calls; });
  }
  CancelToken separate = root.child();
  auto own = separate.on_cancel([&] { ++own_calls; });
  separate.cancel();  // a child alone does not reach its parent
  EXPECT_FALSE(root.cancelled());
  EXPECT_EQ(own_calls, 1);

  root.cancel();
  // The second cancel must not run the callbacks again.
  root.cancel();
  EXPECT_TRUE(grandchild.cancelled());
  EXPECT_EQ(child_calls, 1);
  EXPECT_EQ(dropped_calls, 0);
  int late = 0;
  // Registering on a token that is already cancelled runs the callback before on_cancel returns,
  // so late is 1 without any waiting.
  auto at_once = grandchild.on_cancel([&] { ++late; });
  EXPECT_EQ(late, 1);
}

TEST(Cancellation, CompletionWaitsForEverySender) {
  CompletionReceiver rx;
  // With no sender handed out yet there is nothing to wait for, so even a zero wait succeeds.
  EXPECT_TRUE(rx.wait_for(std::chrono::milliseconds(0)));
  auto a = std::make_unique<CompletionSender>(rx.sender());
  auto b = std::make_unique<CompletionSender>(*a);  // a copy is the same sender
  auto c = std::make_unique<CompletionSender>(rx.sender());
  a.reset();
  b.reset();
  // Both a and its copy b are gone, but c still holds completion back.
  EXPECT_FALSE(rx.wait_for(std::chrono::milliseconds(0)));
  // The last sender goes away on another thread, so the wait below succeeds whether it starts
  // before or after the reset.
  std::thread last([&] { c.reset(); });
  EXPECT_TRUE(rx.wait_for(std::chrono::seconds(30)));
  last.join();
}

TEST(LogText, EscapesControlCharactersAndCutsOnACharacter) {
  // The literal is split because 'e' is a hex digit: written together, \x01e would be read as one
  // escape.
  EXPECT_EQ(log_text("a\nb\rc\td\x01"
                     "e\x7f"),
            "a\\nb\\rc\\td\\x01e\\x7f");
  EXPECT_EQ(log_text(std::string(500, 'x')).size(), 200u);
  std::string euros;
  // Each euro sign is 3 bytes, so a limit of 200 keeps 66 of them, 198 bytes, rather than cutting
  // into the next.
  for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
  EXPECT_EQ(log_text(euros), euros.substr(0, 198));
  // An escape is never split either.
  EXPECT_EQ(log_text(std::string(199, 'x') + "\n"), std::string(199, 'x'));
  // The same rule with a limit passed in: 85 characters fill 255 bytes, and one more would need
  // 258.
  EXPECT_EQ(cut_utf8(euros, 256), euros.substr(0, 255));
  EXPECT_EQ(cut_utf8("short", 256), "short");
}

}  // namespace
}  // namespace vek::agent
