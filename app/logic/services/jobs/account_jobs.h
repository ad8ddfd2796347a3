#pragma once
// The account edits the accounts views start: display name and colour, a new manual
// account, and the switch between ledger and snapshot tracking. Each writes its change and
// its audit row in one transaction, then refreshes what the window shows (the accounts'
// connection list and the portfolio snapshot) before it posts its result and wakes the
// window, so a success never arrives ahead of the data it speaks of.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/services/workers/write_gate.h"
#include "core/datetime.h"
#include "core/records.h"
#include "data/runtime.h"
#include "data/stored/error.h"

namespace vek::app::jobs {

// The market-data type of a ticker, none when the service does not know it.
using Classifier = std::function<std::optional<core::SecurityType>(std::string_view ticker)>;

// What the account and dated-position jobs share besides the job's own inputs.
struct AccountJobEnv {
  JobEnv job;
  data::RuntimeHandle runtime;  // where a job waiting for the write gate polls
  services::SnapshotRebuild rebuild;
  std::shared_ptr<window::Locked<std::string>> benchmark_symbol;  // the window's; copied per rebuild
  // Reloads the connection list the accounts views show; empty: nothing to reload.
  std::function<void()> reload_connections;
  services::WriteGateHandle write_gate;
  // Makes the market-data classification for one save, none when the client cannot be
  // built; empty: every new ticker is a stock.
  std::function<std::optional<Classifier>()> classifiers;
};

// The connection list, then the snapshot over the window's benchmark and the configured
// base currency into the mailbox; no wake (the caller wakes after its own result).
void refresh_accounts_and_snapshot(const AccountJobEnv& env);

// Trims the display name (empty: cleared); a colour key must be exact. Another program's hold
// on the database is waited out (write_saying_holds). Failures are logged and shown as
// "Account update failed"; the ticket's word (held, stored after the refresh, or refused with
// the reason) goes to the mailbox's account notices.
void account_display_update_job(const AccountJobEnv& env, const core::AccountId& id,
                                const std::optional<std::string>& display_name,
                                const std::optional<std::string>& color, uint64_t ticket = 0);

// Why no manual account id was found: the look-up's text, or "could not allocate a free
// manual account id" when every attempt is taken.
struct ManualAccountIdError {
  enum class Kind : uint8_t { LookupFailed, AllTaken };
  Kind kind = Kind::LookupFailed;
  std::string message;
  friend bool operator==(const ManualAccountIdError&, const ManualAccountIdError&) = default;
};

// "manual-" and 12 hexadecimal digits of a SHA-256 over the trimmed name, the creation
// time with nine fraction digits and an attempt number: the first of 1000 attempts whose id
// is free.
Result<std::string, ManualAccountIdError> manual_account_id(
    std::string_view trimmed_name, std::string_view created_at,
    const std::function<data::stored::Result<bool>(const std::string&)>& taken);

// Posts the new id, or the failure, in account_created; another program's hold on the database
// is waited out first (write_saying_holds).
void manual_account_create_job(const AccountJobEnv& env, const core::AccountInput& form);

// Posts "Account switched to Snapshot" or "… Ledger", or the failure, in account_update.
void account_tracking_job(const AccountJobEnv& env, const core::AccountId& id, bool snapshot);

// The creation time's text: RFC 3339 in UTC with nine fraction digits and "Z".
std::string nanos_utc_text(core::Instant at);

}  // namespace vek::app::jobs
