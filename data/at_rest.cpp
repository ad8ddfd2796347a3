#include "data/at_rest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/unicode.h"
#include "data/private_file.h"
#include "data/sql.h"
#include "log/log.h"

namespace vek::data::at_rest {

namespace {
namespace at_rest_detail {

constexpr std::string_view kLogTarget = "vek_data::at_rest";

DataError io_error(int err) { return DataError::io(private_file::os_error(err)); }

DataError text_error(std::string text) { return DataError::other(std::move(text)); }

std::string url_for(const std::filesystem::path& db, std::string_view mode) {
  return "sqlite://" + db.string() + "?mode=" + std::string(mode);
}

int flock_retrying(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// One short-lived connection to the working database, which must exist already.
sql::SqlResult<sql::Connection> open_existing(const std::filesystem::path& db) {
  return sql::Connection::open(db.string(), sql::OpenMode::ReadWrite);
}

// The `encryption_enabled` setting of the working database: off only for "false".
bool setting_says_on(const std::filesystem::path& db_path) {
  if (!path_exists(db_path)) return true;
  auto conn = open_existing(db_path);
  if (!conn) return true;
  auto row = conn->query_row("SELECT value FROM settings WHERE key = ?", {"encryption_enabled"});
  if (!row || !*row) return true;
  const std::string* value = (*row)->at(0).text();
  return !(value && *value == "false");
}

Result<Unit, DataError> checkpoint(const std::filesystem::path& db_path, const CheckpointWait& wait) {
  auto conn = open_existing(db_path);
  if (!conn) return Err(DataError::db(conn.error().message));
  const auto start = wait.clock->now();
  for (;;) {
    auto row = conn->query_row("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!row) return Err(DataError::db(row.error().message));
    const int64_t* busy = *row ? (*row)->at(0).integer() : nullptr;
    if (!busy || *busy == 0) return Unit{};
    if (wait.clock->now() - start >= std::chrono::seconds(2))
      return Err(text_error("wal checkpoint stayed busy; a database connection is still open"));
    if (wait.pause) wait.pause(std::chrono::milliseconds(50));
    else std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Result<ExitOutcome, DataError> finish_locked_part(AtRestHandle& handle, bool on, const CheckpointWait& wait) {
  // Only the last instance to exit may touch the files: trade the shared lock for an
  // exclusive one, without waiting.
  flock_retrying(handle.lock.get(), LOCK_UN);
  handle.lock.reset();
  const UniqueFd exclusive(::open(handle.lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!exclusive.is_open()) return Err(io_error(errno));
  if (flock_retrying(exclusive.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return ExitOutcome::DeferredToOtherProcess;
    return Err(io_error(errno));
  }

  if (path_exists(handle.db_path)) VEK_TRY(checkpoint(handle.db_path, wait));

  if (on) {
    if (!path_exists(handle.db_path)) return ExitOutcome::EncryptedAtRest;
    VEK_TRY(const AtRestKey* key, handle.obtain_key());
    if (path_exists(handle.blob_path)) {
      if (::rename(handle.blob_path.c_str(), backup_path(handle.blob_path).c_str()) != 0)
        return Err(io_error(errno));
    }
    VEK_TRY(write_blob(handle.blob_path, handle.db_path, *key));
    remove_sidecars(handle.db_path);
    return ExitOutcome::EncryptedAtRest;
  }

  for (const auto& p : {handle.blob_path, backup_path(handle.blob_path)}) {
    if (path_exists(p) && ::unlink(p.c_str()) != 0) return Err(io_error(errno));
  }
  return ExitOutcome::LeftPlaintext;
}

}  // namespace at_rest_detail
}  // namespace

Result<const AtRestKey*, DataError> AtRestHandle::obtain_key() {
  if (!key) {
    if (!key_source) return Err(DataError::other("no key source"));
    VEK_TRY(key, key_source());
  }
  return &*key;
}

std::string_view outcome_name(ExitOutcome outcome) {
  switch (outcome) {
    case ExitOutcome::EncryptedAtRest: return "EncryptedAtRest";
    case ExitOutcome::LeftPlaintext: return "LeftPlaintext";
    case ExitOutcome::DeferredToOtherProcess: return "DeferredToOtherProcess";
  }
  return "";
}

EncryptionOverride env_encryption_override(const Env& env) {
  auto v = env.text("VEK_ENCRYPTION");
  if (!v) return EncryptionOverride::None;
  const std::string lower = core::unicode::to_lower(*v);
  if (lower == "0" || lower == "off" || lower == "false") return EncryptionOverride::ForceOff;
  if (lower == "1" || lower == "on" || lower == "true") return EncryptionOverride::ForceOn;
  return EncryptionOverride::None;
}

std::filesystem::path backup_path(const std::filesystem::path& blob) { return blob.string() + ".bak"; }

bool path_exists(const std::filesystem::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

Result<Unit, DataError> create_data_dir(const std::filesystem::path& dir) {
  auto r = private_file::create_dirs(dir);
  if (!r) return Err(DataError::io(r.error().message));
  return Unit{};
}

Result<AtRestHandle, DataError> prepare(const std::filesystem::path& data_dir, KeyResolver key_source) {
  using namespace at_rest_detail;  // NOLINT: function scope
  AtRestHandle h;
  h.db_path = data_dir / "vek.db";
  h.blob_path = data_dir / "vek.db.age";
  h.lock_path = data_dir / "vek.db.lock";
  h.key_source = std::move(key_source);

  h.lock.reset(::open(h.lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!h.lock.is_open()) return Err(io_error(errno));
  if (flock_retrying(h.lock.get(), LOCK_SH) != 0) return Err(io_error(errno));

  if (path_exists(h.blob_path) && !path_exists(h.db_path)) {
    auto key = h.obtain_key();
    if (!key) return Err(DataError::encrypted_db_unreadable("encryption key unavailable: " + key.error().fmt()));
    auto opened = open_decrypted(h.blob_path, h.db_path, **key);
    if (!opened) return Err(DataError::encrypted_db_unreadable(opened.error().fmt()));
    h.decrypted_this_run = true;
  }
  return h;
}

Result<std::string, DataError> open_decrypted(const std::filesystem::path& blob, const std::filesystem::path& db,
                                              const AtRestKey& key) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!path_exists(blob)) {
    log::info(kLogTarget, "no encrypted database found, starting fresh");
    return url_for(db, "rwc");
  }
  auto bytes = private_file::read_all(blob);
  if (!bytes) return Err(text_error("failed to read encrypted file " + blob.string() + ": " + bytes.error().message));
  VEK_TRY(const Secret plain, decrypt({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, key));
  // The plain database is the user's alone.
  if (auto w = private_file::write_in_place(db, plain.bytes()); !w) {
    // A partial file would pass for the working database at the next start and be
    // encrypted over the blob at exit: the blob must stay the only copy.
    ::unlink(db.c_str());
    return Err(text_error("failed to write decrypted file " + db.string() + ": " + w.error().message));
  }
  return url_for(db, "rwc");
}

bool working_db_looks_empty(const std::filesystem::path& db_path) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!path_exists(db_path)) return false;
  auto conn = open_existing(db_path);
  if (!conn) return false;
  for (std::string_view table : {"accounts", "securities", "transactions"}) {
    auto row = conn->query_row("SELECT COUNT(*) FROM " + std::string(table));
    if (!row) {
      if (row.error().message.find("no such table") != std::string::npos) continue;
      return false;
    }
    const int64_t* count = *row ? (*row)->at(0).integer() : nullptr;
    if (!count || *count > 0) return false;
  }
  return true;
}

Result<std::filesystem::path, DataError> recover_from_blob(AtRestHandle& handle) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!path_exists(handle.blob_path)) return Err(text_error("no encrypted blob to recover from"));
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long secs = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count());
  const std::filesystem::path damaged = handle.db_path.string() + ".damaged-" + std::to_string(secs);
  if (path_exists(handle.db_path)) {
    if (::rename(handle.db_path.c_str(), damaged.c_str()) != 0) return Err(io_error(errno));
  }
  // The log and shared-memory files belong to the damaged copy: keep them beside it
  // under the names SQLite looks for, so nothing in them is lost.
  for (std::string_view suffix : {"-wal", "-shm"}) {
    const std::string from = handle.db_path.string() + std::string(suffix);
    const std::string to = damaged.string() + std::string(suffix);
    if (path_exists(from) && ::rename(from.c_str(), to.c_str()) != 0) ::unlink(from.c_str());
  }
  auto key = handle.obtain_key();
  if (!key) return Err(DataError::encrypted_db_unreadable("encryption key unavailable: " + key.error().fmt()));
  auto opened = open_decrypted(handle.blob_path, handle.db_path, **key);
  if (!opened) return Err(DataError::encrypted_db_unreadable(opened.error().fmt()));
  return damaged;
}

Result<Unit, DataError> write_blob(const std::filesystem::path& blob, const std::filesystem::path& source,
                                   const AtRestKey& key) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!path_exists(source)) return Unit{};
  auto bytes = private_file::read_all(source);
  if (!bytes) return Err(text_error("failed to read temp file " + source.string() + ": " + bytes.error().message));
  auto sealed = encrypt({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, key);
  wipe(*bytes);
  VEK_TRY(sealed);
  const std::filesystem::path tmp = blob.string() + ".tmp";
  auto w = private_file::replace(blob, tmp, *sealed);
  if (!w) {
    using Step = private_file::WriteError::Step;
    switch (w.error().step) {
      case Step::Create: return Err(text_error("failed to create tmp blob " + tmp.string() + ": " + w.error().message));
      case Step::Write:
      case Step::Sync: return Err(text_error("failed to write tmp blob " + tmp.string() + ": " + w.error().message));
      case Step::Rename:
        return Err(text_error("failed to move blob into place at " + blob.string() + ": " + w.error().message));
    }
  }
  ::unlink(source.c_str());
  return Unit{};
}

void remove_sidecars(const std::filesystem::path& db) {
  for (std::string_view suffix : {"-wal", "-shm"}) ::unlink((db.string() + std::string(suffix)).c_str());
}

Result<std::optional<ExitOutcome>, DataError> finish_on_exit(AtRestHandle handle, const PoolCloser& close_pool,
                                                             bool startup_encryption, const Env& env,
                                                             const CheckpointWait& wait) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (close_pool && !close_pool(std::chrono::seconds(5))) {
    log::warn(kLogTarget, "pool close timed out; skipping re-encrypt this exit");
    return std::optional<ExitOutcome>{};
  }
  bool on = true;
  switch (env_encryption_override(env)) {
    case EncryptionOverride::ForceOn: on = true; break;
    case EncryptionOverride::ForceOff: on = false; break;
    case EncryptionOverride::None: on = startup_encryption && setting_says_on(handle.db_path); break;
  }
  auto outcome = finish_locked_part(handle, on, wait);
  if (!outcome) {
    log::warn(kLogTarget, "failed to apply encryption at rest on exit: " + outcome.error().fmt());
    return Err(std::move(outcome).error());
  }
  log::info(kLogTarget, "encryption at rest on exit: " + std::string(outcome_name(*outcome)));
  return std::optional<ExitOutcome>(*outcome);
}

}  // namespace vek::data::at_rest
