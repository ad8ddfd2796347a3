#pragma once
// The statement-import hooks of the window: the import command, the review's commit and
// its column re-map. Each gathers the run's shared handles into an import context (the
// page current at the call is where the review returns) and starts its step on a thread
// of its own, returning at once. The import command first asks for the file on the
// calling thread, the window's, as file dialogs need it; a cancel starts nothing. The hooks
// never touch the write gate: the run waits for it.

#include <functional>
#include <memory>
#include <optional>

#include "app/logic/flows/import/handover.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::import_flow {

// What the hooks capture; the context of each request is cloned from it.
struct ImportHooks {
  data::RuntimeHandle runtime;  // invalid: nothing starts, an error is logged
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  services::WriteGateHandle write_gate;
  std::function<void()> reload_accounts;                         // empty until the brokerage sync
  std::shared_ptr<data::yahoo::SymbolSearchSource> market_data;  // null: no client this run
  services::SnapshotRebuild rebuild_snapshot;
  std::shared_ptr<const data::Clock> clock;                  // null: the system clock
  std::function<core::config::LayeredConfig()> load_config;  // empty: the configuration folder
  std::shared_ptr<platform::FileChooser> chooser;            // null: no import command
};

// A request's context; none (after an error line) without a runtime. The client counts as
// online unless the window's mailbox last heard it is offline.
std::optional<import_flow::ImportContext> import_context(const ImportHooks& hooks,
                                                         std::optional<state::View> return_view);

void start_statement_import(const ImportHooks& hooks, std::optional<state::View> return_view);
void start_import_commit(const ImportHooks& hooks, std::optional<state::View> return_view,
                         state::StagedImport staged, core::import::ImportDecisions decisions);
void start_column_map_apply(const ImportHooks& hooks, std::optional<state::View> return_view,
                            state::ColumnMapRequest request);

// The review's plan of the staged import with the decisions, built on a thread of its own
// and posted under the derivation's number.
void start_review_plan(const window::MailboxHandle& mailbox, uint64_t generation, state::StagedImport staged,
                       core::import::ImportDecisions decisions);

// The window's statement-file command (none without a file chooser) and the review's
// commit, column re-map and plan derivation.
struct ImportHookSlots {
  std::optional<state::StatementFileSlots> statement_file;
  state::ImportSlots review;
};
ImportHookSlots import_hook_slots(const state::AppState& s, ImportHooks hooks);

}  // namespace vek::app::import_flow
