#pragma once
// The database at rest: between runs the plain `vek.db` is kept only as the age file
// `vek.db.age` (with the previous generation in `vek.db.age.bak`). Start-up restores the
// working file from it; the exit writes it again. One running instance holds the data
// directory, through an exclusive advisory lock on the directory itself taken at the start
// (a second start is refused with `DataError::InUse` before it touches a file). A lock file
// alone would not do: a script that deletes or replaces it lets the next start take a fresh
// one beside the instance still running, and their two exits seal over each other.

#include <chrono>
#include <cstdint>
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
#include "data/held_folder.h"
#include "data/sql.h"
#include "data/unique_fd.h"

namespace vek::data::at_rest {

using KeyResolver = std::function<Result<AtRestKey, DataError>()>;

// Why a run leaves the encrypted copy as it is at exit.
enum class KeepBlob {
  No,
  RecoveryDeclined,   // the user kept an empty working database and the copy could not be moved aside
  WorkingDbUnopened,  // this run could not open the working database: it may be damaged
};
std::string_view keep_blob_reason(KeepBlob why);

// What a start found that a session left without its exit step finished.
enum class Leftover {
  None,
  Session,           // the working database beside the blob: the session ended before its exit step
  StoppedSeal,       // no blob, the working database beside the previous one (.bak): the exit was stopped
                     // while it sealed, and this run's key opened the .bak
  StoppedFirstSeal,  // no blob or .bak, only a part of the first one (.tmp): nothing whole to check
  // Neither the working database nor the blob: what is left must not be sealed over by an
  // empty database, so no working database is made and the start asks first.
  OnlyBackup,  // the previous copy (.bak) is there
  OnlyTraces,  // no .bak either, but a part of a copy (.tmp) or the note of a failed exit
};

// Which file this run's key was checked against: a blob replaced since is checked again.
struct BlobIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  friend bool operator==(const BlobIdentity&, const BlobIdentity&) = default;
};

// The file at a path as stat sees it; none when there is none.
std::optional<BlobIdentity> file_identity(const std::filesystem::path& path);

// Points of a seal: tests stop or interleave two seals there.
enum class SealPoint {
  Claimed,  // the temporary copy is this seal's, nothing written yet
  Written,  // the new copy is whole and flushed, not yet in place
  Placed,   // the new copy took the blob's name; the one it replaced is not yet the .bak
};
using SealHook = std::function<void(SealPoint)>;

struct AtRestHandle {
  // The data directory as this run opened it: the paths below reach it through its
  // descriptor, so they name the same files wherever the folder is moved.
  std::shared_ptr<const held_folder::HeldFolder> held;
  std::filesystem::path db_path;    // <data dir>/vek.db
  std::filesystem::path blob_path;  // <data dir>/vek.db.age
  std::filesystem::path lock_path;  // <data dir>/vek.db.lock
  UniqueFd folder_lock;             // the data directory, locked for the whole run
  UniqueFd lock;                    // the lock file: held for the whole run, when it could be opened
  bool lock_exclusive = false;      // the run's lock is exclusive: no other instance shares the folder
  std::optional<AtRestKey> key;     // once resolved in this run
  KeyResolver key_source;
  bool decrypted_this_run = false;
  // A working database beside the blob (or the exit's .bak or .tmp) that no running instance
  // held: the last session ended without its exit step, and this run uses and encrypts it.
  Leftover left_over = Leftover::None;
  std::optional<BlobIdentity> key_opens;  // the blob the key was seen to open
  KeepBlob keep_blob = KeepBlob::No;
  // The scrypt work of the exit's seal under a passphrase, started early in the run.
  std::shared_ptr<SealAhead> seal_ahead = std::make_shared<SealAhead>();
  SealHook seal_hook;  // tests only
  // Whether a later start still finds the key (none: it does). A key file removed with its
  // folder is found by none, and a copy sealed under its key could never be opened again.
  std::function<bool(const AtRestKey&)> key_found_later;

  // The held key, else the key source (the result is kept).
  Result<const AtRestKey*, DataError> obtain_key();
};

enum class ExitOutcome {
  EncryptedAtRest,
  LeftPlaintext,
  DeferredToOtherProcess,
  BlobKept,  // the run asked to keep the encrypted copy; nothing was written
  // Encryption on, and no database left to seal (its folder or the file was removed).
  NothingToEncrypt,
};
std::string_view outcome_name(ExitOutcome outcome);

enum class EncryptionOverride { None, ForceOn, ForceOff };
// VEK_ENCRYPTION, case-insensitive: "0", "off", "false" force off; "1", "on", "true" force on.
EncryptionOverride env_encryption_override(const Env& env = Env::process());
// Whether the exit leaves the database at the path sealed: the environment's word, else the
// start's and the database's setting.
bool exit_encrypts(const std::filesystem::path& db_path, bool startup_encryption, const Env& env);

