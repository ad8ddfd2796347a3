#pragma once
// The database at rest: between runs the plain `vek.db` is kept only as the age file
// `vek.db.age` (with the previous generation in `vek.db.age.bak`). Start-up restores the
// working file from it; the last instance to exit writes it again. Instances share the
// data directory through advisory locks on `vek.db.lock`.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "data/clock.h"
#include "data/encrypt.h"
#include "data/env.h"
#include "data/error.h"
#include "data/unique_fd.h"

namespace vek::data::at_rest {

using KeyResolver = std::function<Result<AtRestKey, DataError>()>;

struct AtRestHandle {
  std::filesystem::path db_path;    // <data dir>/vek.db
  std::filesystem::path blob_path;  // <data dir>/vek.db.age
  std::filesystem::path lock_path;  // <data dir>/vek.db.lock
  UniqueFd lock;                    // shared lock for the whole run
  std::optional<AtRestKey> key;     // once resolved in this run
  KeyResolver key_source;
  bool decrypted_this_run = false;

  // The held key, else the key source (the result is kept).
  Result<const AtRestKey*, DataError> obtain_key();
};

enum class ExitOutcome { EncryptedAtRest, LeftPlaintext, DeferredToOtherProcess };
std::string_view outcome_name(ExitOutcome outcome);

enum class EncryptionOverride { None, ForceOn, ForceOff };
// VEK_ENCRYPTION, case-insensitive: "0", "off", "false" force off; "1", "on", "true" force on.
EncryptionOverride env_encryption_override(const Env& env = Env::process());

std::filesystem::path backup_path(const std::filesystem::path& blob);
bool path_exists(const std::filesystem::path& path);

// Creates the data directory (and missing parents) readable by the user only.
Result<Unit, DataError> create_data_dir(const std::filesystem::path& dir);

// Takes the shared lock and restores `vek.db` from the blob when only the blob exists.
Result<AtRestHandle, DataError> prepare(const std::filesystem::path& data_dir, KeyResolver key_source);

// Restores the working database from the blob; gives "sqlite://{db}?mode=rwc".
Result<std::string, DataError> open_decrypted(const std::filesystem::path& blob, const std::filesystem::path& db,
                                              const AtRestKey& key);

// True when the working database exists and its accounts, securities and transactions
// tables are all empty or missing (start-up then offers recovery from the blob).
bool working_db_looks_empty(const std::filesystem::path& db);

// Moves the working database (and its WAL and shared-memory files) aside as
// vek.db.damaged-<unix seconds> and restores it from the blob; gives the damaged path.
Result<std::filesystem::path, DataError> recover_from_blob(AtRestHandle& handle);

// Encrypts the source into the blob through `<blob>.tmp`, then removes the source.
Result<Unit, DataError> write_blob(const std::filesystem::path& blob, const std::filesystem::path& source,
                                   const AtRestKey& key);

void remove_sidecars(const std::filesystem::path& db);

// Closes the application's pool, waiting at most the timeout; false when connections
// are still out.
using PoolCloser = std::function<bool(std::chrono::milliseconds timeout)>;

// How the exit step waits for a busy checkpoint (at most 2 s, trying every 50 ms); tests
// give a manual clock and a pause that moves it.
struct CheckpointWait {
  std::shared_ptr<const Clock> clock = SystemClock::shared();
  std::function<void(std::chrono::milliseconds)> pause;  // empty: sleep
};

// The exit step. None when the pool did not close in time (nothing was touched).
Result<std::optional<ExitOutcome>, DataError> finish_on_exit(AtRestHandle handle, const PoolCloser& close_pool,
                                                             bool startup_encryption,
                                                             const Env& env = Env::process(),
                                                             const CheckpointWait& wait = {});

}  // namespace vek::data::at_rest
