// The supervisor following the access switch, with fakes for the pool, the research
// source and the audit hooks: what each start or stop leaves on disk, in the audit calls
// and in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/tests/server_bed.h"
#include "data/sql.h"

namespace vek::agent::testing {
namespace {

namespace fs = std::filesystem;
using bridge::PoolOpener;

// Drives a real supervisor on its own thread through switch changes and looks at what each one
// leaves behind. A test sets fakes and options on a bed, calls start(), which hands them to the
// supervisor, and then publishes the switch; settings made after start() come too late. Since the
// supervisor works on its own thread, a test first waits for an audit entry or a log line and then
// checks the disk, the slot and the presence. The slot is what the supervisor and the quit hook
// share: a running server is found and stopped through it. Two tests hold a start open inside the
// pool opener to make other events overtake it.
const std::string kStarted = "user agent.enabled agent socket started";
// Whole entries as the bed's user hook joins them: "user ", the action, a blank and the detail.
// They are compared in full, so a change of wording in the supervisor shows here.
const std::string kStopped = "user agent.disabled toggle disabled";

// Succeeds with a null pool, which is enough for a start to go through and needs no database file.
// A test that counts connections has to bring its own opener.
PoolOpener pool_that_opens() {
  return [](const fs::path&) -> vek::Result<std::shared_ptr<vek::data::sql::Pool>, vek::data::DataError> {
    return std::shared_ptr<vek::data::sql::Pool>();
  };
}

// The message is captured by value, so the opener can outlive the argument it was made from.
PoolOpener pool_that_fails(std::string message) {
  return
      [message](const fs::path&) -> vek::Result<std::shared_ptr<vek::data::sql::Pool>, vek::data::DataError> {
        return Err(vek::data::DataError::db(message));
      };
}

// lstat, so a link is reported as itself and not as its target. When the call fails, the failure
// is recorded and the zeroed struct gives mode 0 instead of garbage.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode;
}

// A supervisor over a private socket folder; the switch starts off and is published by
// the test.
class SupervisorBed {
 public:
  // `dir` is declared ahead of `socket_path`, so its default path is ready when this initializer
  // reads it.
  explicit SupervisorBed(fs::path socket = {})
      : socket_path(socket.empty() ? dir.socket : std::move(socket)) {}

  // Dropping the publisher makes the supervisor end, and the join waits for that. The supervisor
  // leaves a running server behind, so the server is stopped afterwards, then the runtime, and the
  // held calls are cleared last. The thread is not joinable when start() was not called or the
  // test has joined it already; the rest is still done.
  ~SupervisorBed() {
    if (thread.joinable()) {
      access.reset();
      thread.join();
    }
    bridge::stop_agent_server(*slot);
    runtime->shutdown();
    held->clear();
  }

  // To be called once per bed: assigning over a thread that is still joinable ends the program.
  // The switch is made off, so no server starts until set_access(true).
  void start() {
    auto [tx, rx] = AgentAccess::make(false);
    access.emplace(std::move(tx));
    bridge::SupervisorInputs in;
    in.runtime = runtime->handle();
    in.socket_path = socket_path;
    in.database_path = dir.dir / "vek.db";
    in.benchmark_symbol = "SPY";
    in.slot = slot;
    in.presence = presence;
    in.activity = std::make_shared<ActivityLog>();
    in.research = research;
    // The factory keeps its own reference to the held calls, so a router does not depend on the
    // bed's member.
    in.build_router = [held = held](const std::shared_ptr<const AgentContext>&) {
      return std::make_unique<FakeRouter>(basic_tools(), held);
    };
    in.open_pool = open_pool;
    in.warm_up = warm_up;
    // The hooks reach into the bed through `this` from other threads. This is why the destructor
    // joins the supervisor and shuts the runtime down before `audits` and `told` go away.
    in.user_audit = [this](const std::string& a, const std::string& d) { audits.add("user " + a + " " + d); };
    in.agent_audit = [this](const std::string& a, const std::string& d) {
      audits.add("agent " + a + " " + d);
    };
    in.tell_unreachable = [this](const std::string& why) { told.add(why); };
    in.options = options;
    thread = bridge::start_agent_server(rx, std::move(in));
  }

  void set_access(bool on) { access->send(on); }

  // Switches access on and waits for the n-th start.
  void start_server(size_t n = 1) {
    // `n` counts starts since the bed was made. A second start needs 2, because 1 would be
    // satisfied at once by the old entry. A failed assertion leaves this helper but not the
    // calling test, which then goes on to its own checks.
    set_access(true);
    ASSERT_TRUE(audits.wait_for(kStarted, n));
  }

