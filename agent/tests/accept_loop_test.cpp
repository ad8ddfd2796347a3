// The accept loop on a real unix socket: who is admitted, the cap on live sessions, and
// what a cancel leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "agent/socket/accept_loop.h"
#include "agent/tests/server_bed.h"
#include "agent/tests/session_harness.h"

namespace vek::agent::testing {
namespace {

// Opens a session and waits until it serves (a ping after initialize is read only then).
bool opens_and_serves(Client& c, std::string_view name) {
  // The initialize answer is read before the ping goes out, so the second line read belongs to the
  // ping. A refused connection fails at one of these steps and gives false, which lets the tests
  // use this as their check of admission.
  if (!c.send(initialize_line("2025-11-25", name)) || !c.read_line()) return false;
  return c.send(ping_line(99)) && c.read_line().has_value();
}

// Runs a real accept loop for one test. The audit callback keeps a pointer to this object, so the
// destructor cancels and shuts the runtime down in its body, while every member still exists. Left
// to member destruction, `audits` would go before `runtime`, because it is declared later.
class AcceptBed {
 public:
  explicit AcceptBed(socket::AcceptOptions options = {}) {
    auto context = std::make_shared<AgentContext>();
    context->activity = std::make_shared<ActivityLog>();
    context->audit = [this](const std::string& action, const std::string& detail) {
      // The count is taken before the row is added: a test woken by the row then reads the number
      // of live sessions as it stood when the end was audited.
      if (action == "agent.disconnected") live_when_left = static_cast<int>(counter->load());
      audits.add(action + " " + detail);
    };
    // Presence is set to listening here and not by the loop, so the cancel tests can check that
    // the end of the loop turns it off again.
    presence->start_listening();
    const int fd = listen_at(dir.socket);
    EXPECT_GE(fd, 0);
    // Two completions are kept apart: `finished` goes to the loop itself, while `done` travels in
    // the data given to each session. No router builder is needed, since these tests send only
    // initialize and ping.
    socket::AcceptShared shared{context, nullptr, presence, counter, stop.child(), done.sender()};
    socket::accept_loop(runtime->handle(), fd, std::move(shared), finished.sender(), options);
  }
  ~AcceptBed() {
    stop.cancel();
    runtime->shutdown();
  }

  SocketDir dir;
  std::unique_ptr<vek::data::Runtime> runtime = test_runtime();
  std::shared_ptr<socket::AgentPresence> presence = std::make_shared<socket::AgentPresence>();
  std::shared_ptr<socket::SessionCounter> counter = std::make_shared<socket::SessionCounter>(0);
  CancelToken stop;
  CompletionReceiver done;
  CompletionReceiver finished;
  Events audits;
  std::atomic<int> live_when_left{-1};
};

TEST(AcceptLoop, AFifthSessionIsRefusedUntilOneOfFourEnds) {
  LogEvents logs;
  AcceptBed bed;
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(connect_to(bed.dir.socket));
    ASSERT_TRUE(clients.back());
    // Waiting for each session to serve before the next connects fixes the order of the labels and
    // makes sure all four places are taken before the fifth attempt.
    ASSERT_TRUE(opens_and_serves(*clients.back(), "agent-" + std::to_string(i)));
  }
  EXPECT_EQ(bed.presence->snapshot().labels.size(), 4u);

  auto fifth = connect_to(bed.dir.socket);
  ASSERT_TRUE(fifth);
  std::string rest;
  EXPECT_TRUE(fifth->wait_closed(&rest));
  EXPECT_EQ(rest, "");
  EXPECT_TRUE(logs.wait_for("WARN agent session cap (4) reached, dropping connection"));
  EXPECT_EQ(bed.counter->load(), 4u);

  // A client retrying in a loop writes no line per try.
  for (int i = 0; i < 20; ++i) {
    auto again = connect_to(bed.dir.socket);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->wait_closed(&rest));
  }
  size_t cap_lines = 0;
  for (const auto& line : logs.all())
    if (line.find("agent session cap (4) reached") != std::string::npos) ++cap_lines;
  // The first refusal and the 20 retries make 21 dropped connections but a single warning.
  EXPECT_EQ(cap_lines, 1u);

