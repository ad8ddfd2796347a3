#pragma once
// The host objects through which agents change notes and tags: each change is written
// through the application's repository with the agent as actor (the repository records
// the audit row), then the window is handed a fresh notes list or portfolio snapshot
// through the mailbox and woken. Also the audit hooks with their write task.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "agent/context.h"
#include "agent/writers.h"
#include "app/logic/services/workers/history_queue.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/support/set_once.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/currency.h"
#include "data/repo/audit.h"
#include "data/runtime.h"

namespace vek::data {
class SqliteRepository;
}
namespace vek::data::history {
class SparklineCache;
}
namespace vek::app::services::snapshot {
class BuildReport;
}
namespace vek::app::state {
struct TagWrites;
}

namespace vek::app::agent_bridge {

// Queues a price-history fetch of the (security id, symbol) pairs for the window [start,
// end]; returns at once.
using HistoryRequestHook = std::function<void(services::HistoryItems, core::Instant, core::Instant)>;
// Filled once at start-up with the history queue's hook; until then no request is made.
using HistoryHookCell = support::SetOnce<HistoryRequestHook>;

// The notes list as the window shows it after a change (all notes and the agent's ones).
using NotesRefresh = std::function<window::NotesUpdate(const data::SqliteRepository&)>;
// A new portfolio snapshot over the inputs the caller captured; none when the build failed,
// which it tells the window through the writers' mailbox itself (the figures shown are then
// older than the write).
using SnapshotRebuild = std::function<std::optional<state::PortfolioSnapshot>(
    const data::SqliteRepository&, core::Currency, const window::MailboxHandle&)>;

// The writers' rebuild over the inputs captured once for the run: its failure is told
// through the window's report, as the window's own rebuilds' are, and its success ends one.
SnapshotRebuild reported_snapshot_rebuild(std::shared_ptr<data::history::SparklineCache> sparklines,
                                          std::string benchmark,
                                          std::shared_ptr<const state::TagWrites> tag_writes,
                                          std::shared_ptr<services::snapshot::BuildReport> report);

struct WriterHost {
  data::RuntimeHandle runtime;
  std::shared_ptr<data::SqliteRepository> repo;  // over the read-write pool
  window::MailboxHandle mailbox;                 // its waker wakes the window
  NotesRefresh refresh_notes;
  SnapshotRebuild rebuild_snapshot;
  std::function<core::Currency()> base_currency;  // read afresh on every refresh
  std::shared_ptr<HistoryHookCell> history = std::make_shared<HistoryHookCell>();
};

// Every operation runs on the runtime; a cancelled token stops it before its next step
// (a write already made stays).
std::shared_ptr<agent::NoteWriter> make_note_writer(WriterHost host);
std::shared_ptr<agent::TagWriter> make_tag_writer(WriterHost host);

// What an added member's history request covers: the last 1,825 days.
inline constexpr std::chrono::seconds kMemberHistoryWindow{157'680'000};

// How long an audit entry another program's lock refused is tried again: within the quit's
// wait for the writes it counts.
inline constexpr std::chrono::seconds kAuditHeldRetryFor{20};

// Appends the entry, waiting out another program's hold on the database (tried again every
// half second for `held_retry_for`); any other failure, or a hold past the wait, is logged as
// a warning with the whole entry.
void write_audit_entry(const data::SqliteRepository& repo, const data::stored::AuditEntry& entry,
                       std::chrono::milliseconds held_retry_for = kAuditHeldRetryFor);

// Records {custom:<action>, detail, the time of the call, actor} through write_audit_entry
// on the runtime; the caller never waits, and the quit waits for the write in `writes`.
agent::AgentAuditHook make_audit_hook(data::RuntimeHandle runtime,
                                      std::shared_ptr<data::SqliteRepository> repo,
                                      data::stored::AuditActor actor,
                                      services::PendingWritesHandle writes = nullptr);

// Keeps the agent's worked-out answers in the database on the runtime; the caller never
// waits, and a failed write only costs the next start the work.
agent::KeepAnswerHook make_keep_hook(data::RuntimeHandle runtime,
                                     std::shared_ptr<data::SqliteRepository> repo);

}  // namespace vek::app::agent_bridge
