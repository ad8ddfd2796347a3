#pragma once
// Loading the demo portfolio into an empty installation: the load itself, run on a worker
// while it holds the write gate, and its report, which finishes the load's activity line
// and hands the result to the window. Both reach the window through the mailbox only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/services/workers/write_gate.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/currency.h"
#include "data/clock.h"
#include "data/demo/seed.h"
#include "data/repo/repository.h"

namespace vek::app::demo_flow {

inline constexpr std::string_view kLogTarget = "vek::demo_flow";
inline constexpr std::string_view kLoadingText = "Loading the demo portfolio…";
inline constexpr std::string_view kBusyText = "a sync or import is still running; try again in a moment";
inline constexpr std::string_view kNotEmptyText =
    "the demo needs an empty portfolio; reset all data under Settings > Privacy first";

// Runs the full pass of the open notes vault and hands its failure text (none on success)
// to `done`, on any thread; false, with `done` never called, while no vault is open.
using VaultReconcile = std::function<bool(std::function<void(std::optional<std::string>)> done)>;

struct DemoLoadEnv {
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  VaultReconcile reconcile;  // empty: no vault
  services::SnapshotRebuild rebuild;
  std::function<std::string()> benchmark_symbol;  // read when the snapshot is rebuilt
  std::function<core::Currency()> base_currency;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();  // today, in UTC
  // Reads what the window lists beside the portfolio (workspaces, saved views) after the
  // load, on the worker; what it answers runs on the window's thread. Empty: nothing.
  std::function<std::function<void()>()> reload_lists;
};

// "3 accounts, 22 holdings, 412 transactions, 7 notes." The holdings are the securities
// the new snapshot holds (state::held_security_count, as the overview counts them); without
// a snapshot they are left out. The price refresh that follows reports its own outcome
// (offline: the stored prices kept).
std::string summary_text(const data::demo::DemoSeedSummary& summary, std::optional<size_t> held_securities);

// Refuses a portfolio with any account, seeds the demo, brings the vault's files, the
// snapshot and the notes up to date, and reports. The gate goes free with the guard when the
// load ends, whichever way.
void load_demo(services::WriteGateGuard gate, const DemoLoadEnv& env, uint64_t sequence);

// "Demo portfolio loaded: {summary}" or "Demo portfolio failed: {text}" into the load's
// activity line and the log, the result into the window's demo slot, then a wake.
void report_demo_result(const window::MailboxHandle& mailbox, uint64_t sequence,
                        state::Outcome<std::string> result);

}  // namespace vek::app::demo_flow
