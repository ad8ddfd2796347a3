// What one session may hold: a client that stops reading its answers is no longer read
// and, if it stays behind, closed on the clock while other sessions go on; a client that
// catches up is read again; requests in flight wait their turn past the limit.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "agent/tests/session_harness.h"

namespace vek::agent::testing {
namespace {

using namespace std::chrono_literals;

// About 2 KiB each way: the echo tool answers with its arguments.
std::string padded_echo_line(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"echo","arguments":{"pad":")" + std::string(2000, 'x') +
         R"("}}})";
}

std::string backlog_hold_line(int id, std::string_view key) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"hold","arguments":{"key":")" + std::string(key) +
         R"("}}})";
}

int answer_id(const std::string& line) {
  constexpr std::string_view kHead = R"({"id":)";
  return line.starts_with(kHead) ? std::stoi(line.substr(kHead.size())) : -1;
}

void open_for_backlog(Client& c, std::string_view name) {
  ASSERT_TRUE(c.send(initialize_line("2025-11-25", name)));
  ASSERT_TRUE(c.read_line());
  ASSERT_TRUE(c.send(ping_line(1)));
  ASSERT_EQ(c.read_line(), R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

socket::SessionOptions small_backlog() {
  socket::SessionOptions o;
  o.max_unread = 64 << 10;
  return o;
}

bool audited(const std::vector<std::pair<std::string, std::string>>& rows, const std::string& action) {
  for (const auto& [a, detail] : rows)
    if (a == action) return true;
  return false;
}

TEST(SessionBacklog, AClientThatNeverReadsIsNoLongerReadAndIsClosedAfterTheDeadline) {
  SessionHarness h(small_backlog());
  open_for_backlog(*h.client, "flooder");
  auto other = h.open(small_backlog());
  open_for_backlog(*other, "reader");

  // Far more than the connection and the limit hold: once the session stops reading, the
  // writer blocks until the session closes and its write fails.
  constexpr int kRequests = 5000;
  std::atomic<int> sent{0};
  std::thread writer([&] {
    for (int i = 0; i < kRequests && h.client->send(padded_echo_line(100 + i)); ++i) sent.fetch_add(1);
  });
  // Behind: the session has set its deadline on the clock.
  ASSERT_TRUE(h.clock_->wait_for_sleepers(1));
  ASSERT_TRUE(other->send(ping_line(2)));
  EXPECT_EQ(other->read_line(), R"({"id":2,"jsonrpc":"2.0","result":{}})");
  EXPECT_FALSE(audited(h.audits(), "agent.dropped"));

  h.clock_->advance(30s);
  writer.join();
  EXPECT_LT(sent.load(), kRequests);
  EXPECT_TRUE(h.client->wait_closed());
  // Presence is let go of last.
  ASSERT_TRUE(h.presence->wait_for(
      [](const socket::PresenceState& p) { return p.labels == std::vector<std::string>{"reader"}; },
      kDeadline));

  // The reason, then the disconnect that pairs with the connect.
  const auto rows = h.audits();
  std::vector<std::pair<std::string, std::string>> flooder;
  for (const auto& r : rows)
    if (r.second.starts_with("flooder")) flooder.push_back(r);
  EXPECT_EQ(flooder, (std::vector<std::pair<std::string, std::string>>{
                         {"agent.connected", "flooder"},
                         {"agent.dropped", "flooder: answers unread for 30s"},
                         {"agent.disconnected", "flooder"}}));
  ASSERT_TRUE(other->send(padded_echo_line(3)));
  auto answer = other->read_line();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer_id(*answer), 3);
  EXPECT_EQ(h.counter->load(), 1u);
}

TEST(SessionBacklog, AClientThatCatchesUpIsReadAgainAndKept) {
  SessionHarness h(small_backlog());
  open_for_backlog(*h.client, "slow-reader");
  constexpr int kRequests = 400;  // answers well past what the connection and the limit hold
  std::thread writer([&] {
    for (int i = 0; i < kRequests && h.client->send(padded_echo_line(100 + i)); ++i) {}
  });
  ASSERT_TRUE(h.clock_->wait_for_sleepers(1));

  // Every request is answered once, also those read after the session went on reading.
  std::set<int> ids;
  for (int i = 0; i < kRequests; ++i) {
    auto line = h.client->read_line();
    ASSERT_TRUE(line) << "after " << i << " answers";
    ids.insert(answer_id(*line));
  }
  writer.join();
  EXPECT_EQ(ids.size(), size_t{kRequests});
  EXPECT_EQ(*ids.begin(), 100);
  EXPECT_EQ(*ids.rbegin(), 100 + kRequests - 1);

  // The deadline of the time it was behind passes without closing it.
  h.clock_->advance(30s);
  ASSERT_TRUE(h.client->send(ping_line(2)));
  EXPECT_EQ(h.client->read_line(), R"({"id":2,"jsonrpc":"2.0","result":{}})");
  EXPECT_FALSE(audited(h.audits(), "agent.dropped"));
}

TEST(SessionBacklog, RequestsPastTheInFlightLimitWaitForAPlace) {
  socket::SessionOptions opts;
  opts.max_in_flight = 2;
  SessionHarness h(opts);
  open_for_backlog(*h.client, "busy");
  ASSERT_TRUE(h.client->send(backlog_hold_line(2, "a") + "\n" + backlog_hold_line(3, "b") + "\n" +
                             backlog_hold_line(4, "c")));
  ASSERT_TRUE(h.held->wait_held("a"));
  ASSERT_TRUE(h.held->wait_held("b"));
  EXPECT_FALSE(h.held->wait_held("c", 0s));
  h.held->release("a");
  auto first = h.client->read_line();
  ASSERT_TRUE(first);
  EXPECT_EQ(answer_id(*first), 2);
  ASSERT_TRUE(h.held->wait_held("c"));
  h.held->release("b");
  h.held->release("c");
  std::set<int> rest;
  for (int i = 0; i < 2; ++i)
    if (auto line = h.client->read_line()) rest.insert(answer_id(*line));
  EXPECT_EQ(rest, (std::set<int>{3, 4}));
}

}  // namespace
}  // namespace vek::agent::testing
