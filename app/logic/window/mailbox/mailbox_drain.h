#pragma once
// The drain: the one consumer of the UI mailbox, run on the main thread by the UI mailbox
// effect. Each run takes everything pending in the mailbox's field order and applies it
// to the window state while holding the mailbox lock, then does the same for the
// brokerage mailbox. Later steps read what earlier steps of the same run applied.

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/mailbox/ui_mailbox_effect.h"
#include "app/logic/window/state/app_state.h"
#include "data/clock.h"

namespace vek::app::main {

// Ids the price-history worker found no history for, shared with it.
using SharedIdSet = Locked<std::set<std::string>>;

using SnapshotApplier = std::function<void(const state::AppState&, state::PortfolioSnapshot)>;

// Where the agent's UI requests go: start-up installs the window's (window/agent_requests.h).
// Without them a preference request is logged and dropped and a navigation request is
// answered with an error.
struct AgentRequestHandlers {
  std::function<void(const state::AppState&, UiPrefRequest)> ui_pref;
  std::function<void(const state::AppState&, ShowRequest)> show;
};

struct DrainContext {
  state::AppState app;
  MailboxHandle mailbox;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  std::shared_ptr<SharedIdSet> no_history;               // null until the worker exists
  std::shared_ptr<std::atomic<bool>> refresh_requested;  // the user asked for a refresh
  AgentRequestHandlers agent;
  std::function<void(const state::AppState&, core::ChartWorkspace)> open_workspace;
  SnapshotApplier apply_snapshot;       // empty: apply_portfolio_snapshot
  bool prices_refreshing_seen = false;  // the previous run's value
};

void drain_ui_mailbox(DrainContext& ctx);

// The drain hook of the UI mailbox effect, over its own copy of the context.
MailboxDrain make_mailbox_drain(DrainContext ctx);

}  // namespace vek::app::main