std::filesystem::path backup_path(const std::filesystem::path& blob);
// Where the exit writes the blob before it renames the file into place.
std::filesystem::path blob_temp_path(const std::filesystem::path& blob);
// Where a restore writes before it renames the file into place.
std::filesystem::path restore_temp_path(const std::filesystem::path& db);
// The note a failed exit leaves for the next start.
std::filesystem::path exit_failure_path(const std::filesystem::path& data_dir);
bool path_exists(const std::filesystem::path& path);

// Creates the data directory (and missing parents) readable by the user only; an existing
// one that others may enter is narrowed to the user (and logged).
Result<Unit, DataError> create_data_dir(const std::filesystem::path& dir);

// Points of a restore: tests stop a start-up there to see what a kill leaves behind, and
// the start begins the next seal's work once the key opened the copy.
enum class RestorePoint {
  Decided,  // the working database is missing: a restore follows, the restore lock not yet taken
  Opened,   // the key opened the copy: its first piece is authenticated, the rest still to come
  Written,  // the temporary copy is written and flushed, not yet renamed into place
};
using RestoreHook = std::function<void(RestorePoint)>;

// Takes the folder's lock exclusively (another running instance holding it refuses the start
// with `DataError::InUse`, before any file is touched). When only the blob exists, restores `vek.db` from it;
// when both exist, checks that the run's key opens the blob (a run under another key would replace the user's
// copy at exit) and refuses otherwise. Without a blob, a working database beside its .bak is an exit stopped
// while it sealed: the key is checked against the .bak. Without either, a .bak, a part of a copy or the
// note of a failed exit is `OnlyBackup` or `OnlyTraces`, and no working database is made (see
// restore_from_backup and start_empty). Then makes sure the working database and its companions are the
// user's alone.
Result<AtRestHandle, DataError> prepare(const std::filesystem::path& data_dir, KeyResolver key_source,
                                        const RestoreHook& hook = {});
// The two halves of prepare: the folder taken (its locks, the paths through it), then the
// files checked and restored. A start that finds the copy does not open still holds the
// folder while it asks what to do.
Result<AtRestHandle, DataError> hold(const std::filesystem::path& data_dir, KeyResolver key_source);
Result<Unit, DataError> open_held(AtRestHandle& handle, const RestoreHook& hook = {});

// Another copy that this run's key opens beside an encrypted copy that does not.
enum class OtherCopy {
  None,
  Plain,   // the working database a session left, newer than any sealed copy
  Backup,  // the previous copy, vek.db.age.bak
};
// What may stand in for the blob that failed to open (`failure`, from open_held): the
// working database beside it, when the key is shown to be the user's (it opened the blob's
// header, or it opens the .bak), else the .bak when the key opens it. Changes nothing.
Result<OtherCopy, DataError> other_copy(AtRestHandle& handle, const DataError& failure);
// The name the blob that does not open is kept under once the person chose another copy:
// vek.db.age.unopened-<unix seconds> (with "-2", … when taken). No exit touches it.
std::filesystem::path unopened_blob_path(const std::filesystem::path& blob,
                                         std::chrono::system_clock::time_point now);
// Uses the chosen copy: the .bak is restored into the working database first; then the blob
// goes aside under `target` (or the next free name after it), and the exit seals a new one.
// Gives where the blob went; a failure leaves the files as they were.
Result<std::filesystem::path, DataError> use_other_copy(AtRestHandle& handle, OtherCopy copy,
                                                        const std::filesystem::path& target,
                                                        const RestoreHook& hook = {});

// `OnlyBackup`: restores the working database from the .bak, which stays as it is (the exit
// seals a new blob beside it). A .bak that does not open changes nothing.
Result<Unit, DataError> restore_from_backup(AtRestHandle& handle);

// `OnlyTraces`: the person chose an empty database. A part of a copy is moved aside under
// `vek.db.age.tmp.kept-<unix seconds>`, where no seal removes it; gives where, if it moved.
// The paths these give back name the folder where it is now, for a person to read.
Result<std::optional<std::filesystem::path>, DataError> start_empty(AtRestHandle& handle);

// A start refused with `InUse` asks the running instance to show its window: the lock file's
// times are set to now, which that instance watches for. Nothing else is touched.
void ask_holder_to_show(const std::filesystem::path& data_dir);
// The running instance puts back a lock file something removed, so later starts can still
// ask for its window (the folder's own lock keeps them out either way); true when it is there.
// One removed with the database is left out: the folder is being emptied or removed.
bool put_back_lock_file(const std::filesystem::path& lock_file);

// Restores the working database from the blob through a flushed temporary file renamed
// into place, so no partial `vek.db` ever exists; gives "sqlite://{db}?mode=rwc".
Result<std::string, DataError> open_decrypted(const std::filesystem::path& blob,
                                              const std::filesystem::path& db, const AtRestKey& key,
                                              const RestoreHook& hook = {});

// Whether the key opens the blob, from its header alone (no payload is decrypted).
Result<Unit, DataError> check_key_opens(const std::filesystem::path& blob, const AtRestKey& key);

