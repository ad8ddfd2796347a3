#pragma once
// The listening side of the agent server: takes connections on the agent socket, admits
// only processes of this user and at most four sessions at a time, and starts a session
// for each. Runs until its token is cancelled.

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <memory>

#include "agent/cancel.h"
#include "agent/context.h"
#include "agent/socket/presence.h"
#include "agent/socket/session.h"
#include "data/runtime.h"

namespace vek::agent::socket {

inline constexpr size_t kSessionCap = 4;

struct AcceptOptions {
  // Only connections from processes of this user are served.
  uid_t own_uid = ::geteuid();
  size_t session_cap = kSessionCap;
  SessionOptions session;
};

// What the supervisor lends the loop for one server start.
struct AcceptShared {
  std::shared_ptr<const AgentContext> context;
  RouterBuilder build_router;
  std::shared_ptr<AgentPresence> presence;
  std::shared_ptr<SessionCounter> counter;  // 0 at the start
  CancelToken cancel;                       // the server stopping
  CompletionSender completion;              // each session gets a copy
};

// Takes over the bound, listening socket `listener` and accepts on the runtime; returns
// at once. Once cancelled, the loop clears the presence record, closes the listener and
// lets go of `finished` (the socket file stays).
void accept_loop(const vek::data::RuntimeHandle& runtime, int listener, AcceptShared shared,
                 CompletionSender finished, AcceptOptions options = {});

}  // namespace vek::agent::socket
