#pragma once
// The window's side of the agent's UI tools: surface changes are validated, stored in the
// settings table, audited and posted to the window without waiting; navigation and state
// queries go to the window through the mailbox with a one-shot reply, answered within a
// bounded wait on the runtime's timers.

#include <chrono>
#include <memory>
#include <optional>

#include "agent/context.h"
#include "agent/ui_bridge.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "data/runtime.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::agent_bridge {

inline constexpr std::chrono::seconds kWindowReplyDeadline{5};

struct UiBridgeHost {
  data::RuntimeHandle runtime;
  std::shared_ptr<data::SqliteRepository> repo;  // over the read-write pool
  window::MailboxHandle mailbox;                 // its waker wakes the window
  agent::AgentAuditHook audit;                   // actor agent; empty: nothing is audited
  // How long a window request is waited for; the agent is always told 5 s.
  std::chrono::nanoseconds reply_deadline = kWindowReplyDeadline;
};

std::shared_ptr<agent::UiBridge> make_ui_bridge(UiBridgeHost host);

// Queues the request (none: a state query) with a one-shot reply, wakes the window and
// answers with its state, its refusal, or a timeout once the deadline passes. The request
// stays queued after the wait ends; the window still performs it.
void await_ui_reply(const UiBridgeHost& host, std::optional<agent::WindowRequest> request,
                    agent::AgentReply<agent::WindowState> reply);

}  // namespace vek::app::agent_bridge
