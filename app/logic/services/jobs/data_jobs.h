#pragma once
// The settings window's storage actions: compaction and the sweep of orphaned market data
// (each one result in the mailbox, then a usage rescan after a success), the clear of a
// security's unavailable marker, the reset of all user data, and the rebuild of the
// symbol search index from the database.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/workers/usage.h"
#include "app/logic/window/state/flow_outcome.h"
#include "app/logic/window/state/maintenance.h"
#include "data/error.h"
#include "data/search/index.h"
#include "data/secrets.h"

namespace vek::app::jobs {

// The settings rows a data reset keeps.
inline constexpr std::string_view kResetKeptSettings[] = {"encryption_enabled",
                                                          "price_poll_interval_secs",
                                                          "market_hours",
                                                          "onboarding_completed",
                                                          "startup.last_at",
                                                          "startup.last_elapsed_ms",
                                                          "sync.snaptrade_pending_delete_user"};

// The tables a data reset empties, in the order it empties them: holding snapshots
// refer to securities without a cascade, so they go first.
inline constexpr std::string_view kResetTables[] = {"drawings",
                                                    "chart_workspaces",
                                                    "saved_views",
                                                    "tag_memberships",
                                                    "tags",
                                                    "settings",
                                                    "audit_log",
                                                    "holdings",
                                                    "transactions",
                                                    "intraday_bars",
                                                    "prices",
                                                    "quotes_live",
                                                    "holding_snapshots",
                                                    "securities",
                                                    "accounts",
                                                    "snaptrade_connections",
                                                    "snaptrade_users"};

struct MaintenanceEnv {
  JobEnv job;
  services::UsageHandle usage;  // null: no rescan
};

state::MaintenanceResult compact_database(const JobEnv& env);
state::MaintenanceResult retention_sweep(const JobEnv& env, const std::string& benchmark_symbol);
void compact_database_job(const MaintenanceEnv& env);
void retention_sweep_job(const MaintenanceEnv& env, const std::string& benchmark_symbol);
// Logs a warning on failure; reports nothing.
void clear_unavailable_job(const JobEnv& env, const std::string& security_id);

// The brokerage service's deletion of its user: true when done; false when it failed and
// a retry is recorded.
using BrokerageUserDelete = std::function<bool(const std::string& user_id)>;
// Clears the brokerage credentials by reference: the removed count or the failures.
using SecretsClear =
    std::function<Result<uint64_t, data::reset::SecretsClearError>(const std::vector<std::string>&)>;

struct ResetEnv {
  JobEnv job;
  BrokerageUserDelete delete_user;             // empty: the deletion fails and is retried later
  SecretsClear clear_secrets;                  // empty: the process-wide secrets store
  std::shared_ptr<data::search::Index> index;  // rebuilt after the wipe; null: none
};

state::Outcome<state::DataResetReport> reset_all_data(const ResetEnv& env);
void data_reset_job(const ResetEnv& env);

// Rebuilds the index from the database; gives the documents indexed (the marker aside).
// Writes the audit row of a success.
Result<uint64_t, data::DataError> rebuild_search_index(const data::SqliteRepository& repo,
                                                       data::search::Index& index);
// The same, telling the user with a toast.
void search_index_rebuild_job(const JobEnv& env, const std::shared_ptr<data::search::Index>& index);

// The notice of a symbol index that fell behind the database (a full disk, its folder gone
// or read-only): it stays until the index is in step again, which withdraws it.
inline constexpr std::string_view kIndexBehindSubject = "search-index-behind";
inline constexpr std::string_view kIndexBehindTitle = "Search is missing recent changes";
std::string index_behind_body(const data::DataError& error);
// The commit loop's listener: raises or withdraws the notice; false while no window takes
// notices, so the loop tells it again.
bool tell_index_behind(const std::optional<data::DataError>& behind);

// "1.5s", "250ms", "12.3µs", "800ns": the largest unit the value reaches, no trailing zeros.
std::string duration_text(std::chrono::nanoseconds d);

}  // namespace vek::app::jobs
