#pragma once
// The launchers of the window's reads and storage actions: security research, fundamentals,
// tag insights, position details, market events and snapshot, holders, chart bars,
// compaction, the orphan sweep, the data reset, the index rebuild, the transactions page
// and export, and the pages' own off-thread computations (their answers come back through
// the mailbox). Each copies its arguments into one job on the runtime and returns at once.

#include <functional>
#include <memory>

#include "app/logic/services/jobs/data_jobs.h"
#include "app/logic/services/jobs/loader_env.h"
#include "app/logic/services/workers/usage.h"
#include "app/logic/window/state/callback_slots.h"
#include "data/runtime.h"
#include "data/search/index.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::services {

struct LoaderLauncherInputs {
  data::RuntimeHandle runtime;
  jobs::JobEnv env;
  jobs::LoaderEnv loaders;
  UsageHandle usage;                           // null: no rescan after maintenance
  std::shared_ptr<data::search::Index> index;  // null: no rebuild
  jobs::BrokerageUserDelete delete_user;       // empty: the deletion is left for a retry
  // Whether a finished export is told ("notifications.export"); read when it starts.
  std::function<bool()> export_notifications;
};

// Installs the launchers above, the window's reads with the transactions export service over
// the export launcher; the index rebuild is absent without an index.
void install_loader_launchers(const state::AppState& s, const LoaderLauncherInputs& in);

// The transactions export service's body: the filter, the order and the path handed to the
// export launcher, which writes the file on the runtime; nothing without the launcher.
void export_transactions_csv(const decltype(state::TransactionSlots::export_transactions)& launcher,
                             const core::TransactionFilter& filter, data::repo::TransactionSort sort,
                             bool descending, const std::string& path);

}  // namespace vek::app::services
