#pragma once
// One agent session: an admitted connection speaking MCP as JSON-RPC lines. The client
// has a deadline to open the session; requests are then served concurrently, each answer
// written whole the moment it is ready; at the end, answers still being worked on get a
// short window to go out. What one session holds is bounded: requests in flight, and the
// answers its client has not read.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "agent/cancel.h"
#include "agent/context.h"
#include "agent/router.h"
#include "agent/socket/presence.h"
#include "data/runtime.h"

namespace vek::agent::socket {

struct SessionOptions {
  std::chrono::milliseconds handshake_deadline{10'000};
  std::chrono::milliseconds drain_after_stop{2'000};
  std::chrono::milliseconds drain_after_hangup{5'000};
  // A longer line is refused without being held whole.
  size_t max_line = size_t{16} << 20;
  // Answers written but not yet taken by the client, in bytes: past this the session stops
  // reading the client's requests until it has taken half of them, and a client that stays
  // behind for `unread_deadline` (on the context's clock) is closed.
  size_t max_unread = size_t{8} << 20;
  std::chrono::milliseconds unread_deadline{30'000};
  // Requests being worked on at once; further lines wait in the connection, so one client
  // cannot queue up the runtime's workers for every other session.
  size_t max_in_flight = 32;
};

// Longest client label kept in presence and audit records, in bytes.
inline constexpr size_t kMaxLabel = 256;

// Builds the tools of one session from the shared context.
using RouterBuilder = std::function<std::unique_ptr<ToolRouter>(const std::shared_ptr<const AgentContext>&)>;

// What the accept loop hands each session.
struct SessionShared {
  std::shared_ptr<const AgentContext> context;
  RouterBuilder build_router;
  std::shared_ptr<AgentPresence> presence;
  std::shared_ptr<SessionCounter> counter;  // already counts this session
  CancelToken cancel;                       // the server stopping
  CompletionSender completion;              // let go when the session has ended
};

// Serves the connected stream socket `fd` (taken over) on the runtime's I/O context;
// returns at once. The session holds no handle of the runtime, so a runtime shut down
// with sessions pending frees them.
void serve_connection(asio::io_context& io, int fd, SessionShared shared, SessionOptions options = {});

// "10s", or "250ms" when not whole seconds.
std::string format_limit(std::chrono::milliseconds limit);

}  // namespace vek::agent::socket
