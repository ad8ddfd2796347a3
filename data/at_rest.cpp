#include "data/at_rest.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "data/held_folder.h"
#include "data/private_file.h"
#include "data/sql.h"
#include "log/log.h"

namespace vek::data::at_rest {

namespace {
namespace at_rest_detail {

constexpr std::string_view kLogTarget = "vek_data::at_rest";
// An age header with one stanza is a few hundred bytes; this much always holds it.
constexpr size_t kHeaderReadLimit = 64 * 1024;

DataError io_error(int err) { return DataError::io(private_file::os_error(err)); }

DataError text_error(std::string text) { return DataError::other(std::move(text)); }

// The unlock failure, keeping why the copy did not open.
DataError unreadable(const DataError& e, std::string_view lead = {}) {
  if (const auto* u = e.as<DataError::EncryptedDbUnreadable>())
    return DataError::encrypted_db_unreadable(std::string(lead) + u->message, u->why);
  return DataError::encrypted_db_unreadable(std::string(lead) + e.fmt());
}

// A failure to open a copy as the exit's note quotes it.
std::string unopened_text(const DataError& e) {
  if (const auto* u = e.as<DataError::EncryptedDbUnreadable>()) return u->message;
  return e.fmt();
}

std::string url_for(const std::filesystem::path& db, std::string_view mode) {
  return "sqlite://" + db.string() + "?mode=" + std::string(mode);
}

int flock_retrying(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op);
  while (rc != 0 && errno == EINTR);
  return rc;
}

std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

int64_t unix_seconds(std::chrono::system_clock::time_point t) {
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
}

BlobIdentity identity_from(const struct stat& st) {
  return BlobIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size),
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::optional<BlobIdentity> identity_of(const std::filesystem::path& path) { return file_identity(path); }

std::optional<BlobIdentity> identity_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return identity_from(st);
}

// Whether the path names the file open at `fd` (the same inode, whatever its size or times).
bool names_file(const std::filesystem::path& path, int fd) {
  struct stat named {};
  struct stat held {};
  if (::lstat(path.c_str(), &named) != 0 || ::fstat(fd, &held) != 0) return false;
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// A restore that a kill interrupted leaves its temporary file; while the run holds the
// folder no other restore is running, so any such file is stale.
void remove_stale_restore(const std::filesystem::path& db) {
  const auto tmp = restore_temp_path(db);
  if (!path_exists(tmp)) return;
  if (::unlink(tmp.c_str()) == 0)
    log::info(kLogTarget, "removed a partial restore left by an interrupted start",
              {{"path", held_folder::shown(tmp)}});
  else
    log::warn(kLogTarget, "could not remove a partial restore: " + private_file::os_error(errno),
              {{"path", held_folder::shown(tmp)}});
}

// Narrows a file to its owner; says so when it was wider.
void make_owner_only(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) return;
  if (::chmod(path.c_str(), 0600) == 0)
    log::info(kLogTarget, "made a database file readable by its owner only",
              {{"path", held_folder::shown(path)}});
  else
    log::warn(kLogTarget, "could not make a database file private: " + private_file::os_error(errno),
              {{"path", held_folder::shown(path)}});
}

// SQLite creates the database 0644 and gives its log and shared-memory files the
// database's mode: an empty database created here 0600 keeps all three private.
void make_working_db_private(const std::filesystem::path& db) {
  const UniqueFd created(::open(db.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!created.is_open() && errno != EEXIST)
    log::warn(kLogTarget, "could not create the working database: " + private_file::os_error(errno),
              {{"path", held_folder::shown(db)}});
  for (std::string_view suffix : {"", "-wal", "-shm"}) make_owner_only(db.string() + std::string(suffix));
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
  // Each try answers at once: the pauses below pace the wait, not SQLite's busy timeout,
  // which would hold every try for seconds and stretch the two seconds by as many tries.
  if (auto off = conn->query_row("PRAGMA busy_timeout=0"); !off)
    return Err(DataError::db(off.error().message));
  const auto start = wait.clock->now();
  for (;;) {
    auto row = conn->query_row("PRAGMA wal_checkpoint(TRUNCATE)");
    // A connection the application let go of a moment ago may still be closing, and its
    // own last checkpoint holds the file: that is busy too, not a failure.
    if (!row && row.error().primary() != SQLITE_BUSY) return Err(DataError::db(row.error().message));
    const int64_t* busy = row && *row ? (*row)->at(0).integer() : nullptr;
    if (row && (!busy || *busy == 0)) return Unit{};
    if (wait.clock->now() - start >= std::chrono::seconds(2))
      return Err(text_error("wal checkpoint stayed busy; a database connection is still open"));
    if (wait.pause)
      wait.pause(std::chrono::milliseconds(50));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The key resolved for the blob, with a failure given as the unlock error.
Result<const AtRestKey*, DataError> key_for_blob(AtRestHandle& h) {
  auto key = h.obtain_key();
  if (!key)
    return Err(DataError::encrypted_db_unreadable("encryption key unavailable: " + key.error().fmt(),
                                                  DataError::Unopened::KeyUnavailable));
  return *key;
}

// Restores the working database when it is missing. The run holds the folder, so no other
// start restores beside it, and a partial restore found here is a stopped one's.
Result<Unit, DataError> restore_if_missing(AtRestHandle& h, const RestoreHook& hook) {
  if (hook) hook(RestorePoint::Decided);
  remove_stale_restore(h.db_path);
  if (path_exists(h.db_path) || !path_exists(h.blob_path)) return Unit{};
  VEK_TRY(const AtRestKey* key, key_for_blob(h));
  const auto restored_from = identity_of(h.blob_path);
  auto opened = open_decrypted(h.blob_path, h.db_path, *key, hook);
  if (!opened) {
    // A file operation that failed is said as it is; anything else is the unlock failure.
    if (opened.error().is<DataError::Io>()) return Err(std::move(opened).error());
    return Err(unreadable(opened.error()));
  }
  h.decrypted_this_run = true;
  h.key_opens = restored_from;
  return Unit{};
}

// A working database left beside the blob is used only by a run whose key opens the blob:
// otherwise the exit would replace the user's copy with one under another key. Without a
// blob, an exit stopped while it sealed left the previous copy as .bak: the key must open
// that, or a mistyped passphrase would seal the user's data under the typo.
Result<Unit, DataError> check_leftover_against_blob(AtRestHandle& h) {
  if (!path_exists(h.db_path) || h.decrypted_this_run) return Unit{};
  const bool blob = path_exists(h.blob_path);
  const auto bak = backup_path(h.blob_path);
  const bool against_bak = !blob && path_exists(bak);
  if (!blob && !against_bak) return Unit{};
  VEK_TRY(const AtRestKey* key, key_for_blob(h));
  const auto& copy = blob ? h.blob_path : bak;
  const auto checked = identity_of(copy);
  auto opens = check_key_opens(copy, *key);
  if (!opens) {
    if (opens.error().is<DataError::Io>()) return Err(std::move(opens).error());
    if (against_bak)
      return Err(unreadable(opens.error(),
                            "vek.db.age is missing (the last quit was stopped while it encrypted) and its "
                            "previous copy " +
                                bak.filename().string() + " does not open: "));
    return Err(unreadable(opens.error()));
  }
  if (blob) h.key_opens = checked;
  return Unit{};
}

// What the working database beside the copies says about the last session's end.
Leftover leftover_of(const AtRestHandle& h) {
  if (h.decrypted_this_run || !path_exists(h.db_path)) return Leftover::None;
  if (path_exists(h.blob_path)) return Leftover::Session;
  if (path_exists(backup_path(h.blob_path))) return Leftover::StoppedSeal;
  if (path_exists(blob_temp_path(h.blob_path))) return Leftover::StoppedFirstSeal;
  return Leftover::None;
}

// The exit replaces the blob only with one under the key that opened it; gives the blob
// so checked, which alone the seal may replace (none: there is no blob).
Result<std::optional<BlobIdentity>, DataError> check_blob_before_replacing(AtRestHandle& h,
                                                                           const AtRestKey& key) {
  const auto current = identity_of(h.blob_path);
  if (!current || (h.key_opens && *h.key_opens == *current)) return current;
  auto opens = check_key_opens(h.blob_path, key);
  if (!opens)
    return Err(text_error(
        "the encrypted copy " + held_folder::shown(h.blob_path) +
        " does not open with this run's key, so it was not replaced: " + unopened_text(opens.error())));
  return current;
}

// Without a working database or a blob, what an exit that lost its way may have left: the
// previous copy, a part of a new one, the note of the failure.
Leftover traces_of(const AtRestHandle& h) {
  if (path_exists(backup_path(h.blob_path))) return Leftover::OnlyBackup;
  if (path_exists(blob_temp_path(h.blob_path)) || path_exists(exit_failure_path(h.db_path.parent_path())))
    return Leftover::OnlyTraces;
  return Leftover::None;
}

// Moves a file aside under `target`, or `target-2`, `target-3`, … when taken; never over
// an existing file.
Result<std::filesystem::path, int> move_without_overwriting(const std::filesystem::path& from,
                                                            const std::filesystem::path& target) {
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path to =
        n == 1 ? target : std::filesystem::path(target.string() + "-" + std::to_string(n));
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return Err(errno);
    // A file system without no-replace renames: a hard link fails as well when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return Err(errno);
    }
    ::unlink(from.c_str());
    return to;
  }
  return Err(EEXIST);
}

// Trades the run's lock for an exclusive one without waiting: true when no other instance
// holds the folder. A run's lock is exclusive from its start (one Vek per folder), so it is
// handed over as it is, with no moment unlocked for another start to take; a shared lock
// (an instance of a build that shared folders) is given up either way.
Result<std::optional<UniqueFd>, DataError> take_last_instance_lock(AtRestHandle& handle) {
  if (handle.lock_exclusive) {
    // Without a lock file that could be opened, the folder's lock alone holds it.
    handle.lock_exclusive = false;
    return std::optional<UniqueFd>(std::move(handle.lock));
  }
  flock_retrying(handle.lock.get(), LOCK_UN);
  handle.lock.reset();
  UniqueFd exclusive(::open(handle.lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!exclusive.is_open()) return Err(io_error(errno));
  if (flock_retrying(exclusive.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<UniqueFd>{};
    return Err(io_error(errno));
  }
  return std::optional<UniqueFd>(std::move(exclusive));
}

// Writes the sealed pieces on a thread of its own, so the seal goes on with the next ones
// while a write waits for the disk; a few pieces are held at most. The copy goes to the
// disk as it is written, so the flush at its end waits for its last megabytes only.
class WriterBehind {
 public:
  explicit WriterBehind(int fd) : fd_(fd), thread_([this] { run(); }) {}
  WriterBehind(const WriterBehind&) = delete;
  WriterBehind& operator=(const WriterBehind&) = delete;
  ~WriterBehind() { (void)finish(); }

  // False once a write failed: nothing more is taken.
  bool push(std::span<const uint8_t> piece) {
    std::unique_lock lock(mu_);
    room_.wait(lock, [this] { return queue_.size() < kHeld || err_ != 0; });
    if (err_ != 0) return false;
    std::vector<uint8_t> buf;
    if (!spare_.empty()) {
      buf = std::move(spare_.back());
      spare_.pop_back();
    }
    buf.assign(piece.begin(), piece.end());
    queue_.push_back(std::move(buf));
    ready_.notify_one();
    return true;
  }
  // Waits for every piece taken; the errno of the first failed write, else 0.
  int finish() {
    {
      std::lock_guard lock(mu_);
      closing_ = true;
      ready_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    return err_;
  }

 private:
  static constexpr size_t kHeld = 4;
  static constexpr uint64_t kWriteBehind = uint64_t{16} << 20;

  void run() {
    uint64_t started = 0;
    for (;;) {
      std::vector<uint8_t> buf;
      {
        std::unique_lock lock(mu_);
        ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        buf = std::move(queue_.front());
        queue_.pop_front();
      }
      const bool ok = private_file::write_all(fd_, buf);
      const int err = ok ? 0 : errno;
      if (ok) written_ += buf.size();
      if (ok && written_ - started >= kWriteBehind) {
        private_file::start_writeback(fd_, started, written_ - started);
        started = written_;
      }
      std::lock_guard lock(mu_);
      spare_.push_back(std::move(buf));
      if (!ok) {
        err_ = err != 0 ? err : EIO;
        queue_.clear();
      }
      room_.notify_one();
      if (!ok) return;
    }
  }

  const int fd_;
  std::mutex mu_;
  std::condition_variable ready_, room_;
  std::deque<std::vector<uint8_t>> queue_;
  std::vector<std::vector<uint8_t>> spare_;
  bool closing_ = false;
  int err_ = 0;
  uint64_t written_ = 0;  // the writer's own
  std::thread thread_;
};

// The temporary copy, this seal's alone and locked while it runs. A part that no seal holds
// is what a stopped one left, and goes; one that another seal holds fails this one, which
// then changes nothing. It is a new file: the .bak the rotation drops stays whole until the
// new copy is in place, so a stop at any step leaves every copy there was.
Result<UniqueFd, DataError> claim_temp(const std::filesystem::path& tmp) {
  const auto busy = [&] {
    return text_error("another process is writing an encrypted copy at " + held_folder::shown(tmp) +
                      ", so this one was not written");
  };
  struct stat st {};
  if (::lstat(tmp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const UniqueFd part(::open(tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (part.is_open()) {
      if (flock_retrying(part.get(), LOCK_EX | LOCK_NB) != 0) return Err(busy());
      if (names_file(tmp, part.get()) && ::unlink(tmp.c_str()) == 0)
        log::info(kLogTarget, "removed a part of an encrypted copy a stopped exit left",
                  {{"path", held_folder::shown(tmp)}});
    }
  }
  UniqueFd out = private_file::create_new_private(tmp);
  if (!out.is_open())
    return Err(text_error("failed to create tmp blob " + held_folder::shown(tmp) + ": " +
                          private_file::os_error(errno)));
  if (flock_retrying(out.get(), LOCK_EX | LOCK_NB) != 0) return Err(busy());
  return out;
}

// Puts the whole copy open at `ours`, named `tmp`, in the blob's place. Only the planned blob
// is replaced: it is locked and checked first, and the two change names in one step, so a
// blob is there at every moment; the one replaced then becomes the .bak, or goes.
Result<Unit, DataError> place_copy(const SealPlan& plan, const std::filesystem::path& tmp, int ours) {
  const auto& blob = plan.blob;
  const auto move_failed = [&](int err) {
    return text_error("failed to move blob into place at " + held_folder::shown(blob) + ": " +
                      private_file::os_error(err));
  };
  const auto changed = [&] {
    return text_error("the encrypted copy " + held_folder::shown(blob) +
                      " changed while this one was written (another process wrote it), so it was not "
                      "replaced");
  };
  if (!names_file(tmp, ours))
    return Err(text_error("the new encrypted copy " + held_folder::shown(tmp) +
                          " was moved or replaced by another process, so nothing was replaced"));
  if (!plan.replaces) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, blob.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) return Err(changed());
      if (errno != EINVAL && errno != ENOSYS) return Err(move_failed(errno));
      // A file system without no-replace renames: a hard link fails as well when the name is taken.
      if (::link(tmp.c_str(), blob.c_str()) != 0)
        return Err(errno == EEXIST ? changed() : move_failed(errno));
      ::unlink(tmp.c_str());
    }
    if (plan.hook) plan.hook(SealPoint::Placed);
    return Unit{};
  }
  // Locked while it steps back, so no other seal takes it for a stopped part under the
  // temporary name.
  const UniqueFd current(::open(blob.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!current.is_open()) return Err(errno == ENOENT ? changed() : move_failed(errno));
  if (flock_retrying(current.get(), LOCK_EX | LOCK_NB) != 0 || identity_of(current.get()) != plan.replaces ||
      !names_file(blob, current.get()))
    return Err(changed());
  const auto bak = backup_path(blob);
  const bool keep = plan.previous == Previous::KeepAsBackup;
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, blob.c_str(), RENAME_EXCHANGE) == 0) {
    if (!names_file(blob, ours) || !names_file(tmp, current.get())) {
      // Another process moved a name in the moment between: each file back where it was.
      ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, blob.c_str(), RENAME_EXCHANGE);
      return Err(changed());
    }
    if (plan.hook) plan.hook(SealPoint::Placed);
    if (keep ? ::rename(tmp.c_str(), bak.c_str()) != 0 : ::unlink(tmp.c_str()) != 0)
      log::warn(kLogTarget, "could not keep the replaced encrypted copy as " + held_folder::shown(bak) +
                                ": " + private_file::os_error(errno));
    return Unit{};
  }
  if (errno != EINVAL && errno != ENOSYS) return Err(move_failed(errno));
  // A file system without exchanging renames: the copy replaced steps back first, and a stop
  // between the two leaves the .bak beside the whole new copy, which the next exit seals again.
  if (keep && ::rename(blob.c_str(), bak.c_str()) != 0)
    return Err(text_error("failed to keep the previous blob as " + held_folder::shown(bak) + ": " +
                          private_file::os_error(errno)));
  if (::rename(tmp.c_str(), blob.c_str()) != 0) return Err(move_failed(errno));
  if (plan.hook) plan.hook(SealPoint::Placed);
  return Unit{};
}

// The working database goes once its copy is in place, and only when it is what was sealed:
// a write since (a process still using it) is in the file or its log, and both stay for the
// next start, which uses them.
void remove_source_if_sealed(const std::filesystem::path& source, const std::optional<BlobIdentity>& sealed) {
  const auto wal = file_identity(source.string() + "-wal");
  if (!sealed || file_identity(source) != sealed || (wal && wal->size > 0)) {
    log::warn(kLogTarget, "the working database changed while it was encrypted; it stays for the next start",
              {{"path", held_folder::shown(source)}});
    return;
  }
  ::unlink(source.c_str());
  remove_sidecars(source);
}

void remove_working_files(const std::filesystem::path& db) {
  ::unlink(db.c_str());
  remove_sidecars(db);
}

// `at` follows the step under way, so a failure names it.
Result<ExitOutcome, DataError> finish_locked_part(AtRestHandle& handle, bool on, const CheckpointWait& wait,
                                                  ExitStep& at) {
  at = ExitStep::Encrypt;
  // Only the last instance to exit may touch the files.
  VEK_TRY(const auto exclusive, take_last_instance_lock(handle));
  if (!exclusive) return ExitOutcome::DeferredToOtherProcess;

  if (handle.keep_blob != KeepBlob::No) {
    log::warn(kLogTarget,
              "encrypted copy left untouched at exit: " + std::string(keep_blob_reason(handle.keep_blob)),
              {{"path", held_folder::shown(handle.db_path)}});
    // What this run decrypted is still in the blob; a file this run found is kept.
    if (handle.decrypted_this_run) remove_working_files(handle.db_path);
    return ExitOutcome::BlobKept;
  }

  at = ExitStep::Checkpoint;
  if (path_exists(handle.db_path)) VEK_TRY(checkpoint(handle.db_path, wait));
  at = ExitStep::Encrypt;

  if (on) {
    if (!path_exists(handle.db_path)) return ExitOutcome::NothingToEncrypt;
    VEK_TRY(const AtRestKey* key, handle.obtain_key());
    VEK_TRY(const auto replaces, check_blob_before_replacing(handle, *key));
    VEK_TRY(seal_copy({handle.blob_path, handle.db_path, replaces, Previous::KeepAsBackup,
                       handle.seal_ahead.get(), handle.seal_hook},
                      *key));
    return ExitOutcome::EncryptedAtRest;
  }

  // The copies go only beside the database they would have been made from.
  if (!path_exists(handle.db_path))
    return Err(text_error("vek.db is missing from " + held_folder::shown(handle.db_path.parent_path()) +
                          ", so the encrypted copies were kept"));
  for (const auto& p : {handle.blob_path, backup_path(handle.blob_path)}) {
    if (path_exists(p) && ::unlink(p.c_str()) != 0) return Err(io_error(errno));
  }
  // Part of a copy an earlier exit was stopped writing: it would make every start a leftover.
  ::unlink(blob_temp_path(handle.blob_path).c_str());
  return ExitOutcome::LeftPlaintext;
}

constexpr std::string_view step_word(ExitStep step) {
  switch (step) {
    case ExitStep::CloseDatabase: return "close";
    case ExitStep::Checkpoint: return "checkpoint";
    case ExitStep::Encrypt: return "encrypt";
  }
  return "encrypt";
}

// Leaves the next start a note of what this exit could not do: a first line of the step
// and whether the exit was encrypting, then the failure as it was said.
void note_exit_failure(const std::filesystem::path& data_dir, const ExitFailure& failure) {
  const auto path = exit_failure_path(data_dir);
  // Read by a later start, which knows nothing of this run's descriptors.
  const std::string text = std::string(step_word(failure.step)) + (failure.encrypting ? " on\n" : " off\n") +
                           held_folder::text_as_shown(failure.what);
  auto w = private_file::replace(path, path.string() + ".tmp", text);
  if (!w) log::warn(kLogTarget, "could not note the failed exit for the next start: " + w.error().message);
}

// A note without the first line, from an older version, was about the encryption.
ExitFailure read_exit_failure(std::string text) {
  const size_t eol = text.find('\n');
  const std::string_view head = std::string_view(text).substr(0, eol == std::string::npos ? 0 : eol);
  for (ExitStep step : {ExitStep::CloseDatabase, ExitStep::Checkpoint, ExitStep::Encrypt}) {
    for (bool encrypting : {true, false}) {
      if (head == std::string(step_word(step)) + (encrypting ? " on" : " off"))
        return {step, encrypting, text.substr(eol + 1)};
    }
  }
  return {ExitStep::Encrypt, true, std::move(text)};
}

}  // namespace at_rest_detail
}  // namespace

bool exit_encrypts(const std::filesystem::path& db_path, bool startup_encryption, const Env& env) {
  switch (env_encryption_override(env)) {
    case EncryptionOverride::ForceOn: return true;
    case EncryptionOverride::ForceOff: return false;
    case EncryptionOverride::None: break;
  }
  return startup_encryption && at_rest_detail::setting_says_on(db_path);
}

Result<const AtRestKey*, DataError> AtRestHandle::obtain_key() {
  if (!key) {
    if (!key_source) return Err(DataError::other("no key source"));
    VEK_TRY(key, key_source());
  }
  return &*key;
}

std::string_view keep_blob_reason(KeepBlob why) {
  switch (why) {
    case KeepBlob::No: return "";
    case KeepBlob::RecoveryDeclined: return "recovery was declined";
    case KeepBlob::WorkingDbUnopened:
      return "the working database could not be opened in this run; it is kept as it is";
  }
  return "";
}

std::string_view outcome_name(ExitOutcome outcome) {
  switch (outcome) {
    case ExitOutcome::EncryptedAtRest: return "EncryptedAtRest";
    case ExitOutcome::LeftPlaintext: return "LeftPlaintext";
    case ExitOutcome::DeferredToOtherProcess: return "DeferredToOtherProcess";
    case ExitOutcome::BlobKept: return "BlobKept";
    case ExitOutcome::NothingToEncrypt: return "NothingToEncrypt";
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

std::filesystem::path blob_temp_path(const std::filesystem::path& blob) { return blob.string() + ".tmp"; }

std::filesystem::path restore_temp_path(const std::filesystem::path& db) {
  return db.string() + ".restoring";
}

std::filesystem::path exit_failure_path(const std::filesystem::path& data_dir) {
  return data_dir / "vek.db.exit-failed";
}

bool path_exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<BlobIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return at_rest_detail::identity_from(st);
}

Result<Unit, DataError> create_data_dir(const std::filesystem::path& dir) {
  using namespace at_rest_detail;  // NOLINT: function scope
  auto r = private_file::create_dirs(dir);
  if (!r) return Err(DataError::io(r.error().message));
  // The plain database lives here while Vek runs: nobody else may even list the folder.
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    char was[8];
    std::snprintf(was, sizeof was, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    if (::chmod(dir.c_str(), (st.st_mode & 07000) | 0700) == 0)
      log::warn(kLogTarget, "the data folder was open to other users; it is now private",
                {{"path", dir.string()}, {"was", was}});
    else
      log::warn(kLogTarget,
                "the data folder is open to other users and could not be made private: " +
                    private_file::os_error(errno),
                {{"path", dir.string()}, {"mode", was}});
  }
  return Unit{};
}

Result<AtRestHandle, DataError> hold(const std::filesystem::path& data_dir, KeyResolver key_source) {
  using namespace at_rest_detail;  // NOLINT: function scope
  AtRestHandle h;
  h.key_source = std::move(key_source);

  // One Vek per folder: the lock is taken exclusively in one step, so of two starts at the
  // same moment one wins and the other changes nothing. It is on the folder itself, which
  // nobody deletes or replaces while it holds files, whatever happens to the lock file.
  h.folder_lock.reset(::open(data_dir.empty() ? "." : data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!h.folder_lock.is_open()) return Err(io_error(errno));
  if (flock_retrying(h.folder_lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Err(DataError::in_use(data_dir.string()));
    return Err(io_error(errno));
  }
  // Every later path goes through the folder locked here, wherever it is moved.
  VEK_TRY(h.held, held_folder::HeldFolder::open(h.folder_lock.get(), data_dir));
  const auto& root = h.held->root();
  h.db_path = root / "vek.db";
  h.blob_path = root / "vek.db.age";
  h.lock_path = root / "vek.db.lock";
  // The lock file as well: an older build locks only that, and a refused start touches it to
  // bring the running window forward.
  h.lock.reset(::open(h.lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!h.lock.is_open()) {
    // A lock file made read-only or replaced by a folder: the folder's lock alone keeps other
    // starts out, and a refused start cannot bring this window forward.
    log::warn(kLogTarget, "the lock file cannot be opened; the data folder's own lock keeps other starts out",
              {{"path", held_folder::shown(h.lock_path)}, {"error", private_file::os_error(errno)}});
  } else if (flock_retrying(h.lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Err(DataError::in_use(data_dir.string()));
    return Err(io_error(errno));
  }
  h.lock_exclusive = true;
  return h;
}

Result<Unit, DataError> open_held(AtRestHandle& h, const RestoreHook& hook) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!path_exists(h.db_path) || path_exists(restore_temp_path(h.db_path)))
    VEK_TRY(restore_if_missing(h, hook));
  if (!path_exists(h.db_path) && !path_exists(h.blob_path)) {
    // An empty database made now would be sealed over what is left at the exit.
    h.left_over = traces_of(h);
    if (h.left_over != Leftover::None) return Unit{};
  }
  VEK_TRY(check_leftover_against_blob(h));
  h.left_over = leftover_of(h);
  make_working_db_private(h.db_path);
  return Unit{};
}

Result<AtRestHandle, DataError> prepare(const std::filesystem::path& data_dir, KeyResolver key_source,
                                        const RestoreHook& hook) {
  VEK_TRY(AtRestHandle h, hold(data_dir, std::move(key_source)));
  VEK_TRY(open_held(h, hook));
  return h;
}

Result<OtherCopy, DataError> other_copy(AtRestHandle& h, const DataError& failure) {
  using namespace at_rest_detail;  // NOLINT: function scope
  using Why = DataError::Unopened;
  const auto* why = failure.as<DataError::EncryptedDbUnreadable>();
  if (!why || !path_exists(h.blob_path) || h.decrypted_this_run) return OtherCopy::None;
  if (why->why == Why::KeyUnavailable || why->why == Why::Unknown) return OtherCopy::None;
  const auto bak = backup_path(h.blob_path);
  // The previous copy is checked once, and only where it decides something.
  std::optional<bool> bak_opens;
  const auto key_opens_bak = [&]() -> Result<bool, DataError> {
    if (bak_opens) return *bak_opens;
    if (!path_exists(bak)) return *(bak_opens = false);
    VEK_TRY(const AtRestKey* key, key_for_blob(h));
    auto opens = check_key_opens(bak, *key);
    if (!opens && opens.error().is<DataError::Io>()) return Err(std::move(opens).error());
    return *(bak_opens = opens.ok());
  };
  if (path_exists(h.db_path)) {
    // The plain database is sealed under this key at the exit: only a key shown to be the
    // user's may do that, never a mistyped passphrase.
    if (why->why == Why::Damaged) return OtherCopy::Plain;
    VEK_TRY(const bool proven, key_opens_bak());
    return proven ? OtherCopy::Plain : OtherCopy::None;
  }
  VEK_TRY(const bool opens, key_opens_bak());
  return opens ? OtherCopy::Backup : OtherCopy::None;
}

std::filesystem::path unopened_blob_path(const std::filesystem::path& blob,
                                         std::chrono::system_clock::time_point now) {
  return blob.string() + ".unopened-" + std::to_string(at_rest_detail::unix_seconds(now));
}

Result<std::filesystem::path, DataError> use_other_copy(AtRestHandle& h, OtherCopy copy,
                                                        const std::filesystem::path& target,
                                                        const RestoreHook& hook) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (copy == OtherCopy::None) return Err(text_error("no other copy was chosen"));
  if (copy == OtherCopy::Backup) {
    if (path_exists(h.db_path))
      return Err(text_error("the previous copy is restored only where no vek.db is"));
    VEK_TRY(const AtRestKey* key, key_for_blob(h));
    auto opened = open_decrypted(backup_path(h.blob_path), h.db_path, *key, hook);
    if (!opened) {
      if (opened.error().is<DataError::Io>()) return Err(std::move(opened).error());
      return Err(unreadable(opened.error(), "the previous copy vek.db.age.bak does not open: "));
    }
    h.decrypted_this_run = true;
  }
  auto moved = move_without_overwriting(h.blob_path, target);
  if (!moved) {
    // Nothing of the choice is left: the copy that does not open stays where it was.
    if (copy == OtherCopy::Backup) {
      remove_working_files(h.db_path);
      h.decrypted_this_run = false;
    }
    return Err(io_error(moved.error()));
  }
  private_file::sync_dir(h.blob_path.parent_path());
  h.key_opens.reset();
  h.left_over = Leftover::None;
  make_working_db_private(h.db_path);
  log::info(kLogTarget, "the encrypted copy that does not open was kept aside",
            {{"path", held_folder::shown(*moved)}});
  return std::filesystem::path(held_folder::shown(*moved));
}

Result<Unit, DataError> restore_from_backup(AtRestHandle& handle) {
  using namespace at_rest_detail;  // NOLINT: function scope
  const auto bak = backup_path(handle.blob_path);
  if (path_exists(handle.db_path) || path_exists(handle.blob_path))
    return Err(text_error("the previous copy is restored only where neither vek.db nor vek.db.age is"));
  VEK_TRY(const AtRestKey* key, key_for_blob(handle));
  auto opened = open_decrypted(bak, handle.db_path, *key);
  if (!opened) {
    if (opened.error().is<DataError::Io>()) return Err(std::move(opened).error());
    return Err(
        unreadable(opened.error(), "the previous copy " + bak.filename().string() + " does not open: "));
  }
  handle.decrypted_this_run = true;
  handle.left_over = Leftover::None;
  make_working_db_private(handle.db_path);
  return Unit{};
}

Result<std::optional<std::filesystem::path>, DataError> start_empty(AtRestHandle& handle) {
  using namespace at_rest_detail;  // NOLINT: function scope
  std::optional<std::filesystem::path> kept;
  const auto part = blob_temp_path(handle.blob_path);
  if (path_exists(part)) {
    const std::string base =
        part.string() + ".kept-" + std::to_string(unix_seconds(std::chrono::system_clock::now()));
    auto moved = move_without_overwriting(part, base);
    if (!moved) return Err(io_error(moved.error()));
    private_file::sync_dir(part.parent_path());
    kept = std::filesystem::path(held_folder::shown(*moved));
  }
  handle.left_over = Leftover::None;
  make_working_db_private(handle.db_path);
  return kept;
}

void ask_holder_to_show(const std::filesystem::path& data_dir) {
  const std::filesystem::path lock = data_dir / "vek.db.lock";
  if (::utimensat(AT_FDCWD, lock.c_str(), nullptr, 0) != 0)
    log::warn(at_rest_detail::kLogTarget, "could not ask the running instance to show its window",
              {{"path", held_folder::shown(lock)}, {"error", private_file::os_error(errno)}});
}

bool put_back_lock_file(const std::filesystem::path& lock_file) {
  // Gone with the database, it went with a removal of the folder's files, which a file put
  // back would keep from removing the folder.
  if (!path_exists(lock_file.parent_path() / "vek.db")) {
    log::info(at_rest_detail::kLogTarget, "the lock file went with the database; it is not put back",
              {{"path", held_folder::shown(lock_file)}});
    return false;
  }
  const UniqueFd fd(::open(lock_file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.is_open()) {
    log::warn(at_rest_detail::kLogTarget, "could not put back the removed lock file",
              {{"path", held_folder::shown(lock_file)}, {"error", private_file::os_error(errno)}});
    return false;
  }
  log::info(at_rest_detail::kLogTarget, "put back the lock file something removed",
            {{"path", held_folder::shown(lock_file)}});
  return true;
}

Result<std::string, DataError> open_decrypted(const std::filesystem::path& blob,
                                              const std::filesystem::path& db, const AtRestKey& key,
                                              const RestoreHook& hook) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!path_exists(blob)) {
    log::info(kLogTarget, "no encrypted database found, starting fresh");
    return url_for(db, "rwc");
  }
  const auto tmp = restore_temp_path(db);
  const auto read_failed = [&](int err) {
    return DataError::io("failed to read encrypted file " + held_folder::shown(blob) + ": " +
                         private_file::os_error(err));
  };
  const auto write_failed = [&](int err) {
    return DataError::io("failed to write decrypted file " + held_folder::shown(db) + ": " +
                         private_file::os_error(err));
  };
  const UniqueFd in(::open(blob.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.is_open()) return Err(read_failed(errno));
  // Written beside the target piece by piece as each chunk authenticates, and renamed over
  // it once whole and flushed: a kill, a full disk or a damaged blob leaves either no
  // working database or the whole one, never a part that the next start would take for
  // the user's data.
  UniqueFd out = private_file::create_private(tmp);
  if (!out.is_open()) return Err(write_failed(errno));
  std::optional<DataError> io;
  auto source = [&](std::span<uint8_t> into) -> age::AgeResult<size_t> {
    const ssize_t n = private_file::read_up_to(in.get(), into);
    if (n >= 0) return static_cast<size_t>(n);
    io = read_failed(errno);
    return Err(age::Error{age::Error::Kind::Payload, io->fmt()});
  };
  bool opened = false;
  auto sink = [&](std::span<const uint8_t> piece) -> age::AgeResult<Unit> {
    if (!std::exchange(opened, true) && hook) hook(RestorePoint::Opened);
    if (private_file::write_all(out.get(), piece)) return Unit{};
    io = write_failed(errno);
    return Err(age::Error{age::Error::Kind::Payload, io->fmt()});
  };
  auto written = decrypt(source, key, sink);
  if (written && !io && ::fsync(out.get()) != 0) io = write_failed(errno);
  out.reset();
  if (written && !io && hook) hook(RestorePoint::Written);
  if (written && !io && ::rename(tmp.c_str(), db.c_str()) != 0) io = write_failed(errno);
  if (!written || io) {
    ::unlink(tmp.c_str());
    return Err(io ? *io : written.error());
  }
  private_file::sync_dir(db.parent_path());
  log::info(kLogTarget, "decrypted the encrypted copy", {{"path", held_folder::shown(db)}});
  return url_for(db, "rwc");
}

Result<Unit, DataError> check_key_opens(const std::filesystem::path& blob, const AtRestKey& key) {
  using namespace at_rest_detail;  // NOLINT: function scope
  auto start = private_file::read_prefix(blob, kHeaderReadLimit);
  if (!start)
    return Err(DataError::io("failed to read encrypted file " + held_folder::shown(blob) + ": " +
                             start.error().message));
  return check_key(bytes_of(*start), key);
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
  const std::filesystem::path wanted =
      handle.db_path.string() + ".damaged-" + std::to_string(unix_seconds(std::chrono::system_clock::now()));
  std::filesystem::path damaged = wanted;
  if (path_exists(handle.db_path)) {
    auto moved = move_without_overwriting(handle.db_path, wanted);
    if (!moved) return Err(io_error(moved.error()));
    damaged = *moved;
  }
  // The log and shared-memory files belong to the damaged copy: keep them beside it
  // under the names SQLite looks for, so nothing in them is lost.
  for (std::string_view suffix : {"-wal", "-shm"}) {
    const std::string from = handle.db_path.string() + std::string(suffix);
    const std::string to = damaged.string() + std::string(suffix);
    if (path_exists(from) && ::rename(from.c_str(), to.c_str()) != 0) ::unlink(from.c_str());
  }
  VEK_TRY(const AtRestKey* key, key_for_blob(handle));
  const auto restored_from = identity_of(handle.blob_path);
  auto opened = open_decrypted(handle.blob_path, handle.db_path, *key);
  if (!opened) return Err(unreadable(opened.error()));
  handle.decrypted_this_run = true;
  handle.key_opens = restored_from;
  return std::filesystem::path(held_folder::shown(damaged));
}

std::filesystem::path declined_blob_path(const std::filesystem::path& blob,
                                         std::chrono::system_clock::time_point now) {
  const std::string base = blob.string() + ".declined-" + std::to_string(at_rest_detail::unix_seconds(now));
  std::filesystem::path candidate = base;
  for (int n = 2; path_exists(candidate) && n < 1000; ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

Result<std::filesystem::path, DataError> set_aside_blob(AtRestHandle& handle,
                                                        const std::filesystem::path& target) {
  using namespace at_rest_detail;  // NOLINT: function scope
  auto moved = move_without_overwriting(handle.blob_path, target);
  if (!moved) return Err(io_error(moved.error()));
  private_file::sync_dir(handle.blob_path.parent_path());
  handle.key_opens.reset();
  return std::filesystem::path(held_folder::shown(*moved));
}

void discard_restored(AtRestHandle& handle) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!handle.decrypted_this_run || !handle.lock.is_open()) return;
  auto exclusive = take_last_instance_lock(handle);
  if (!exclusive || !*exclusive) {
    log::info(kLogTarget, "decrypted database left for the instance still running",
              {{"path", held_folder::shown(handle.db_path)}});
  } else {
    remove_working_files(handle.db_path);
    log::info(kLogTarget, "removed the database decrypted for this start; the encrypted copy is unchanged",
              {{"path", held_folder::shown(handle.db_path)}});
  }
  // The start is over: the folder is free for the next one.
  handle.folder_lock.reset();
}

Result<Unit, DataError> seal_copy(const SealPlan& plan, const AtRestKey& key) {
  using namespace at_rest_detail;  // NOLINT: function scope
  const auto& blob = plan.blob;
  const auto& source = plan.source;
  if (!path_exists(source)) return Unit{};
  const std::filesystem::path tmp = blob_temp_path(blob);
  const auto read_failed = [&](int err) {
    return text_error("failed to read temp file " + held_folder::shown(source) + ": " +
                      private_file::os_error(err));
  };
  const auto write_failed = [&](int err) {
    return text_error("failed to write tmp blob " + held_folder::shown(tmp) + ": " +
                      private_file::os_error(err));
  };
  // The plaintext is read and sealed a chunk at a time, so the database is never whole in
  // memory.
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.is_open()) return Err(read_failed(errno));
  const auto sealed_from = identity_of(in.get());
  VEK_TRY(UniqueFd out, claim_temp(tmp));
  if (plan.hook) plan.hook(SealPoint::Claimed);
  std::optional<DataError> io;
  auto plaintext = [&](std::span<uint8_t> into) -> age::AgeResult<size_t> {
    const ssize_t n = private_file::read_up_to(in.get(), into);
    if (n >= 0) return static_cast<size_t>(n);
    io = read_failed(errno);
    return Err(age::Error{age::Error::Kind::Encrypt, io->fmt()});
  };
  Result<Unit, DataError> sealed = Unit{};
  {
    WriterBehind writer(out.get());
    auto sink = [&](std::span<const uint8_t> piece) -> age::AgeResult<Unit> {
      if (writer.push(piece)) return Unit{};
      return Err(age::Error{age::Error::Kind::Encrypt, "a write of the copy failed"});
    };
    sealed = encrypt(plaintext, key, sink, plan.ahead);
    if (const int err = writer.finish(); err != 0) io = write_failed(err);
  }
  if (sealed && !io && ::fsync(out.get()) != 0) io = write_failed(errno);
  if (!sealed || io) {
    if (names_file(tmp, out.get())) ::unlink(tmp.c_str());
    return Err(io ? *io : sealed.error());
  }
  if (plan.hook) plan.hook(SealPoint::Written);
  if (auto placed = place_copy(plan, tmp, out.get()); !placed) {
    // What stands under the blob's name was left as it was; this copy goes, the source stays.
    if (names_file(tmp, out.get())) ::unlink(tmp.c_str());
    return placed;
  }
  private_file::sync_dir(blob.parent_path());
  remove_source_if_sealed(source, sealed_from);
  return Unit{};
}

Result<Unit, DataError> write_blob(const std::filesystem::path& blob, const std::filesystem::path& source,
                                   const AtRestKey& key, SealAhead* ahead, Previous previous) {
  return seal_copy({blob, source, file_identity(blob), previous, ahead, {}}, key);
}

void remove_sidecars(const std::filesystem::path& db) {
  for (std::string_view suffix : {"-wal", "-shm"}) ::unlink((db.string() + std::string(suffix)).c_str());
}

std::filesystem::path rescue_dir(const std::filesystem::path& named, int64_t unix_seconds) {
  const auto path = held_folder::normal_path(named);
  return path.parent_path() / (path.filename().string() + ".rescued-" + std::to_string(unix_seconds));
}

Result<Rescued, DataError> rescue_removed(AtRestHandle& handle, sql::Connection& conn,
                                          bool startup_encryption, const std::filesystem::path& dir,
                                          RescueInto into, const Env& env) {
  using namespace at_rest_detail;  // NOLINT: function scope
  if (!handle.held) return Err(text_error("no data folder is held"));
  Rescued out;
  out.dir = dir;
  if (into == RescueInto::NewFolder && path_exists(out.dir))
    return Err(text_error(out.dir.string() + " is there already"));
  VEK_TRY(create_data_dir(out.dir));
  const auto db = out.dir / "vek.db";
  const auto blob = out.dir / "vek.db.age";
  // Made under a name of its own, so the copy an earlier rescue left stays whole until the
  // new one takes its place.
  const auto copy = out.dir / "vek.db.rescuing";
  ::unlink(copy.c_str());
  // The copy reads what this connection sees, the log's pages included, though no name
  // reaches the files any more.
  if (auto copied = conn.execute("VACUUM INTO ?", {copy.string()}); !copied)
    return Err(DataError::db(copied.error().message));
  make_owner_only(copy);
  if (exit_encrypts(copy, startup_encryption, env)) {
    auto key = handle.obtain_key();
    auto sealed = !key ? Result<Unit, DataError>(Err(key.error()))
                  : handle.key_found_later && !handle.key_found_later(**key)
                      ? Result<Unit, DataError>(Err(text_error(
                            "its key file was removed too, and a copy encrypted under that key could not be "
                            "opened again")))
                      : write_blob(blob, copy, **key);
    if (sealed) {
      ::unlink(copy.c_str());
      ::unlink(db.c_str());
      out.sealed = true;
      return out;
    }
    out.why_plain = sealed.error().fmt();
  }
  if (::rename(copy.c_str(), db.c_str()) != 0)
    return Err(DataError::io("cannot move the copy into place at " + db.string() + ": " +
                             private_file::os_error(errno)));
  // An older sealed copy beside the newer plain one would be taken for the data.
  ::unlink(blob.c_str());
  return out;
}

Result<std::optional<ExitOutcome>, DataError> finish_on_exit(AtRestHandle handle,
                                                             const PoolCloser& close_pool,
                                                             bool startup_encryption, const Env& env,
                                                             const CheckpointWait& wait) {
  using namespace at_rest_detail;  // NOLINT: function scope
  const auto data_dir = handle.db_path.parent_path();
  const bool closed = !close_pool || close_pool(std::chrono::seconds(5));
  const bool on = exit_encrypts(handle.db_path, startup_encryption, env);
  if (!closed) {
    log::warn(kLogTarget, on ? "pool close timed out; skipping re-encrypt this exit"
                             : "pool close timed out; skipping the exit step");
    note_exit_failure(data_dir, {ExitStep::CloseDatabase, on,
                                 on ? "the database was still in use when Vek quit, so it was not encrypted"
                                    : "the database was still in use when Vek quit"});
    return std::optional<ExitOutcome>{};
  }
  if (handle.held && !handle.held->at_its_path()) {
    // The folder this run holds is sealed where it is now; the one at its path is not this
    // run's and gets nothing.
    const auto now = handle.held->where_now();
    log::warn(
        kLogTarget, "the data folder was moved while Vek ran; the exit step runs where it is now",
        {{"path", handle.held->named().string()}, {"now", now ? now->string() : std::string("(removed)")}});
  }
  ExitStep at = ExitStep::Encrypt;
  auto outcome = finish_locked_part(handle, on, wait, at);
  if (!outcome) {
    log::warn(kLogTarget,
              std::string(at == ExitStep::Checkpoint ? "failed to checkpoint the database on exit: "
                                                     : "failed to apply encryption at rest on exit: ") +
                  outcome.error().fmt());
    note_exit_failure(data_dir, {at, on, outcome.error().fmt()});
    return Err(std::move(outcome).error());
  }
  log::info(kLogTarget, "encryption at rest on exit: " + std::string(outcome_name(*outcome)) +
                            (*outcome == ExitOutcome::NothingToEncrypt
                                 ? " (vek.db is not in the data folder, so nothing was sealed)"
                                 : ""));
  return std::optional<ExitOutcome>(*outcome);
}

std::optional<ExitFailure> peek_exit_failure(const std::filesystem::path& data_dir) {
  auto text = private_file::read_all(exit_failure_path(data_dir));
  if (!text) return std::nullopt;
  return at_rest_detail::read_exit_failure(std::move(text).value());
}

std::optional<ExitFailure> take_exit_failure(const std::filesystem::path& data_dir) {
  const auto path = exit_failure_path(data_dir);
  auto text = private_file::read_all(path);
  if (!text) return std::nullopt;
  ::unlink(path.c_str());
  return at_rest_detail::read_exit_failure(std::move(text).value());
}

}  // namespace vek::data::at_rest