// True when the working database exists and its accounts, securities and transactions
// tables are all empty or missing (start-up then offers recovery from the blob).
bool working_db_looks_empty(const std::filesystem::path& db);

// Moves the working database (and its WAL and shared-memory files) aside as
// vek.db.damaged-<unix seconds> and restores it from the blob; gives the damaged path.
Result<std::filesystem::path, DataError> recover_from_blob(AtRestHandle& handle);

// The name a declined recovery moves the blob to: vek.db.age.declined-<unix seconds>,
// with "-2", "-3", … when that is taken. No exit step or rotation touches such a file.
std::filesystem::path declined_blob_path(const std::filesystem::path& blob,
                                         std::chrono::system_clock::time_point now);
// Moves the blob to `target` (or the next free name after it), never over an existing
// file; gives where it went.
Result<std::filesystem::path, DataError> set_aside_blob(AtRestHandle& handle,
                                                        const std::filesystem::path& target);

// A start-up that ends before its exit step: the plaintext this run decrypted goes (the
// blob still holds it), unless another running instance uses it.
void discard_restored(AtRestHandle& handle);

// What a seal does with the blob it replaces: drops it, or keeps it as `<blob>.bak` (the
// previous generation), dropping the .bak before it.
enum class Previous { Drop, KeepAsBackup };

struct SealPlan {
  std::filesystem::path blob;
  std::filesystem::path source;
  // The blob the key was checked against, the only one this seal may replace; none: there was
  // no blob, and one found at the end is left as it is.
  std::optional<BlobIdentity> replaces;
  Previous previous = Previous::Drop;
  SealAhead* ahead = nullptr;  // a passphrase seal takes the wrap prepared here when it fits
  SealHook hook;
};

// Encrypts the source into the blob's place, safe against any other process in the folder:
// the new copy is written whole and flushed under `<blob>.tmp`, locked while this seal holds
// it (a part no seal holds is a stopped one's, and is removed; one another seal holds fails
// this one). It then takes the blob's name in one step, and the copy it replaced, locked
// meanwhile, becomes the .bak: some readable copy is there at every moment. The .bak the
// rotation drops is replaced only then, so a stop at any step loses no copy there was. A blob
// other than the planned one fails the seal with nothing replaced. The source goes last, and
// only when it is still what was sealed.
Result<Unit, DataError> seal_copy(const SealPlan& plan, const AtRestKey& key);

// seal_copy replacing whatever blob is there now: for copies made outside a run.
Result<Unit, DataError> write_blob(const std::filesystem::path& blob, const std::filesystem::path& source,
                                   const AtRestKey& key, SealAhead* ahead = nullptr,
                                   Previous previous = Previous::Drop);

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

// The exit step. None when the pool did not close in time (nothing was touched). A
// failure, or an exit skipped because the pool stayed busy, leaves the database plain and
// is noted in exit_failure_path for the next start.
Result<std::optional<ExitOutcome>, DataError> finish_on_exit(AtRestHandle handle,
                                                             const PoolCloser& close_pool,
                                                             bool startup_encryption,
                                                             const Env& env = Env::process(),
                                                             const CheckpointWait& wait = {});

// What a run keeps of a database something removed while it ran, with its folder or alone:
// the database it still has open, copied whole into a new folder beside the folder's path
// and sealed as the exit would have sealed it. The path itself, and any folder put there
// since, get nothing.
struct Rescued {
  std::filesystem::path dir;  // <path>.rescued-<unix seconds>
  bool sealed = false;        // vek.db.age; else vek.db, plain
  std::string why_plain;      // why a copy meant to be sealed was not; empty otherwise
};
// The folder's new name for a removal at `unix_seconds`.
std::filesystem::path rescue_dir(const std::filesystem::path& named, int64_t unix_seconds);
// A rescue makes its folder, which must not be there yet, or brings the copy in the folder an
// earlier rescue of the run made up to date, leaving one copy there.
enum class RescueInto { NewFolder, EarlierRescue };
// Copies through `conn`, a connection to the run's database, before the exit step closes it.
Result<Rescued, DataError> rescue_removed(AtRestHandle& handle, sql::Connection& conn,
                                          bool startup_encryption, const std::filesystem::path& dir,
                                          RescueInto into, const Env& env = Env::process());

// The part of the exit step that failed.
enum class ExitStep {
  CloseDatabase,  // the pool stayed busy: nothing was touched
  Checkpoint,     // the log was not written into the database; it stays beside it
  Encrypt,        // sealing the copy, or with encryption off removing the old copies
};

struct ExitFailure {
  ExitStep step = ExitStep::Encrypt;
  bool encrypting = true;  // whether that exit was to leave the data encrypted
  std::string what;
  friend bool operator==(const ExitFailure&, const ExitFailure&) = default;
};

// What the last exit could not do, once: the note is removed as it is read.
std::optional<ExitFailure> take_exit_failure(const std::filesystem::path& data_dir);
// The same, leaving the note where it is.
std::optional<ExitFailure> peek_exit_failure(const std::filesystem::path& data_dir);

}  // namespace vek::data::at_rest
