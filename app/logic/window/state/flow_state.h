#pragma once
// The window state of the flows a person starts: maintenance, reset, import, accounts,
// self-update and the brokerage link and sync.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/state/accounts_status.h"
#include "app/logic/window/state/brokerage_status.h"
#include "app/logic/window/state/flow_outcome.h"
#include "app/logic/window/state/import_status.h"
#include "app/logic/window/state/maintenance.h"
#include "app/logic/window/state/release_status.h"
#include "app/logic/window/state/signals.h"
#include "core/import.h"
#include "core/result.h"

namespace vek::app::services {
struct UsageSnapshot;
}

namespace vek::app::state {

// Outcomes of user-visible flows: maintenance, reset, import, accounts, self-update and
// the brokerage link and sync.
struct FlowState {
  Signal<std::shared_ptr<const StorageStats>> storage_stats;
  Signal<bool> maintenance_running;
  Signal<std::optional<std::string>> maintenance_message;  // of the last result
  Signal<bool> reset_running;
  // The reset-all-data dialog and its typed word; a successful reset closes and empties them.
  Signal<bool> reset_dialog_open;
  Signal<std::string> reset_confirm_text;
  Signal<uint64_t> review_session;  // a new staged import starts a fresh review
  Signal<std::optional<StagedImport>> staged_import;
  Signal<std::optional<std::string>> review_message;
  Signal<bool> review_loading;
  Signal<bool> commit_running;
  Signal<std::optional<ImportSummary>> import_summary;
  // The review of the staged import: the user's edits (reset by each staging), whether the
  // page shows the last committed import read-only, the cancel requests its keys raise,
  // and the statement symbol and account whose pickers are open (at most one of the two).
  Signal<core::import::ImportDecisions> decisions;
  Signal<bool> show_last_import;
  Signal<uint32_t> cancel_requests;
  Signal<std::optional<std::string>> map_target;
  Signal<std::optional<std::string>> assign_target;
  // The plan the review shows, derived from the staged import and the decisions, and the
  // number of the newest derivation asked for (a derived plan of another is dropped).
  Signal<std::shared_ptr<const core::import::ImportPlan>> review_plan;
  Signal<uint64_t> review_plan_generation;
  Signal<std::optional<std::string>> account_form_error;
  Signal<std::optional<std::string>> account_form_pending;
  // The last delivery of the account jobs' words on their tickets, in order.
  Signal<std::vector<WriteNotice>> account_write_notices;
  Signal<std::optional<AccountDisplayDraft>> account_display_draft;
  Signal<std::optional<std::string>> selected_account;
  // Accounts added since the window opened (the account form's saves, an import's new ones).
  Signal<uint32_t> accounts_added;
  Signal<std::optional<ReleaseDetails>> release_details;
  Signal<bool> update_checking;
  Signal<std::optional<std::string>> update_check_message;
  Signal<UpdateProgress> update_progress;
  Signal<bool> linking;
  Signal<std::optional<std::string>> link_status;
  Signal<std::optional<Outcome<Unit>>> brokerage_result;
  Signal<std::vector<LinkedAccount>> linked_accounts;
  Signal<bool> syncing;
  Signal<std::optional<std::string>> reconnect_notice;
  Signal<std::vector<ConnectionStatus>> connection_statuses;
  Signal<std::optional<SyncDetails>> sync_details;
  Signal<std::optional<std::string>> last_synced_raw;
  Signal<std::string> last_synced_text;               // local "%Y-%m-%d %H:%M", empty when unreadable
  Signal<std::optional<std::string>> brokerage_user;  // the registered brokerage user's id
  // The last link's failure; the link flow clears it when a new link starts.
  Signal<std::optional<std::string>> link_error;
  // The last brokerage sync attempt and each linked account's transaction sync.
  Signal<std::optional<BrokerageSyncAttempt>> brokerage_attempt;
  Signal<std::vector<TransactionSyncRow>> transaction_sync_rows;
  Signal<std::vector<AccountListRow>> account_list_rows;
  // The new-account form is open while it holds a value.
  Signal<std::optional<AccountFormRequest>> account_form_request;
  // The account whose dated positions are being edited (the positions drawer).
  Signal<std::optional<std::string>> editing_account;
  // The change-tracking dialog is open while it holds a value.
  Signal<std::optional<TrackingDialogRequest>> tracking_dialog_request;
  // Asks the positions drawer to open for an account; honoured once per id, for a listed
  // snapshot-tracked account.
  Signal<std::optional<std::string>> positions_request;
  // The settings window's latest usage measurement (null before the first) and the last
  // maintenance outcome of the session.
  Signal<std::shared_ptr<const services::UsageSnapshot>> usage_report;
  Signal<std::optional<MaintenanceResult>> maintenance_outcome;
};

}  // namespace vek::app::state
