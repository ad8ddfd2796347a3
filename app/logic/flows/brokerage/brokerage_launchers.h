#pragma once
// The window's side of the brokerage flows: the start-up load of the connection notice,
// the last attempt and each linked account's transaction sync, and the resync launcher
// with its manual and scheduled hooks. The resync runs on a thread of its own and holds
// the write gate for its whole length.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/flows/brokerage/connect.h"
#include "app/logic/flows/brokerage/resync.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/write_gate.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/callback_slots.h"
#include "data/repo/repository.h"
#include "data/repo/snaptrade_rows.h"

namespace vek::app::snaptrade_flow {

// The disabled connections' brokerages ("your brokerage" without a name), in row order,
// each once, leaving out a brokerage that also has a working connection.
std::vector<std::string> disabled_brokerage_names(
    const std::vector<data::repo::SnapTradeConnection>& connections);

// The notice, the attempt record and the transaction sync rows into the brokerage
// mailbox, then wakes the window. A set relink flag replaces the disabled notice.
void load_brokerage_status(const data::SqliteRepository& repo, const window::MailboxHandle& mailbox);

enum class ResyncTrigger : uint8_t { Manual, Scheduled };

struct ResyncLaunchInputs {
  services::WriteGateHandle write_gate;
  snaptrade_flow::ResyncContext context;  // its trigger flag is set per start
};

// Takes the gate with one compare-and-swap; when it is taken (a resync, a demo load, an
// import), the request is dropped without a word and false comes back. Otherwise marks
// the window syncing and starts the resync thread.
bool start_brokerage_resync(const ResyncLaunchInputs& in, ResyncTrigger trigger);

// The two hooks: the window's resync slot and the scheduler's trigger.
std::function<void()> manual_resync_hook(ResyncLaunchInputs in);
std::function<void()> scheduled_resync_hook(ResyncLaunchInputs in);

// The data reset's deletion of the service user, on a client built from the held
// credentials; whatever stops it leaves the retry marker for the scheduler.
std::function<bool(const std::string& user_id)> brokerage_user_delete(
    std::shared_ptr<data::SqliteRepository> repo, std::function<data::net::NetEnvironment()> net);

struct ConnectLaunchInputs {
  snaptrade_flow::ConnectContext context;  // its reconnect flag is set per start
  // Set while an attempt runs; a second request meanwhile is dropped.
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
};

// Marks the window linking and starts the connect thread; false when an attempt already
// runs. It leaves the write gate alone: a resync may run beside it.
bool start_brokerage_connect(const ConnectLaunchInputs& in, bool reconnect);

// On the full start: the status load on the runtime and the scheduler when the brokerage
// credentials are held; returns the window's connect, reconnect and resync slots (none
// without a database and a runtime).
std::optional<state::BrokerageSlots> start_brokerage(const services::BrokerageInputs& in);

}  // namespace vek::app::snaptrade_flow