  // Sessions are audited at their own pace, so their "agent " entries are left out. What remains
  // has a fixed order and can be compared as an exact list.
  std::vector<std::string> user_audits() const {
    std::vector<std::string> out;
    for (auto& e : audits.all())
      if (e.starts_with("user ")) out.push_back(e);
    return out;
  }

  // First member, so it is built before `socket_path` uses it and destroyed after the others.
  SocketDir dir;
  fs::path socket_path;
  std::unique_ptr<vek::data::Runtime> runtime = test_runtime();
  std::shared_ptr<bridge::AgentServerSlot> slot = std::make_shared<bridge::AgentServerSlot>();
  std::shared_ptr<socket::AgentPresence> presence = std::make_shared<socket::AgentPresence>();
  std::shared_ptr<HeldCalls> held = std::make_shared<HeldCalls>();
  PoolOpener open_pool = pool_that_opens();
  // Left empty, like the warm-up, unless a test sets it; a start succeeds without either.
  ResearchFactory research;
  bridge::WarmUp warm_up;
  bridge::SupervisorOptions options;
  std::optional<AgentAccess::Sender> access;
  std::thread thread;
  Events audits;
  Events told;  // what the window was told of agent access
};

// Asks for an answer to initialize and not just for a connection, because the kernel queues
// connections on a listening socket even if nobody accepts them. The client closes on return, so a
// call leaves a short session behind, audited under the name test-agent.
bool serves(const fs::path& socket) {
  auto c = connect_to(socket);
  return c && c->send(initialize_line()) && c->read_line().has_value();
}

// ---- starting -------------------------------------------------------------------------

struct LeftOver {
  std::string name;
  // A plain function pointer, so the lambdas in the table can capture nothing and work from the
  // path alone.
  void (*make)(const fs::path& socket);
};

class StartsOver : public ::testing::TestWithParam<LeftOver> {};

TEST_P(StartsOver, WhateverNobodyAnswersOnIsReplacedByAnOwnerOnlySocket) {
  SupervisorBed bed;
  // Must come before start(), so that the supervisor meets the leftover on its first bind.
  GetParam().make(bed.dir.socket);
  bed.start();
  bed.start_server();
  EXPECT_TRUE(S_ISSOCK(mode_of(bed.dir.socket)));
  // 07777 drops the file type and keeps the permission bits: a socket's 0140600 becomes 0600.
  EXPECT_EQ(mode_of(bed.dir.socket) & 07777, 0600u);
  EXPECT_EQ(mode_of(bed.dir.folder) & 07777, 0700u);
  EXPECT_TRUE(bed.slot->running());
  EXPECT_TRUE(bed.presence->snapshot().listening);
  EXPECT_TRUE(serves(bed.dir.socket));
  EXPECT_TRUE(bed.audits.wait_for("agent agent.connected test-agent"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartsOver,
    ::testing::Values(LeftOver{"Nothing", [](const fs::path&) {}},
                      // A crashed run's socket: the probe is refused.
                      LeftOver{"StaleSocket", [](const fs::path& p) { ::close(listen_at(p)); }},
                      LeftOver{"RegularFile",
                               [](const fs::path& p) { vek::data::testing::write_bytes(p, "x"); }}),
    [](const auto& info) { return info.param.name; });

TEST(Supervisor, ALiveOwnerIsLeftAlone) {
  LogEvents logs;
  SupervisorBed bed;
  // Listening is enough to count as alive: a probe connects here, whereas the closed listener of
  // the stale case refuses it.
  const int other = listen_at(bed.dir.socket);
  ASSERT_GE(other, 0);
  // The path alone would not show a takeover, since a new socket would stand under the same name;
  // the inode tells whether it is still the same file.
  const ino_t inode = [&] {
    struct stat st {};
    ::lstat(bed.dir.socket.c_str(), &st);
    return st.st_ino;
  }();
  bed.start();
  bed.set_access(true);
  // The warning marks the end of the attempt. Without this wait the checks below could pass simply
  // because nothing had happened yet.
  EXPECT_TRUE(logs.wait_for("WARN agent socket at " + bed.dir.socket.string() +
                            " appears owned by another running Vek instance; skipping takeover"));
  EXPECT_FALSE(bed.slot->running());
  struct stat st {};
  ASSERT_EQ(::lstat(bed.dir.socket.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_TRUE(connect_to(bed.dir.socket));  // still the other owner's
  EXPECT_TRUE(bed.user_audits().empty());
  ::close(other);
}

struct FailedStart {
  std::string name;
  std::function<void(SupervisorBed&)> arrange;
  // [] stands for the agent folder in the same way. The test fills both in, because the bed's
  // paths are not known when the table is built.
  std::string logged;  // with the socket path in place of {}
};

class FailedStarts : public ::testing::TestWithParam<FailedStart> {};

TEST_P(FailedStarts, LogTheReasonAndLeaveNoSocket) {
  LogEvents logs;
  SupervisorBed bed;
  // Runs between the bed's construction and start(): the folder exists by then, and the opener and
  // factory have not been handed over yet.
  GetParam().arrange(bed);
  bed.start();
  bed.set_access(true);
  std::string logged = GetParam().logged;
  if (auto at = logged.find("{}"); at != std::string::npos) logged.replace(at, 2, bed.dir.socket.string());
  if (auto at = logged.find("[]"); at != std::string::npos) logged.replace(at, 2, bed.dir.folder.string());
  EXPECT_TRUE(logs.wait_for(logged)) << logged;
  // Asks for "no socket" and not "nothing there", since one case leaves its own directory at the
  // path. symlink_status looks at the entry itself without following a link.
  EXPECT_FALSE(fs::is_socket(fs::symlink_status(bed.dir.socket)));
  EXPECT_FALSE(bed.slot->running());
  EXPECT_FALSE(bed.presence->snapshot().listening);
  EXPECT_TRUE(bed.user_audits().empty());
}

// The pool cases build their expected text with the error's own fmt(), so its wording is not
// repeated here. The last case relies on Linux refusing to unlink a directory with "Is a
// directory".
INSTANTIATE_TEST_SUITE_P(
    Table, FailedStarts,
    ::testing::Values(
        FailedStart{"PoolLocked",
                    [](SupervisorBed& b) { b.open_pool = pool_that_fails("database is locked"); },
                    "ERROR agent: failed to open read-only portfolio: " +
                        vek::data::DataError::db("database is locked").fmt()},
        FailedStart{"PoolMissing",
                    [](SupervisorBed& b) { b.open_pool = pool_that_fails("unable to open database file"); },
                    "ERROR agent: failed to open read-only portfolio: " +
                        vek::data::DataError::db("unable to open database file").fmt()},
        FailedStart{"OverviewClient",
                    [](SupervisorBed& b) {
                      // The error carries which client failed apart from the reason, and the log
                      // line must show both: Overview becomes "overview client", followed by the
                      // reason as given.
                      b.research = [] {
                        return vek::Result<std::shared_ptr<ResearchSource>, ResearchBuildError>(Err(
                            ResearchBuildError{ResearchClient::Overview, "host not in network allowlist"}));
                      };
                    },
                    "ERROR agent: failed to build overview client: host not in network allowlist"},
        FailedStart{"ProfileClient",
                    [](SupervisorBed& b) {
                      b.research = [] {
                        return vek::Result<std::shared_ptr<ResearchSource>, ResearchBuildError>(
                            Err(ResearchBuildError{ResearchClient::Profile, "no TLS backend"}));
                      };
                    },
                    "ERROR agent: failed to build profile client: no TLS backend"},
        // The folder must keep others out before a socket is bound in it.
        FailedStart{"FolderOpenToOthers",
                    [](SupervisorBed& b) { fs::permissions(b.dir.folder, fs::perms(0755)); },
                    "ERROR agent: failed to spawn socket server: agent folder [] has mode 0755, not 0700"},
        FailedStart{"FolderIsALink",
                    [](SupervisorBed& b) {
                      // The folder moves aside with its mode intact and a link takes its place, so
                      // the path still leads to a proper directory. Being a link is then the sole
                      // ground for the refusal.
                      fs::rename(b.dir.folder, b.dir.dir / "real");
                      fs::create_directory_symlink(b.dir.dir / "real", b.dir.folder);
                    },
                    "ERROR agent: failed to spawn socket server: agent folder [] is not a real directory"},
        FailedStart{"StaleEntryCannotBeRemoved", [](SupervisorBed& b) { fs::create_directory(b.dir.socket); },
                    "ERROR agent: failed to spawn socket server: failed to remove stale agent socket: Is a "
                    "directory"}),
    [](const auto& info) { return info.param.name; });

// A unix address holds 107 bytes of path; one more cannot be bound.
TEST(Supervisor, ASocketPathOfMoreThan107BytesCannotBeBound) {
  for (size_t length : {size_t{107}, size_t{108}}) {
    SCOPED_TRACE(length);
    LogEvents logs;
    vek::data::testing::TempDir base;
    // The base path, two slashes and the ten letters of agent.sock. With a base of 30 bytes that
    // makes 42, and the folder name gets 65 letters to reach 107.
    const size_t fixed = base.path().string().size() + 1 + 1 + std::string("agent.sock").size();
    // Both are unsigned, so a longer base path would wrap the subtraction below into a huge folder
    // name.
    ASSERT_LT(fixed, length);
    const fs::path folder = base / std::string(length - fixed, 'a');
    fs::create_directory(folder);
    // Gives 0700, the mode a start insists on; otherwise the folder would be refused before the
    // bind is tried.
    fs::permissions(folder, fs::perms::owner_all);
    const fs::path socket = folder / "agent.sock";
    ASSERT_EQ(socket.string().size(), length);

    // `base` is declared first, so the folder outlives the server that is bound in it.
    SupervisorBed bed(socket);
    bed.start();
    bed.set_access(true);
    if (length == 107) {
      EXPECT_TRUE(bed.audits.wait_for(kStarted));
      EXPECT_TRUE(serves(socket));
    } else {
      EXPECT_TRUE(
          logs.wait_for("ERROR agent: failed to spawn socket server: failed to bind agent socket at " +
                        socket.string() + ": File name too long"));
      EXPECT_FALSE(bed.slot->running());
    }
  }
}

// ---- stopping -------------------------------------------------------------------------

TEST(Supervisor, SwitchingOffDoesNotWaitForALingeringSession) {
  SupervisorBed bed;
  // The session keeps its busy call long after the server's own wait.
  bed.options.accept.session.drain_after_stop = std::chrono::seconds(60);
  bed.start();
  bed.start_server();
  auto c = connect_to(bed.dir.socket);
  ASSERT_TRUE(c && c->send(initialize_line()) && c->read_line());
  ASSERT_TRUE(c->send(
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"hold","arguments":{"key":"slow"}}})"));
  // Makes sure the call is under way before the switch goes off; otherwise the stop might meet an
  // idle session and prove nothing.
  ASSERT_TRUE(bed.held->wait_held("slow"));

  bed.set_access(false);
  // The call is still held at this point and is released further down, so this entry can appear
  // only if the stop did not wait for it.
  ASSERT_TRUE(bed.audits.wait_for(kStopped));
  EXPECT_FALSE(fs::exists(bed.dir.socket));
  EXPECT_FALSE(bed.slot->running());
  EXPECT_FALSE(bed.presence->snapshot().listening);
  // The session is still there, finishing on its own.
  bed.held->release("slow");
  auto answer = c->read_line();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->starts_with(R"({"id":2,)")) << *answer;
  EXPECT_TRUE(c->wait_closed());
  EXPECT_TRUE(bed.audits.wait_for("agent agent.disconnected test-agent"));
  EXPECT_EQ(bed.user_audits(), (std::vector<std::string>{kStarted, kStopped}));
}

// Waits up to 10 s for the flag.
bool becomes_true(const std::atomic<bool>& flag) {
  // 10,000 sleeps of at least 1 ms each; the flag is read once more for the result.
  for (int i = 0; i < 10'000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}

TEST(Supervisor, TheWarmUpRunsWhileSessionsAreServedAndTheStopCancelsAndAwaitsIt) {
  // Before the bed: the last warm-up ends in the bed's own stop.
  std::atomic<bool> warming{false}, cancelled{false};
  std::atomic<int> runs{0};
  SupervisorBed bed;
  bed.warm_up = [&](const AgentContext& context, const CancelToken& cancel) {
    EXPECT_EQ(context.benchmark_symbol, "SPY");
    ++runs;
    warming = true;
    // Reads until the stop: the server answers meanwhile.
    while (!cancel.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set as the warm-up's last act, so finding it true after the stop is recorded shows that the
    // stop waited for the warm-up's end and did not merely signal it.
    cancelled = true;
  };
  bed.start();
  bed.start_server();
  ASSERT_TRUE(becomes_true(warming));
  EXPECT_TRUE(serves(bed.dir.socket));
  EXPECT_FALSE(cancelled);

  bed.set_access(false);
  ASSERT_TRUE(bed.audits.wait_for(kStopped));
  // The stop went on only once the warm-up had let go of the server.
  EXPECT_TRUE(cancelled);

  // Cleared so that the next wait sees the second run and not the mark of the first.
  warming = false;
  bed.start_server(2);
  ASSERT_TRUE(becomes_true(warming));
  EXPECT_EQ(runs, 2) << "each start warms once";
}

TEST(Supervisor, TheQuitHookRemovesTheSocketAndRecordsNothing) {
  SupervisorBed bed;
  // A real read-only pool: its connections must be gone before the quit folds the log.
  const fs::path database = bed.dir.dir / "vek.db";
  // The read-only opener needs an existing file, so one is created here; the temporary connection
  // closes at the end of the statement.
  ASSERT_TRUE(vek::data::sql::Connection::open(database.string(), vek::data::sql::OpenMode::ReadWriteCreate));
  std::shared_ptr<vek::data::sql::Pool> opened;
  bed.open_pool = [&opened](const fs::path& path) {
    auto pool = bridge::open_read_only_pool(path);
    // A second reference keeps the pool alive after the server is gone. The count of zero further
    // down then means that connections were closed, not that the pool was destroyed.
    if (pool) opened = *pool;
    return pool;
  };
  bed.start();
  bed.start_server();
  auto c = connect_to(bed.dir.socket);
  ASSERT_TRUE(c && c->send(initialize_line()) && c->read_line());

  ASSERT_NE(opened, nullptr);
  EXPECT_GT(opened->open_connections(), 0u);
  // The checks that follow do not wait, so the hook must have done its work by the time it
  // returns.
  bridge::stop_agent_server(*bed.slot);
  EXPECT_FALSE(fs::exists(bed.dir.socket));
  EXPECT_FALSE(bed.slot->running());
  EXPECT_EQ(opened->open_connections(), 0u);
  EXPECT_TRUE(c->wait_closed());
  bridge::stop_agent_server(*bed.slot);  // a second call finds nothing

  // The application is quitting: a later switch starts nothing, and no stop is recorded.
  bed.set_access(false);
  bed.set_access(true);
  // With the publisher gone the supervisor ends, and after the join no late start can slip in
  // behind the checks.
  bed.access.reset();
  bed.thread.join();
  EXPECT_FALSE(fs::exists(bed.dir.socket));
  EXPECT_EQ(bed.user_audits(), (std::vector<std::string>{kStarted}));
}

// A socket removed under a running server (a clean-up of stale sockets, the agent folder
// deleted) is bound again while the open sessions go on; one that cannot be made again is
// told once, and bound again once it can be.
TEST(Supervisor, ASocketRemovedUnderARunningServerIsBoundAgain) {
  SupervisorBed bed;
  // How often the running server looks for its socket; short, so that a removal is noticed
  // quickly.
  bed.options.socket_check = std::chrono::milliseconds(50);
  bed.start();
  bed.start_server();
  auto open = connect_to(bed.dir.socket);
  ASSERT_TRUE(open && open->send(initialize_line()) && open->read_line());
  const auto until_served = [&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The file can be there before anyone answers on it, hence both conditions, tried again for up
    // to 20 seconds.
    while (!(fs::exists(bed.dir.socket) && serves(bed.dir.socket)))
      if (std::chrono::steady_clock::now() > until) return false;
    return true;
  };
  const std::pair<const char*, std::function<void()>> removals[] = {
      {"the socket file", [&] { fs::remove(bed.dir.socket); }},
      {"the agent folder", [&] { fs::remove_all(bed.dir.folder); }},
  };
  for (const auto& [what, remove] : removals) {
    SCOPED_TRACE(what);
    remove();
    EXPECT_TRUE(until_served());
    EXPECT_EQ(mode_of(bed.dir.folder) & 07777, 0700u);
    EXPECT_EQ(mode_of(bed.dir.socket) & 07777, 0600u);
  }
  // The second initialize just has to be answered; what the answer says does not matter here.
  EXPECT_TRUE(open->send(initialize_line()) && open->read_line()) << "the session open before goes on";
  // Both removals could be mended, so the window must not have heard of them.
  EXPECT_TRUE(bed.told.all().empty());

  // A file where the agent folder was: the socket cannot be made, and the window is told once.
  fs::remove_all(bed.dir.folder);
  std::ofstream(bed.dir.folder) << "not a folder";
  ASSERT_TRUE(bed.told.wait_containing("could not be made again"));
  // Time for about six further checks at 50 ms, during which a repeated message would show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(bed.told.all().size(), 1u);
  fs::remove(bed.dir.folder);
  EXPECT_TRUE(until_served());
  // Binding again is not a new start: the one entry from the beginning must still stand alone.
  EXPECT_EQ(bed.user_audits(), (std::vector<std::string>{kStarted}));
}

TEST(Supervisor, AQuitDuringAStartStopsTheServerItMakes) {
  std::mutex mu;
  std::condition_variable cv;
  bool opening = false, release = false;
  SupervisorBed bed;
  // Holds the start halfway: it reports that the pool is being opened, then blocks until the test
  // releases it. The wait lets go of the mutex, so the test can take it meanwhile. The locals it
  // refers to are declared before the bed and so outlive the supervisor thread.
  bed.open_pool =
      [&](const fs::path&) -> vek::Result<std::shared_ptr<vek::data::sql::Pool>, vek::data::DataError> {
    std::unique_lock lock(mu);
    opening = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    return std::shared_ptr<vek::data::sql::Pool>();
  };
  bed.start();
  bed.set_access(true);
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, kDeadline, [&] { return opening; }));
  }
  // No server is in the slot yet, so the quit has to be remembered there for the start that is
  // still running.
  bridge::stop_agent_server(*bed.slot);  // finds nothing to stop yet
  {
    std::lock_guard lock(mu);
    release = true;
    cv.notify_all();
  }
  bed.access.reset();
  bed.thread.join();
  EXPECT_FALSE(bed.slot->running());
  EXPECT_FALSE(fs::exists(bed.dir.socket));
  // Awaited instead of read once, so the check does not depend on the moment at which listening is
  // withdrawn.
  EXPECT_TRUE(bed.presence->wait_for([](const auto& p) { return !p.listening; }, kDeadline));
  // The start did get past the pool, yet neither an enabled nor a disabled entry may be recorded
  // for it.
  EXPECT_TRUE(bed.user_audits().empty());
}

TEST(Supervisor, ChangesDuringAStartAreCoalescedToTheNewest) {
  std::mutex mu;
  std::condition_variable cv;
  bool opening = false, release = false;
  SupervisorBed bed;
  // Blocks the first start in the opener as the quit test does. `release` stays true afterwards,
  // so the second start passes straight through.
  bed.open_pool =
      [&](const fs::path&) -> vek::Result<std::shared_ptr<vek::data::sql::Pool>, vek::data::DataError> {
    std::unique_lock lock(mu);
    opening = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    return std::shared_ptr<vek::data::sql::Pool>();
  };
  bed.start();
  bed.set_access(true);
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, kDeadline, [&] { return opening; }));
  }
  // Three changes while the start is under way: only the last, off, is acted on.
  bed.set_access(false);
  bed.set_access(true);
  bed.set_access(false);
  {
    std::lock_guard lock(mu);
    release = true;
    cv.notify_all();
  }
  ASSERT_TRUE(bed.audits.wait_for(kStopped));
  bed.start_server(2);
  // Acting on each change would have recorded a stop, a start and another stop before the final
  // start. The exact list allows one stop between the two starts.
  EXPECT_EQ(bed.user_audits(), (std::vector<std::string>{kStarted, kStopped, kStarted}));
}

TEST(Supervisor, OffAndOnAgainRunAFullStopAndAFullStart) {
  SupervisorBed bed;
  bed.start();
  bed.start_server();
  bed.set_access(true);  // on while running: nothing
  bed.set_access(false);
  ASSERT_TRUE(bed.audits.wait_for(kStopped));
  // Waiting for the second entry shows that the start ran anew; the first is still in the list.
  bed.start_server(2);
  EXPECT_TRUE(serves(bed.dir.socket));
  EXPECT_EQ(bed.user_audits(), (std::vector<std::string>{kStarted, kStopped, kStarted}));
}

TEST(Supervisor, EndsWhenThePublisherIsGoneAndLeavesARunningServer) {
  SupervisorBed bed;
  bed.start();
  bed.start_server();
  bed.access.reset();
  // The join returns although the server is still up. The bed's destructor then skips the thread
  // and stops the server itself.
  bed.thread.join();
  EXPECT_TRUE(bed.slot->running());
  EXPECT_TRUE(serves(bed.dir.socket));
}

}  // namespace
}  // namespace vek::agent::testing
