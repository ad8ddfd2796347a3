#pragma once
// What the import threads work with and how they speak to the window: the shared handles
// of one request, the names messages give a statement file and its layout, the progress
// line every stage rewrites, and the one failure report. Each stage (the start of an
// import, the commit from the review, the column re-map) runs on a thread of its own with
// its own copy of the context and reaches the window through the mailbox only. The staged
// and committed imports are window records (app/logic/window/state/import_status.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/kit/state/view.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/services/workers/write_gate.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/config/config.h"
#include "core/datetime.h"
#include "core/import.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"

namespace vek::app::import_flow {

inline constexpr std::string_view kLogTarget = "vek::import_flow";

// The handles of one import request, shared with the window; a copy per thread.
struct ImportContext {
  data::RuntimeHandle runtime;
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;  // wakes the window after each write
  services::WriteGateHandle write_gate;
  // Reloads the brokerage connections and accounts state after the import created
  // accounts; empty while nothing provides it.
  std::function<void()> reload_accounts;
  // The market-data client's symbol search; null when no client was built this run.
  std::shared_ptr<data::yahoo::SymbolSearchSource> market_data;
  // The client's online state; empty: online.
  std::function<bool()> online;
  // The portfolio snapshot over (benchmark, base currency); empty: none is rebuilt.
  services::SnapshotRebuild rebuild_snapshot;
  std::shared_ptr<const data::Clock> clock;  // null: the system clock
  // The layered configuration, loaded afresh at each call; empty: the configuration folder.
  std::function<core::config::LayeredConfig()> load_config;
  std::optional<state::View> return_view;  // the page current when the request started

  const data::Clock& clock_ref() const;
  core::config::LayeredConfig config() const;
  // Offline without a market-data client.
  bool market_data_online() const;
};

// How messages name a layout: "generic CSV" for none and "generic", "OFX",
// "Interactive Brokers", "E*TRADE", else the name with its first character upper-cased.
std::string layout_label(std::string_view layout);

// The path's last component as text; "statement" when it has no final normal component.
std::string statement_file_name(const std::filesystem::path& path);

// The wall clock's time in the machine's zone.
core::LocalDateTime local_now(const data::Clock& clock);

// Posts a running import line (no outcome); gives its sequence number.
uint64_t post_running(const ImportContext& ctx, std::string message);
// Posts a finished import line with the outcome, mirrored into the log (as a failure for
// activity::kFailed).
void post_finished(const ImportContext& ctx, uint8_t outcome, std::string message);
// Rewrites the line `sequence`: its text, outcome (main::ActivityUpdate::kOutcomeUnchanged
// keeps it) and status.
void post_update(const ImportContext& ctx, uint64_t sequence, std::string message, uint8_t outcome,
                 uint8_t status);

// Every stage's failure: mirrored into the log as a failure, the line `sequence` rewritten
// as failed, the error in import_outcome (the window's "Import failed" toast), the window
// woken.
void report_import_failure(const ImportContext& ctx, uint64_t sequence, const std::string& message);

// Names the plan's stored accounts as the window does (main::distinct_account_names over
// `accounts`), so the review's rows, cards and pickers read like every other list; an
// account missing from `accounts` keeps its label.
void name_known_accounts(core::import::ImportPlan& plan, std::span<const core::Account> accounts);

// The statement planned against the database (data::import_commit::prepare_plan), its
// stored accounts named as the window names them.
data::repo::RepoResult<core::import::ImportPlan> plan_statement(
    const ImportContext& ctx, std::shared_ptr<const core::ParsedStatement> statement, bool online);

}  // namespace vek::app::import_flow
