#pragma once
// The agent server's supervisor: follows the access switch for the whole run, starting the
// server when access goes on (read-only pool, research source, host objects, the socket
// bound owner-only, the accept loop) and stopping it when access goes off; and the stop
// hook main calls at exit.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "agent/activity.h"
#include "agent/cancel.h"
#include "agent/capabilities.h"
#include "agent/context.h"
#include "agent/research.h"
#include "agent/socket/accept_loop.h"
#include "agent/socket/presence.h"
#include "agent/socket/session.h"
#include "data/error.h"
#include "data/runtime.h"

namespace vek::data::sql {
class Pool;
}

namespace vek::agent::bridge {

// What a running server leaves behind for its stop.
struct AgentServerHandle {
  std::filesystem::path socket_path;
  CancelToken cancel;              // ends the accept loop and every session
  CompletionReceiver accept_task;  // done once the accept loop has ended
  CompletionReceiver completion;   // done once the loop and every session let go
  // The read-only pool: closed at the stop so no connection of ours outlives the server
  // (one left open keeps the quit from folding the log and encrypting the database).
  std::shared_ptr<vek::data::sql::Pool> pool;
  // What a listener bound again serves with, when something removed the socket file.
  std::shared_ptr<const AgentContext> context{};
  std::shared_ptr<socket::SessionCounter> counter{};
  // The socket file bound last (device and inode); a file gone or another one under its
  // name is bound again.
  std::optional<std::pair<uint64_t, uint64_t>> bound{};
  bool loss_told = false;  // a failure to bind again is told once
};

// The running server's handle; empty while none runs. The supervisor and the stop hook
// share it: whichever takes the handle out first stops the server. The stop hook also
// closes it, so a start still under way at the quit stops the server it made.
class AgentServerSlot {
 public:
  // Keeps the handle; gives it back when the slot is closed.
  std::optional<AgentServerHandle> store(AgentServerHandle handle);
  std::optional<AgentServerHandle> take();
  // Runs `f` on the running server's handle, under the slot's lock; nothing while none runs.
  void with_running(const std::function<void(AgentServerHandle&)>& f);
  // Takes the handle and refuses every later one.
  std::optional<AgentServerHandle> close();
  bool running() const;
  bool closed() const;

 private:
  mutable std::mutex mu_;
  std::optional<AgentServerHandle> handle_;
  bool closed_ = false;
};

// The host objects of one start; null members are not offered.
struct HostObjects {
  std::shared_ptr<NoteWriter> notes;
  std::shared_ptr<TagWriter> tags;
  std::shared_ptr<UiBridge> ui;
};
using HostFactory = std::function<HostObjects()>;

// Fills what the first calls read, on a worker, once the server listens: a call arriving
// meanwhile shares its reads instead of making its own. It stops between its steps once
// the cancel is set; the server's stop waits for it like for a session.
using WarmUp = std::function<void(const AgentContext& context, const CancelToken& cancel)>;

using PoolOpener = std::function<vek::Result<std::shared_ptr<vek::data::sql::Pool>, vek::data::DataError>(
    const std::filesystem::path& database)>;

// Opens the database read-only for the agent, never creating it: at most 2 connections,
// 30 s to acquire, idle ones closed after 600 s, each replaced after 1800 s, every
// connection waiting up to 5 s for a lock.
vek::Result<std::shared_ptr<vek::data::sql::Pool>, vek::data::DataError> open_read_only_pool(
    const std::filesystem::path& database);

struct SupervisorOptions {
  // How long a process already serving the socket path has to answer.
  std::chrono::milliseconds probe_timeout{300};
  // How long a stop waits for sessions to let go.
  std::chrono::milliseconds session_wait{2000};
  // How often a running server looks whether its socket file is still there.
  std::chrono::milliseconds socket_check{2000};
  socket::AcceptOptions accept;
};

struct SupervisorInputs {
  vek::data::RuntimeHandle runtime;
  std::filesystem::path socket_path;
  std::filesystem::path database_path;
  std::string benchmark_symbol;
  std::shared_ptr<AgentServerSlot> slot;
  std::shared_ptr<socket::AgentPresence> presence;
  std::shared_ptr<ActivityLog> activity;
  std::shared_ptr<const AgentSettings> settings;
  HostFactory hosts;                   // null: no host objects
  ResearchFactory research;            // null: no research source
  socket::RouterBuilder build_router;  // null: no tools
  WarmUp warm_up;                      // null: the first calls read for themselves
  PoolOpener open_pool = open_read_only_pool;
  AgentAuditHook user_audit;   // the server's own start and stop
  AgentAuditHook agent_audit;  // the sessions' connects and disconnects
  KeepAnswerHook keep;         // empty: nothing is kept across starts
  // Tells the person that agents cannot reach the server any more, and why; empty: the log
  // alone says it.
  std::function<void(const std::string& why)> tell_unreachable;
  // Told when the server starts listening (true) and when it stops (false); empty: nobody.
  std::function<void(bool serving)> on_serving;
  SupervisorOptions options;
};

// Runs the supervisor on a thread of its own until the switch's publisher is gone; a
// server running then keeps running. The switch is a blocking channel, so the supervisor
// does not hold one of the runtime's workers while it waits. Until the runtime stops, a
// socket file removed under a running server (a clean-up of stale sockets) is bound again.
std::thread start_agent_server(AgentAccessSwitch access, SupervisorInputs inputs);

// The stop hook: closes the slot, cancels a running server, closes its idle database
// connections and removes its socket; waits for nothing and records nothing.
void stop_agent_server(AgentServerSlot& slot);

}  // namespace vek::agent::bridge
