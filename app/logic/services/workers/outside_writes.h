#pragma once
// Another program may write vek.db while Vek runs (a script, a second tool, a restore):
// without a look at the file the window would go on showing what was stored before, with
// no word of it. Every few seconds the file's data version is compared with the one seen
// last; when it moved while none of this process's connections committed, another program
// did, and the portfolio snapshot is built again and posted. The mailbox drops a snapshot
// that changes nothing shown.
//
// Transactions another program wrote move the holdings of ledger-tracked accounts first, as
// every write of Vek's own does (data/repo/ledger_positions.h), so the shares shown follow
// the trades shown.
//
// Vek's own writes are left to the rebuilds their writers post. A commit of another program
// in the same few seconds as one of Vek's is shown by the next rebuild, whoever makes it.
//
// The agent's access and capability switches are read again too: the window's switches drive
// the agent server, so a script that turns a capability off is obeyed at once, and the
// Settings page shows what is stored. So are the open security page's stored quote and bars,
// so its price shows the quote its position's value is taken at.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/agent_state.h"
#include "app/logic/window/state/market_data.h"
#include "core/currency.h"
#include "data/repo/read_cache.h"
#include "data/runtime.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::services {

inline constexpr std::chrono::seconds kOutsideWritesPeriod{2};

// What one look at the file saw: its version (none when it could not be read) and how many
// commits this process had made to it by then, counted before the version was read.
struct FileLook {
  std::optional<data::repo::ReadCache::Version> version;
  uint64_t own_commits = 0;
};

// Whether a commit another program made lies between the two looks.
bool committed_elsewhere(const FileLook& before, const FileLook& now);

// The repository and the mailbox are held weakly from here on: the looks end once either goes.
struct OutsideWritesInputs {
  std::shared_ptr<data::SqliteRepository> repo;  // over the read-write pool
  SnapshotRebuild rebuild;
  std::shared_ptr<window::Locked<std::string>> benchmark_symbol;  // kept current by the window
  std::shared_ptr<window::Locked<core::Currency>> base_currency;  // kept current by the window
  window::MailboxHandle mailbox;
  // The window's agent switches, set on its thread from what is stored (none: not followed).
  std::optional<state::AgentState> agent{};
  // The security page's research, rebound on the window's thread (none: not followed).
  std::optional<state::Signal<std::shared_ptr<const state::SecurityResearch>>> research{};
  // The agent settings the window writes itself, left to those writes (null: none counted).
  std::shared_ptr<OwnSettingWrites> own_agent_writes{};
};

// The stored texts of the agent switches, in the order access, then the five capabilities of
// kAgentCapabilityDefaults (none: no row); none when a read failed.
using StoredAgentSwitches = std::array<std::optional<std::string>, 6>;
std::optional<StoredAgentSwitches> read_stored_agent_switches(const data::SqliteRepository& repo);
// The switches whose stored text moved from `before` to `now`, each with its new state (only
// the exact text "true" is on, as at start), by index in that order. The capabilities only
// while one is stored: with none, the first grant stores the defaults.
std::vector<std::pair<size_t, bool>> moved_agent_switches(const StoredAgentSwitches& before,
                                                          const StoredAgentSwitches& now);

// One look per call: the first only notes the file; a later one that finds another
// program's commit rebuilds and posts the snapshot. The agent switches are read again whenever
// the file moved, whoever wrote it, and the open security page's prices whenever a table they
// come from changed (its count of changes moved), whoever wrote it: another program's commit
// in the same few seconds as one of Vek's is not told apart. Only a switch whose
// stored text moved since the last look is set, and none that the window wrote itself in
// the meantime or still writes, so a click whose write is on its way keeps its state.
std::function<void()> outside_writes_follower(OutsideWritesInputs inputs);

// Looks every kOutsideWritesPeriod of the runtime's clock for as long as it runs; the quit
// stops the rebuilds.
void follow_outside_writes(const data::RuntimeHandle& runtime, OutsideWritesInputs inputs);

}  // namespace vek::app::services
