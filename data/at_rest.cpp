#include "data/at_rest.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/unicode.h"
#include "log/log.h"
#include "data/private_file.h"

namespace vek::data::at_rest {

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

// One short-lived connection to the working database, opened without creating it.
class Db {
 public:
  explicit Db(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  bool ok() const { return db_ != nullptr; }
  const std::string& error() const { return error_; }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

class Stmt {
 public:
  Stmt(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db);
      st_ = nullptr;
    }
  }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt* get() const { return st_; }
  const std::string& error() const { return error_; }

 private:
  sqlite3_stmt* st_ = nullptr;
  std::string error_;
};

// The `encryption_enabled` setting of the working database: off only for "false".
bool setting_says_on(const std::filesystem::path& db_path) {
  if (!path_exists(db_path)) return true;
  Db db(db_path);
  if (!db.ok()) return true;
  Stmt st(db.get(), "SELECT value FROM settings WHERE key = ?");
  if (!st.get()) return true;
  sqlite3_bind_text(st.get(), 1, "encryption_enabled", -1, SQLITE_STATIC);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return true;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  if (!text) return true;
  const std::string_view value(text);
  if (value == "false") return false;
  return true;
}

Result<Unit, DataError> checkpoint(const std::filesystem::path& db_path) {
  Db db(db_path);
  if (!db.ok()) return Err(DataError::db(db.error()));
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    Stmt st(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    if (!st.get()) return Err(DataError::db(st.error()));
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Err(DataError::db(sqlite3_errmsg(db.get())));
    const bool busy = rc == SQLITE_ROW && sqlite3_column_int(st.get(), 0) != 0;
    if (!busy) return Unit{};
    if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(2))
      return Err(text_error("wal checkpoint stayed busy; a database connection is still open"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Result<ExitOutcome, DataError> finish_locked_part(AtRestHandle& handle, bool on) {
  // Only the last instance to exit may touch the files: trade the shared lock for an
  // exclusive one, without waiting.
  flock_retrying(handle.lock.fd(), LOCK_UN);
  handle.lock.close();
  int fd = ::open(handle.lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Err(io_error(errno));
  LockFile exclusive(fd);
  if (flock_retrying(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return ExitOutcome::DeferredToOtherProcess;
    return Err(io_error(errno));
  }

  if (path_exists(handle.db_path)) {
    if (auto c = checkpoint(handle.db_path); !c) return Err(std::move(c).error());
  }

  if (on) {
    if (!path_exists(handle.db_path)) return ExitOutcome::EncryptedAtRest;
    auto key = handle.obtain_key();
    if (!key) return Err(std::move(key).error());
    if (path_exists(handle.blob_path)) {
      if (::rename(handle.blob_path.c_str(), backup_path(handle.blob_path).c_str()) != 0)
        return Err(io_error(errno));
    }
    if (auto w = write_blob(handle.blob_path, handle.db_path, **key); !w) return Err(std::move(w).error());
    remove_sidecars(handle.db_path);
    return ExitOutcome::EncryptedAtRest;
  }

  for (const auto& p : {handle.blob_path, backup_path(handle.blob_path)}) {
    if (path_exists(p) && ::unlink(p.c_str()) != 0) return Err(io_error(errno));
  }
  return ExitOutcome::LeftPlaintext;
}

}  // namespace at_rest_detail

LockFile& LockFile::operator=(LockFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

void LockFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<const AtRestKey*, DataError> AtRestHandle::obtain_key() {
  if (!key) {
    if (!key_source) return Err(DataError::other("no key source"));
    auto k = key_source();
    if (!k) return Err(std::move(k).error());
    key = std::move(k).value();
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
  if (!r) return Err(DataError::io(r.error()));
  return Unit{};
}

Result<AtRestHandle, DataError> prepare(const std::filesystem::path& data_dir, KeyResolver key_source) {
  using namespace at_rest_detail;  // NOLINT: function scope
  AtRestHandle h;
  h.db_path = data_dir / "vek.db";
  h.blob_path = data_dir / "vek.db.age";
  h.lock_path = data_dir / "vek.db.lock";
  h.key_source = std::move(key_source);

  int fd = ::open(h.lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Err(io_error(errno));
  h.lock = LockFile(fd);
  if (flock_retrying(fd, LOCK_SH) != 0) return Err(io_error(errno));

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
  if (!bytes) return Err(text_error("failed to read encrypted file " + blob.string() + ": " + bytes.error()));
  auto plain = decrypt({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, key);
  if (!plain) return Err(std::move(plain).error());
  // The plain database is the user's alone.
  if (auto w = private_file::write_in_place(db, plain->bytes()); !w) {
    // A partial file would pass for the working database at the next start and be
    // encrypted over the blob at exit: the blob must stay the only copy.
    ::unlink(db.c_str());
    return Err(text_error("failed to write decrypted file " + db.string() + ": " + w.error()));
  }
  return url_for(db, "rwc");
}

bool working_db_looks_empty(const std::filesystem::path& db_path) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!path_exists(db_path)) return false;
  Db db(db_path);
  if (!db.ok()) return false;
  for (std::string_view table : {"accounts", "securities", "transactions"}) {
    Stmt st(db.get(), "SELECT COUNT(*) FROM " + std::string(table));
    if (!st.get()) {
      if (st.error().find("no such table") != std::string::npos) continue;
      return false;
    }
    if (sqlite3_step(st.get()) != SQLITE_ROW) {
      const std::string err = sqlite3_errmsg(db.get());
      if (err.find("no such table") != std::string::npos) continue;
      return false;
    }
    if (sqlite3_column_int64(st.get(), 0) > 0) return false;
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
  if (!bytes) return Err(text_error("failed to read temp file " + source.string() + ": " + bytes.error()));
  auto sealed = encrypt({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, key);
  wipe(*bytes);
  if (!sealed) return Err(std::move(sealed).error());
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
                                                             bool startup_encryption, const Env& env) {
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
  auto outcome = finish_locked_part(handle, on);
  if (!outcome) {
    log::warn(kLogTarget, "failed to apply encryption at rest on exit: " + outcome.error().fmt());
    return Err(std::move(outcome).error());
  }
  log::info(kLogTarget, "encryption at rest on exit: " + std::string(outcome_name(*outcome)));
  return std::optional<ExitOutcome>(*outcome);
}

}  // namespace vek::data::at_rest
