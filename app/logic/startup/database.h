#pragma once
// Opening the working database at start-up, with the two refusals a user can act on: a
// database written by a newer build, and one that does not open at all.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/startup/startup.h"
#include "data/history/return_series.h"
#include "data/keychain.h"
#include "data/net/environment.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "data/search/index.h"
#include "data/sql.h"

namespace vek::app::startup {

struct OpenDatabase {
  std::shared_ptr<data::sql::Pool> pool;
  std::shared_ptr<data::yahoo::YahooClient> market_data;  // null when it could not be built
  // Over the pool, with the index and the notes vault when they opened.
  std::shared_ptr<data::SqliteRepository> repository{};
  // Behind from the start when its folder could not be opened: retried by the commit loop.
  std::shared_ptr<data::search::Index> symbol_index{};
  bool index_seed_pending = false;  // open, and its seeding deferred
  // Empty; every snapshot rebuild of the run shares it.
  std::shared_ptr<data::history::SparklineCache> sparkline_cache{};
};

// What opening decided: the database, nothing (continue degraded), or the exit status
// after the too-old alert.
struct OpenOutcome {
  std::optional<OpenDatabase> database;
  std::optional<int> exit_status;
};

// Opens <data dir>/vek.db on the runtime while the caller waits; the one-time repairs
// delete legacy keychain items through `keystore`. Then opens the symbol index (one that
// cannot be opened is behind: told, and tried again) and the notes vault (without one, notes live in the
// database only), builds the market-data client over `net` (a client that cannot be built leaves the database
// open and market data off), and seeds the index unless that is deferred.
OpenOutcome open_database(const data::RuntimeHandle& runtime, const std::filesystem::path& data_dir,
                          bool defer_index_seed, data::keychain::KeyStore* keystore, Alerts& alerts,
                          const data::net::NetEnvironment& net);

// The index, repository, vault and sparkline cache over an opened pool; seeds the index
// unless deferred. Never fails: what cannot open is logged and left out.
void attach_index_and_vault(OpenDatabase& db, const data::RuntimeHandle& runtime,
                            const std::filesystem::path& data_dir, bool defer_index_seed);

void show_too_old(Alerts& alerts, const std::string& error_text);

}  // namespace vek::app::startup
