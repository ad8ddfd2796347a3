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

#include "app/logic/window/mailbox/agent_request_handlers.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/mailbox/ui_mailbox_effect.h"
#include "app/logic/window/state/app_state.h"
#include "data/clock.h"

namespace vek::app::window {

using SnapshotApplier = std::function<void(const state::AppState&, state::PortfolioSnapshot)>;

struct DrainContext {
  state::AppState app;
  MailboxHandle mailbox;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  std::shared_ptr<SharedIdSet> no_history;               // null until the worker exists
  std::shared_ptr<std::atomic<bool>> refresh_requested;  // the user asked for a refresh
  AgentRequestHandlers agent;
  std::function<void(const state::AppState&, core::ChartWorkspace)> open_workspace;
  SnapshotApplier apply_snapshot;  // empty: apply_portfolio_snapshot
  // Called once a snapshot is applied, with the one it replaced (empty when the window
  // kept what it showed): frees it off the window's thread and hands the allocator's free
  // pages back. Empty: it is freed here and nothing is given back.
  std::function<void(state::PortfolioSnapshot)> release_memory;
  // Called with the holding rows a snapshot replaced, which the tables still read until they
  // have taken the new ones: freed off the window's thread once nothing else holds them.
  // Empty: freed where their last holder lets go.
  std::function<void(std::shared_ptr<const void>)> release_when_alone;
  bool prices_refreshing_seen = false;  // the previous run's value
  // The history queue's last ask number (null: requests are not numbered), and the first
  // ask whose "none stored" answer still holds: one sent before the stored data last
  // changed, or before the network came back, read what may be there no longer.
  std::shared_ptr<const std::atomic<uint64_t>> history_asks;
  uint64_t none_stored_from = 1;
  // The newest ask whose answer was voided, shared with the queue so that the ask made again
  // in its place is sent (null: not told).
  std::shared_ptr<std::atomic<uint64_t>> history_voided;
};

void drain_ui_mailbox(DrainContext& ctx);

// The drain hook of the UI mailbox effect, over its own copy of the context.
MailboxDrain make_mailbox_drain(DrainContext ctx);

}  // namespace vek::app::window