  clients[1]->close();
  // The server notices the hangup in its own time. Connecting before the label has gone could
  // still meet the cap and fail the test by chance.
  ASSERT_TRUE(bed.presence->wait_for([](const auto& p) { return p.labels.size() == 3; }, kDeadline));
  auto next = connect_to(bed.dir.socket);
  ASSERT_TRUE(next);
  EXPECT_TRUE(opens_and_serves(*next, "agent-next"));
  EXPECT_EQ(bed.presence->snapshot().labels,
            (std::vector<std::string>{"agent-0", "agent-2", "agent-3", "agent-next"}));
}

// A host that reconnects as soon as it reads the disconnect row must find the place free.
TEST(AcceptLoop, ASessionsPlaceIsFreeBeforeItsEndIsAudited) {
  AcceptBed bed;
  auto c = connect_to(bed.dir.socket);
  ASSERT_TRUE(c);
  ASSERT_TRUE(opens_and_serves(*c, "leaving"));
  c->close();
  ASSERT_TRUE(bed.audits.wait_for("agent.disconnected leaving"));
  // The field starts at -1, so 0 can only come from the audit callback having run after the
  // counter was lowered.
  EXPECT_EQ(bed.live_when_left.load(), 0);
}

TEST(AcceptLoop, AConnectionFromAnotherUserIsClosedWithNothingWritten) {
  LogEvents logs;
  socket::AcceptOptions options;
  // The loop is told that its own user is one above the real one, which makes the test's own
  // connection foreign without a second user account.
  options.own_uid = ::geteuid() + 1;
  AcceptBed bed(options);
  auto c = connect_to(bed.dir.socket);
  ASSERT_TRUE(c);
  std::string rest;
  EXPECT_TRUE(c->wait_closed(&rest));
  EXPECT_EQ(rest, "");
  EXPECT_TRUE(logs.wait_for("WARN agent socket connection from foreign uid, dropping peer_uid=" +
                            std::to_string(::geteuid()) + " own_uid=" + std::to_string(::geteuid() + 1)));
  EXPECT_EQ(bed.counter->load(), 0u);
  EXPECT_TRUE(bed.presence->snapshot().labels.empty());
}

TEST(AcceptLoop, ACancelClearsPresenceClosesTheListenerAndEndsTheSessions) {
  AcceptBed bed;
  auto a = connect_to(bed.dir.socket);
  auto b = connect_to(bed.dir.socket);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(opens_and_serves(*a, "first"));
  ASSERT_TRUE(opens_and_serves(*b, "second"));
  ASSERT_EQ(bed.presence->snapshot().labels.size(), 2u);

  bed.stop.cancel();
  ASSERT_TRUE(bed.finished.wait_for(kDeadline));
  const auto p = bed.presence->snapshot();
  EXPECT_FALSE(p.listening);
  EXPECT_TRUE(p.labels.empty());
  // The file stays; nothing listens on it.
  EXPECT_TRUE(std::filesystem::exists(bed.dir.socket));
  EXPECT_FALSE(connect_to(bed.dir.socket));
  // The sessions stop too, each recording its end.
  EXPECT_TRUE(a->wait_closed());
  EXPECT_TRUE(b->wait_closed());
  // `finished` above covers only the loop; the sessions are waited for separately before the
  // counter is read.
  ASSERT_TRUE(bed.done.wait_for(kDeadline));
  EXPECT_EQ(bed.counter->load(), 0u);
  EXPECT_TRUE(bed.audits.wait_for("agent.disconnected first"));
  EXPECT_TRUE(bed.audits.wait_for("agent.disconnected second"));
}

TEST(AcceptLoop, ACancelWithNothingPendingEndsTheLoopAtOnce) {
  AcceptBed bed;
  bed.stop.cancel();
  ASSERT_TRUE(bed.finished.wait_for(kDeadline));
  EXPECT_EQ(bed.presence->snapshot(), socket::PresenceState{});
  ASSERT_TRUE(bed.done.wait_for(kDeadline));
}

}  // namespace
}  // namespace vek::agent::testing
