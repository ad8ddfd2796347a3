#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "data/age/age.h"
#include "data/at_rest.h"
#include "data/busy_wait.h"
#include "data/tests/fake_env.h"
#include "data/tests/file_size_limit.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"

namespace vek::data::at_rest {
namespace {

using testing::fake_env;
using testing::TempDir;

// ---- a small database with the tables the at-rest cycle looks at ----

struct Sqlite {
  sqlite3* db = nullptr;
  explicit Sqlite(const std::filesystem::path& p) { EXPECT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK); }
  ~Sqlite() { sqlite3_close(db); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "") << " in " << sql;
    sqlite3_free(err);
  }
  std::string one(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
};

void make_db(const std::filesystem::path& p, const std::string& marker,
             std::optional<std::string> encryption_enabled = std::nullopt) {
  Sqlite s(p);
  s.exec("PRAGMA journal_mode=WAL");
  s.exec(
      "CREATE TABLE accounts(id TEXT); CREATE TABLE securities(id TEXT); CREATE TABLE transactions(id TEXT);"
      "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT)");
  s.exec("INSERT INTO settings VALUES ('marker', '" + marker + "')");
  if (encryption_enabled)
    s.exec("INSERT INTO settings VALUES ('encryption_enabled', '" + *encryption_enabled + "')");
}

std::string marker_of(const std::filesystem::path& p) {
  Sqlite s(p);
  return s.one("SELECT value FROM settings WHERE key = 'marker'");
}

mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

// What the blob holds, opened as a database.
std::string blob_marker(const std::filesystem::path& blob, const AtRestKey& key, const TempDir& scratch) {
  auto plain = decrypt(testing::read_bytes(blob), key);
  if (!plain) return "<" + plain.error().fmt() + ">";
  const auto copy = scratch / "opened.db";
  std::filesystem::remove(copy);
  testing::write_bytes(copy, plain->view());
  return marker_of(copy);
}

struct AtRestFixture : ::testing::Test {
  AtRestFixture() { pin_scrypt_work_factor(10); }  // passphrase files stay cheap

  TempDir dir;
  TempDir scratch;
  AtRestKey key{IdentityKey{age::generate_identity().value()}};
  int key_reads = 0;

  KeyResolver resolver() {
    return [this]() -> Result<AtRestKey, DataError> {
      ++key_reads;
      return key.clone();
    };
  }
  std::filesystem::path db() const { return dir / "vek.db"; }
  std::filesystem::path blob() const { return dir / "vek.db.age"; }
  std::filesystem::path bak() const { return dir / "vek.db.age.bak"; }

  // A blob whose database carries the marker.
  void seed_blob(const std::string& marker) { seed_blob_under(marker, key); }
  void seed_blob_under(const std::string& marker, const AtRestKey& sealing) {
    const auto src = scratch / "seed.db";
    std::filesystem::remove(src);
    make_db(src, marker);
    ASSERT_TRUE(write_blob(blob(), src, sealing).ok());
  }
  // A newer blob, the one before becoming the .bak.
  void seed_next_blob(const std::string& marker) {
    const auto src = scratch / "seed.db";
    std::filesystem::remove(src);
    make_db(src, marker);
    ASSERT_TRUE(write_blob(blob(), src, key, nullptr, Previous::KeepAsBackup).ok());
  }
};

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

Env encryption_env(std::string_view value) { return fake_env({{"VEK_ENCRYPTION", std::string(value)}}); }

TEST_F(AtRestFixture, LifecycleAcrossStartStates) {
  enum class Start { BlobOnly, Both, WorkingOnly, Neither };
  struct Case {
    const char* name;
    Start start;
    bool encryption;
    std::string expected_marker;  // what the run sees and what survives the exit
    bool restored;
  };
  const Case cases[] = {
      {"blob only, on", Start::BlobOnly, true, "from-blob", true},
      {"blob only, off", Start::BlobOnly, false, "from-blob", true},
      {"both, on", Start::Both, true, "working", false},
      {"both, off", Start::Both, false, "working", false},
      {"working only, on", Start::WorkingOnly, true, "working", false},
      {"working only, off", Start::WorkingOnly, false, "working", false},
      {"neither, on", Start::Neither, true, "created", false},
      {"neither, off", Start::Neither, false, "created", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    key_reads = 0;
    if (c.start == Start::BlobOnly || c.start == Start::Both) seed_blob("from-blob");
    if (c.start == Start::Both || c.start == Start::WorkingOnly) make_db(db(), "working");
    const bool had_blob = path_exists(blob());

    auto handle = prepare(dir.path(), resolver());
    ASSERT_TRUE(handle.ok()) << handle.error().fmt();
    EXPECT_EQ(handle->decrypted_this_run, c.restored);
    // The key is resolved only when there is a blob to open or to check against.
    EXPECT_EQ(key_reads, had_blob ? 1 : 0);
    if (c.start == Start::Neither) {
      // An empty database of the user's alone, for the database layer to fill.
      EXPECT_EQ(std::filesystem::file_size(db()), 0u);
      EXPECT_EQ(mode_of(db()), 0600u);
      make_db(db(), "created");
    }
    EXPECT_EQ(marker_of(db()), c.expected_marker);
    if (c.restored) {
      EXPECT_EQ(mode_of(db()), 0600u);
    }

    auto out =
        finish_on_exit(std::move(handle).value(), nullptr, true, encryption_env(c.encryption ? "on" : "off"));
    ASSERT_TRUE(out.ok()) << out.error().fmt();
    ASSERT_TRUE(out->has_value());
    if (c.encryption) {
      EXPECT_EQ(**out, ExitOutcome::EncryptedAtRest);
      for (const char* gone : {"vek.db", "vek.db-wal", "vek.db-shm", "vek.db.age.tmp"})
        EXPECT_FALSE(path_exists(dir / gone)) << gone;
      EXPECT_EQ(blob_marker(blob(), key, scratch), c.expected_marker);
      EXPECT_EQ(mode_of(blob()), 0600u);
      EXPECT_EQ(path_exists(bak()), had_blob);
      if (had_blob) {
        EXPECT_EQ(blob_marker(bak(), key, scratch), "from-blob");
      }
    } else {
      EXPECT_EQ(**out, ExitOutcome::LeftPlaintext);
      EXPECT_FALSE(path_exists(blob()));
      EXPECT_FALSE(path_exists(bak()));
      EXPECT_EQ(marker_of(db()), c.expected_marker);
    }
  }
}

TEST_F(AtRestFixture, EncryptionDecisionAtExit) {
  struct Case {
    const char* name;
    std::optional<std::string> env;
    bool startup_flag;
    std::optional<std::string> setting;
    bool encrypted;
  };
  const Case cases[] = {
      {"VEK_ENCRYPTION=off wins over the setting", "off", true, "true", false},
      {"upper-case ON wins over a false setting", "ON", true, "false", true},
      {"FALSE", "FALSE", true, std::nullopt, false},
      {"1", "1", false, "false", true},
      {"unknown value: no override", "yes", true, "false", false},
      {"start-up switch off", std::nullopt, false, "true", false},
      {"setting false", std::nullopt, true, "false", false},
      {"setting true", std::nullopt, true, "true", true},
      {"any other setting text counts as on", std::nullopt, true, "False ", true},
      {"no setting row", std::nullopt, true, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    make_db(db(), "m", c.setting);
    auto handle = prepare(dir.path(), resolver());
    ASSERT_TRUE(handle.ok());
    const Env env = c.env ? encryption_env(*c.env) : fake_env({});
    auto out = finish_on_exit(std::move(handle).value(), nullptr, c.startup_flag, env);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(**out, c.encrypted ? ExitOutcome::EncryptedAtRest : ExitOutcome::LeftPlaintext);
  }
  EXPECT_EQ(env_encryption_override(fake_env({{"VEK_ENCRYPTION", "\xff"}})), EncryptionOverride::None);
  EXPECT_EQ(env_encryption_override(fake_env({})), EncryptionOverride::None);
}

TEST_F(AtRestFixture, TheExitUnderAPassphraseSealsWithTheWrapPreparedAhead) {
  key = AtRestKey{PassphraseKey{Secret("at rest pass")}};
  for (bool started : {true, false}) {
    SCOPED_TRACE(started ? "prepared while the run went on" : "a quick quit: nothing prepared");
    seed_blob("from-blob");
    auto handle = prepare(dir.path(), resolver());
    ASSERT_TRUE(handle.ok()) << handle.error().fmt();
    Sqlite(db()).exec(std::string("UPDATE settings SET value = '") + (started ? "one" : "two") +
                      "' WHERE key = 'marker'");
    const auto ahead = handle->seal_ahead;
    if (started) ahead->start(*handle->key);
    auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
    ASSERT_TRUE(out.ok()) << out.error().fmt();
    EXPECT_EQ(**out, ExitOutcome::EncryptedAtRest);
    EXPECT_EQ(ahead->used(), started ? 1 : 0);
    EXPECT_EQ(blob_marker(blob(), key, scratch), started ? "one" : "two");
  }
}

// One Vek per folder: a second start while the first holds it is refused before it touches
// a file, and the first still seals at its exit.
TEST_F(AtRestFixture, ASecondStartOnAFolderInUseIsRefusedAndChangesNothing) {
  seed_blob("old");
  make_db(db(), "new");
  const auto blob_before = testing::read_bytes(blob());
  const auto db_before = testing::read_bytes(db());
  auto first = prepare(dir.path(), resolver());
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  auto second = prepare(dir.path(), resolver());
  ASSERT_FALSE(second.ok());
  EXPECT_TRUE(second.error().is<DataError::InUse>()) << second.error().fmt();
  EXPECT_EQ(second.error().fmt(), "data folder in use: " + dir.path().string());
  EXPECT_EQ(testing::read_bytes(blob()), blob_before);
  EXPECT_EQ(testing::read_bytes(db()), db_before);
  EXPECT_FALSE(path_exists(bak()));

  // A build that shared folders held a shared lock: it still keeps this one out.
  {
    auto out = finish_on_exit(std::move(first).value(), nullptr, true, fake_env({}));
    ASSERT_TRUE(out.ok()) << out.error().fmt();
    EXPECT_EQ(**out, ExitOutcome::EncryptedAtRest);
    EXPECT_EQ(blob_marker(blob(), key, scratch), "new");
  }
  const UniqueFd older(::open((dir.path() / "vek.db.lock").c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(older.is_open());
  ASSERT_EQ(::flock(older.get(), LOCK_SH), 0);
  auto beside = prepare(dir.path(), resolver());
  ASSERT_FALSE(beside.ok());
  EXPECT_TRUE(beside.error().is<DataError::InUse>());
  ::flock(older.get(), LOCK_UN);
  auto alone = prepare(dir.path(), resolver());
  EXPECT_TRUE(alone.ok()) << "a folder given up is free again";
}

// A working database beside the blob is a session's leftover only when no running
// instance holds the folder; one this start restored is not.
TEST_F(AtRestFixture, APlainDatabaseNoInstanceHoldsIsTheLastSessionsLeftover) {
  seed_blob("old");
  make_db(db(), "edits of the killed run");
  auto first = prepare(dir.path(), resolver());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->left_over, Leftover::Session);
  auto second = prepare(dir.path(), resolver());
  ASSERT_FALSE(second.ok()) << "the first instance is using it";
  EXPECT_TRUE(second.error().is<DataError::InUse>());
  ASSERT_TRUE(finish_on_exit(std::move(first).value(), nullptr, true, fake_env({})).ok());
  ASSERT_FALSE(path_exists(db()));

  auto restored = prepare(dir.path(), resolver());
  ASSERT_TRUE(restored.ok());
  EXPECT_TRUE(restored->decrypted_this_run);
  EXPECT_EQ(restored->left_over, Leftover::None);
}

TEST_F(AtRestFixture, BusyCheckpointLeavesThePreviousBlob) {
  const std::string busy = "wal checkpoint stayed busy; a database connection is still open";
  for (bool encrypting : {true, false}) {
    SCOPED_TRACE(encrypting ? "encryption on" : "encryption off");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    seed_blob("old");
    make_db(db(), "new");
    const auto blob_before = testing::read_bytes(blob());
    auto handle = prepare(dir.path(), resolver());
    ASSERT_TRUE(handle.ok());
    // A reader that stays in its transaction while the log grows keeps the checkpoint busy.
    Sqlite writer(db());
    Sqlite reader(db());
    reader.exec("BEGIN");
    EXPECT_EQ(reader.one("SELECT value FROM settings WHERE key = 'marker'"), "new");
    writer.exec("INSERT INTO accounts VALUES ('a1')");

    // The wait runs on a manual clock: each pause moves it instead of sleeping.
    auto clock = std::make_shared<ManualClock>();
    std::vector<std::chrono::milliseconds> pauses;
    CheckpointWait wait{clock, [&](std::chrono::milliseconds d) {
                          pauses.push_back(d);
                          clock->advance(d);
                        }};
    vek::log::Capture logs;
    auto out = finish_on_exit(std::move(handle).value(), nullptr, true,
                              encrypting ? fake_env({}) : encryption_env("off"), wait);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().fmt(), busy);
    EXPECT_EQ(pauses.size(), 40u);  // every 50 ms for 2 s
    for (auto d : pauses) EXPECT_EQ(d, std::chrono::milliseconds(50));
    EXPECT_EQ(logs.count("failed to checkpoint the database on exit: wal checkpoint stayed busy"), 1u);
    EXPECT_EQ(testing::read_bytes(blob()), blob_before);
    EXPECT_FALSE(path_exists(bak()));
    EXPECT_TRUE(path_exists(db()));
    reader.exec("COMMIT");

    // The next start learns what this exit could not do, once, and that it was the checkpoint.
    EXPECT_EQ(take_exit_failure(dir.path()), (ExitFailure{ExitStep::Checkpoint, encrypting, busy}));
    EXPECT_EQ(take_exit_failure(dir.path()), std::nullopt);
  }
  // A note an older version left has no step line: it was about the encryption.
  testing::write_bytes(exit_failure_path(dir.path()), std::string_view("failed to create tmp blob x"));
  EXPECT_EQ(take_exit_failure(dir.path()),
            (ExitFailure{ExitStep::Encrypt, true, "failed to create tmp blob x"}));
}

TEST_F(AtRestFixture, AFileStillHeldAtTheFirstCheckpointIsWaitedFor) {
  seed_blob("old");
  make_db(db(), "new");
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  // A connection that holds the file to itself, as one closing holds it for its own last
  // checkpoint: the checkpoint is refused as locked until it lets go. The reads before the
  // checkpoint wait out the lock too, a fifth of a second here instead of five.
  sql::pin_busy_timeout_ms(200);
  struct Unpin {
    ~Unpin() { sql::pin_busy_timeout_ms(0); }
  } unpin;
  auto holder = std::make_unique<Sqlite>(db());
  holder->exec("PRAGMA locking_mode=EXCLUSIVE");
  holder->exec("BEGIN EXCLUSIVE");
  holder->exec("COMMIT");
  auto clock = std::make_shared<ManualClock>();
  size_t pauses = 0;
  CheckpointWait wait{clock, [&](std::chrono::milliseconds d) {
                        ++pauses;
                        holder.reset();
                        clock->advance(d);
                      }};
  auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}), wait);
  ASSERT_TRUE(out.ok()) << out.error().fmt();
  EXPECT_EQ(**out, ExitOutcome::EncryptedAtRest);
  EXPECT_EQ(pauses, 1u);
  EXPECT_EQ(blob_marker(blob(), key, scratch), "new");
}

// The copies rotate only once the new one is whole: a seal that fails leaves the copy it
// was to replace where it was.
TEST_F(AtRestFixture, FailedBlobWriteKeepsTheDatabaseAndTheCopyInPlace) {
  seed_blob("old");
  make_db(db(), "new");
  std::filesystem::create_directory(dir / "vek.db.age.tmp");  // the temporary file cannot be created
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
  ASSERT_FALSE(out.ok());
  EXPECT_TRUE(
      out.error().fmt().starts_with("failed to create tmp blob " + (dir / "vek.db.age.tmp").string() + ": "))
      << out.error().fmt();
  EXPECT_EQ(marker_of(db()), "new");
  EXPECT_EQ(blob_marker(blob(), key, scratch), "old");
  EXPECT_FALSE(path_exists(bak()));

  // The next start uses the plain database; its exit writes the blob again.
  std::filesystem::remove(dir / "vek.db.age.tmp");
  auto again = prepare(dir.path(), resolver());
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again->decrypted_this_run);
  auto out2 = finish_on_exit(std::move(again).value(), nullptr, true, fake_env({}));
  ASSERT_TRUE(out2.ok());
  EXPECT_EQ(blob_marker(blob(), key, scratch), "new");
  EXPECT_EQ(blob_marker(bak(), key, scratch), "old");
}

TEST_F(AtRestFixture, PoolThatDoesNotCloseSkipsTheExitStep) {
  make_db(db(), "m");
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  std::chrono::milliseconds asked{};
  auto out = finish_on_exit(
      std::move(handle).value(),
      [&](std::chrono::milliseconds t) {
        asked = t;
        return false;
      },
      true, fake_env({}));
  ASSERT_TRUE(out.ok());
  EXPECT_FALSE(out->has_value());
  EXPECT_EQ(asked, std::chrono::seconds(5));
  EXPECT_TRUE(path_exists(db()));
  EXPECT_FALSE(path_exists(blob()));
  EXPECT_EQ(take_exit_failure(dir.path()),
            (ExitFailure{ExitStep::CloseDatabase, true,
                         "the database was still in use when Vek quit, so it was not encrypted"}));
}

TEST_F(AtRestFixture, PrepareFailuresLeaveNoPlaintext) {
  seed_blob("old");
  auto no_key = prepare(dir.path(), [] {
    return Result<AtRestKey, DataError>(Err(DataError::other("keyring get error: denied")));
  });
  ASSERT_FALSE(no_key.ok());
  EXPECT_EQ(no_key.error().fmt(),
            "encrypted database unreadable: encryption key unavailable: keyring get error: denied");
  EXPECT_FALSE(path_exists(db()));

  auto bytes = testing::read_bytes(blob());
  bytes.resize(bytes.size() - 3);
  testing::write_bytes(blob(), bytes);
  auto damaged = prepare(dir.path(), resolver());
  ASSERT_FALSE(damaged.ok());
  EXPECT_TRUE(damaged.error().fmt().starts_with("encrypted database unreadable: decryption read error: "))
      << damaged.error().fmt();
  EXPECT_FALSE(path_exists(db()));
  // Nor the temporary copy the restore writes chunk by chunk.
  EXPECT_FALSE(path_exists(restore_temp_path(db())));
}

TEST_F(AtRestFixture, RestoreThatCannotFinishLeavesNoWorkingDatabase) {
  // A blob bigger than the file-size limit set below, so the restore fails part-way.
  const auto src = scratch / "big.db";
  make_db(src, "big");
  Sqlite(src).exec("CREATE TABLE filler(x BLOB); INSERT INTO filler VALUES (zeroblob(200000))");
  Sqlite(src).exec("PRAGMA wal_checkpoint(TRUNCATE)");
  ASSERT_TRUE(write_blob(blob(), src, key).ok());

  {
    // Writes past 64 KiB fail with EFBIG while this scope lasts.
    const testing::FileSizeLimit limit(64 * 1024);
    auto r = prepare(dir.path(), resolver());
    ASSERT_FALSE(r.ok());
    // A full disk is said as what it is, not as a key that did not fit.
    EXPECT_TRUE(r.error().is<DataError::Io>()) << r.error().fmt();
    EXPECT_TRUE(r.error().fmt().starts_with("io error: failed to write decrypted file ")) << r.error().fmt();
  }
  // No half-written vek.db that the next start would take for the working database.
  EXPECT_FALSE(path_exists(db()));
  EXPECT_FALSE(path_exists(restore_temp_path(db())));
  EXPECT_EQ(blob_marker(blob(), key, scratch), "big");

  // An encrypted copy that cannot be read at all is a file error too.
  std::filesystem::rename(blob(), scratch / "kept.age");
  std::filesystem::create_directory(blob());
  auto unreadable = prepare(dir.path(), resolver());
  ASSERT_FALSE(unreadable.ok());
  EXPECT_TRUE(unreadable.error().fmt().starts_with("io error: failed to read encrypted file "))
      << unreadable.error().fmt();
}

TEST_F(AtRestFixture, WorkingDatabaseLooksEmpty) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    bool empty;
  };
  const std::vector<Case> cases = {
      {"missing", [](const auto&) {}, false},
      {"three empty tables", [](const auto& p) { make_db(p, "m"); }, true},
      {"one account",
       [](const auto& p) {
         make_db(p, "m");
         Sqlite(p).exec("INSERT INTO accounts VALUES ('a')");
       },
       false},
      {"one transaction",
       [](const auto& p) {
         make_db(p, "m");
         Sqlite(p).exec("INSERT INTO transactions VALUES ('t')");
       },
       false},
      {"tables missing", [](const auto& p) { Sqlite(p).exec("CREATE TABLE other(x)"); }, true},
      {"not a database", [](const auto& p) { testing::write_bytes(p, std::string(4096, 'x')); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(db());
    c.make(db());
    EXPECT_EQ(working_db_looks_empty(db()), c.empty);
  }
}

TEST_F(AtRestFixture, RecoveryMovesTheDamagedFilesAside) {
  seed_blob("from-blob");
  make_db(db(), "damaged");
  testing::write_bytes(dir / "vek.db-wal", std::string("wal bytes"));
  testing::write_bytes(dir / "vek.db-shm", std::string("shm bytes"));
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());

  auto moved = recover_from_blob(*handle);
  ASSERT_TRUE(moved.ok()) << moved.error().fmt();
  EXPECT_TRUE(moved->filename().string().starts_with("vek.db.damaged-"));
  EXPECT_EQ(testing::read_text(moved->string() + "-wal"), "wal bytes");
  EXPECT_EQ(testing::read_text(moved->string() + "-shm"), "shm bytes");
  EXPECT_FALSE(path_exists(dir / "vek.db-wal"));
  EXPECT_EQ(marker_of(db()), "from-blob");
  EXPECT_TRUE(handle->key.has_value());
}

TEST_F(AtRestFixture, RecoveryWithoutKeyKeepsTheDamagedCopy) {
  seed_blob("from-blob");
  make_db(db(), "damaged");
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  // The keychain locks between the start and the recovery.
  handle->key.reset();
  handle->key_source = [] {
    return Result<AtRestKey, DataError>(Err(DataError::other("keyring get error: locked")));
  };
  auto r = recover_from_blob(*handle);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(),
            "encrypted database unreadable: encryption key unavailable: keyring get error: locked");
  EXPECT_FALSE(path_exists(db()));
  size_t damaged = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().starts_with("vek.db.damaged-")) {
      ++damaged;
      EXPECT_EQ(marker_of(e.path()), "damaged");
    }
  EXPECT_EQ(damaged, 1u);

  std::filesystem::remove(blob());
  EXPECT_EQ(recover_from_blob(*handle).error().fmt(), "no encrypted blob to recover from");
}

// ---- a leftover working database and the key of the run ----

TEST_F(AtRestFixture, ALeftoverDatabaseIsUsedOnlyWithAKeyThatOpensTheBlob) {
  const AtRestKey other{IdentityKey{age::generate_identity().value()}};
  const AtRestKey right_pass{PassphraseKey{Secret("right")}};
  struct Case {
    const char* name;
    const AtRestKey* sealed_with;
    std::function<Result<AtRestKey, DataError>()> run_key;
    std::string refusal;  // empty: the run goes on
  };
  auto giving = [](const AtRestKey& k) {
    return [&k]() -> Result<AtRestKey, DataError> { return k.clone(); };
  };
  const std::vector<Case> cases = {
      {"the identity that sealed it", &key, giving(key), ""},
      {"the passphrase that sealed it", &right_pass, giving(right_pass), ""},
      {"a typo in the passphrase", &right_pass,
       [] { return Result<AtRestKey, DataError>(AtRestKey{PassphraseKey{Secret("rihgt")}}); },
       "encrypted database unreadable: decryption error: incorrect passphrase"},
      {"started without the passphrase: the keychain identity", &right_pass, giving(key),
       "encrypted database unreadable: decryption error: no identity matched any of the recipients"},
      {"another identity", &key, giving(other),
       "encrypted database unreadable: decryption error: no identity matched any of the recipients"},
      {"no key at all", &key,
       [] { return Result<AtRestKey, DataError>(Err(DataError::other("keyring get error: denied"))); },
       "encrypted database unreadable: encryption key unavailable: keyring get error: denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    seed_blob_under("sealed", *c.sealed_with);
    make_db(db(), "edits of the crashed run");
    const auto blob_before = testing::read_bytes(blob());
    const auto db_before = testing::read_bytes(db());

    auto handle = prepare(dir.path(), c.run_key);
    if (c.refusal.empty()) {
      ASSERT_TRUE(handle.ok()) << handle.error().fmt();
      EXPECT_FALSE(handle->decrypted_this_run);
      auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
      ASSERT_TRUE(out.ok()) << out.error().fmt();
      EXPECT_EQ(blob_marker(blob(), *c.sealed_with, scratch), "edits of the crashed run");
      continue;
    }
    ASSERT_FALSE(handle.ok());
    EXPECT_TRUE(handle.error().is<DataError::EncryptedDbUnreadable>());
    EXPECT_EQ(handle.error().fmt(), c.refusal);
    // Nothing was touched: the next start with the right key still has both.
    EXPECT_EQ(testing::read_bytes(blob()), blob_before);
    EXPECT_EQ(testing::read_bytes(db()), db_before);
    EXPECT_FALSE(path_exists(bak()));
  }
}

// A kill inside the exit's seal leaves the working database beside the previous copy
// (.bak) and a part of the new one (.tmp), with no blob: the .bak is what the key must open.
TEST_F(AtRestFixture, AnExitStoppedWhileItSealedIsALeftoverCheckedAgainstTheBackup) {
  const AtRestKey right_pass{PassphraseKey{Secret("right")}};
  struct Case {
    const char* name;
    const AtRestKey* sealed_with;
    const AtRestKey* run_key;
    std::string refusal;  // empty: the run goes on
  };
  const AtRestKey typo{PassphraseKey{Secret("rihgt")}};
  const std::string missing =
      "encrypted database unreadable: vek.db.age is missing (the last quit was stopped while it encrypted) "
      "and its previous copy vek.db.age.bak does not open: ";
  const std::vector<Case> cases = {
      {"the identity that sealed it", &key, &key, ""},
      {"the passphrase that sealed it", &right_pass, &right_pass, ""},
      {"a typo in the passphrase", &right_pass, &typo, missing + "decryption error: incorrect passphrase"},
      {"started without the passphrase", &right_pass, &key,
       missing + "decryption error: no identity matched any of the recipients"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    seed_blob_under("previous", *c.sealed_with);
    std::filesystem::rename(blob(), bak());
    make_db(db(), "edits of the run whose exit was stopped");
    const std::string partial = testing::read_text(bak()).substr(0, 300);
    testing::write_bytes(dir / "vek.db.age.tmp", partial);
    const auto db_before = testing::read_bytes(db());
    const auto bak_before = testing::read_bytes(bak());

    auto handle = prepare(dir.path(), [&c]() -> Result<AtRestKey, DataError> { return c.run_key->clone(); });
    if (c.refusal.empty()) {
      ASSERT_TRUE(handle.ok()) << handle.error().fmt();
      EXPECT_EQ(handle->left_over, Leftover::StoppedSeal);
      auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
      ASSERT_TRUE(out.ok()) << out.error().fmt();
      EXPECT_EQ(blob_marker(blob(), *c.sealed_with, scratch), "edits of the run whose exit was stopped");
      EXPECT_EQ(blob_marker(bak(), *c.sealed_with, scratch), "previous");
      EXPECT_EQ(names_in(dir.path()),
                (std::vector<std::string>{"vek.db.age", "vek.db.age.bak", "vek.db.lock"}));
      continue;
    }
    ASSERT_FALSE(handle.ok());
    EXPECT_TRUE(handle.error().is<DataError::EncryptedDbUnreadable>());
    EXPECT_EQ(handle.error().fmt(), c.refusal);
    // Nothing was touched, and no copy under the wrong key was made.
    EXPECT_FALSE(path_exists(blob()));
    EXPECT_EQ(testing::read_text(dir / "vek.db.age.tmp"), partial);
    EXPECT_EQ(testing::read_bytes(db()), db_before);
    EXPECT_EQ(testing::read_bytes(bak()), bak_before);
  }
}

// The seal rotates the copies (the blob becomes the .bak) and writes the new blob into a
// file of its own: the .bak it drops is never written over, so a dropped copy longer than
// the new one, or open to others, leaves nothing of that behind.
TEST_F(AtRestFixture, TheSealKeepsTheBackupItDropsWholeAndKeepsTheCopyItReplaces) {
  auto inode = [](const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_ino;
  };
  {
    const auto src = scratch / "oldest.db";
    make_db(src, "oldest");
    Sqlite(src).exec("CREATE TABLE pad(x BLOB); INSERT INTO pad VALUES (zeroblob(300000))");
    ASSERT_TRUE(write_blob(bak(), src, key).ok());
  }
  ::chmod(bak().c_str(), 0644);
  seed_blob("current");
  make_db(db(), "edits of this run");
  const auto current = testing::read_bytes(blob());
  const auto dropped = inode(bak());
  ASSERT_GT(std::filesystem::file_size(bak()), current.size() + 100000);

  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok()) << handle.error().fmt();
  auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
  ASSERT_TRUE(out.ok()) << out.error().fmt();

  EXPECT_EQ(blob_marker(blob(), key, scratch), "edits of this run");
  EXPECT_EQ(testing::read_bytes(bak()), current);
  EXPECT_NE(inode(blob()), dropped) << "the new copy was written over the .bak it drops";
  EXPECT_EQ(mode_of(blob()), 0600u);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"vek.db.age", "vek.db.age.bak", "vek.db.lock"}));
}

// A stop while the new copy is written leaves the blob as it was beside the working
// database and a part of the new copy: the next start checks its key against the blob and
// tells; its exit rotates as usual and leaves no part behind.
TEST_F(AtRestFixture, AnExitStoppedWhileItWroteTheNewCopyLeavesTheBlobToCheckAgainst) {
  const AtRestKey right{PassphraseKey{Secret("right")}};
  const AtRestKey typo{PassphraseKey{Secret("rihgt")}};
  seed_blob_under("current", right);
  const auto current = testing::read_bytes(blob());
  make_db(db(), "edits of the run whose exit was stopped");
  testing::write_bytes(dir / "vek.db.age.tmp", testing::read_text(blob()).substr(0, 300));

  auto refused = prepare(dir.path(), [&]() -> Result<AtRestKey, DataError> { return typo.clone(); });
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().is<DataError::EncryptedDbUnreadable>()) << refused.error().fmt();
  EXPECT_EQ(testing::read_bytes(blob()), current);

  auto handle = prepare(dir.path(), [&]() -> Result<AtRestKey, DataError> { return right.clone(); });
  ASSERT_TRUE(handle.ok()) << handle.error().fmt();
  EXPECT_EQ(handle->left_over, Leftover::Session);
  ASSERT_TRUE(finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({})).ok());
  EXPECT_EQ(blob_marker(blob(), right, scratch), "edits of the run whose exit was stopped");
  EXPECT_EQ(testing::read_bytes(bak()), current);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"vek.db.age", "vek.db.age.bak", "vek.db.lock"}));
}

// The first seal stopped: only a part of a copy, nothing whole to check a key against. The
// start is told; an exit with encryption off clears the part, so later starts are quiet.
TEST_F(AtRestFixture, AStoppedFirstSealIsToldAndClearedWhenEncryptionIsOff) {
  make_db(db(), "never sealed");
  testing::write_bytes(dir / "vek.db.age.tmp", std::string("age-encryption.org/v1\n-> X25519 "));
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok()) << handle.error().fmt();
  EXPECT_EQ(handle->left_over, Leftover::StoppedFirstSeal);
  EXPECT_EQ(key_reads, 0) << "nothing whole to check";
  ASSERT_TRUE(finish_on_exit(std::move(handle).value(), nullptr, true, encryption_env("off")).ok());
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"vek.db", "vek.db.lock"}));

  auto next = prepare(dir.path(), resolver());
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next->left_over, Leftover::None);
}

TEST_F(AtRestFixture, TheExitNeverReplacesABlobUnderAnotherKey) {
  make_db(db(), "mine");
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  // While the run lasts, a copy under another key takes the blob's name.
  seed_blob_under("under another key", AtRestKey{PassphraseKey{Secret("theirs")}});
  const auto blob_before = testing::read_bytes(blob());

  auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
  ASSERT_FALSE(out.ok());
  EXPECT_NE(out.error().fmt().find("does not open with this run's key, so it was not replaced"),
            std::string::npos)
      << out.error().fmt();
  EXPECT_EQ(testing::read_bytes(blob()), blob_before);
  EXPECT_FALSE(path_exists(bak()));
  EXPECT_EQ(marker_of(db()), "mine");
  EXPECT_TRUE(take_exit_failure(dir.path()).has_value());
}

// ---- restores that are interrupted or race ----

TEST_F(AtRestFixture, AKilledRestoreLeavesNoWorkingDatabase) {
  seed_blob("from-blob");
  // Killed once the decrypted copy is written but before it takes the working name.
  EXPECT_EXIT(
      {
        auto r = prepare(dir.path(), resolver(), [](RestorePoint at) {
          if (at == RestorePoint::Written) ::raise(SIGKILL);
        });
        std::exit(r.ok() ? 0 : 1);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_FALSE(path_exists(db()));
  EXPECT_TRUE(path_exists(restore_temp_path(db())));

  // A kill in the middle of the write leaves part of a copy; the next start removes what
  // is left and restores again.
  testing::write_bytes(restore_temp_path(db()), std::string("SQLite format 3", 15));
  vek::log::Capture logs;
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok()) << handle.error().fmt();
  EXPECT_TRUE(handle->decrypted_this_run);
  EXPECT_EQ(logs.count("removed a partial restore left by an interrupted start"), 1u);
  EXPECT_FALSE(path_exists(restore_temp_path(db())));
  EXPECT_EQ(marker_of(db()), "from-blob");
}

TEST_F(AtRestFixture, TwoLaunchesRestoreOnce) {
  seed_blob("from-blob");
  std::optional<DataError> second;
  // The first launch has seen that vek.db is missing and holds the folder: the second is
  // refused before it restores anything, and the first restores.
  auto first = prepare(dir.path(), resolver(), [&](RestorePoint at) {
    if (at != RestorePoint::Decided || second) return;
    auto h = prepare(dir.path(), resolver());
    ASSERT_FALSE(h.ok());
    second = h.error();
    EXPECT_FALSE(path_exists(db()));
  });
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->is<DataError::InUse>()) << second->fmt();
  EXPECT_TRUE(first->decrypted_this_run);
  EXPECT_EQ(marker_of(db()), "from-blob");
}

TEST_F(AtRestFixture, ARestoreHoldsTheFolderExclusively) {
  seed_blob("from-blob");
  int other_lock = 0;
  auto handle = prepare(dir.path(), resolver(), [&](RestorePoint at) {
    if (at != RestorePoint::Written) return;
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    other_lock = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : -errno;
    ::close(fd);
  });
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(other_lock, -EWOULDBLOCK);  // a second launch waits for the restore to finish
}

// ---- who may read the working files ----

TEST_F(AtRestFixture, TheWorkingFilesAndTheFolderAreTheUsersAlone) {
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  vek::log::Capture logs;
  ASSERT_TRUE(create_data_dir(dir.path()).ok());
  EXPECT_EQ(mode_of(dir.path()), 0700u);
  EXPECT_EQ(logs.count("the data folder was open to other users; it is now private"), 1u);
  ASSERT_TRUE(create_data_dir(dir.path()).ok());
  EXPECT_EQ(logs.count("the data folder was open to other users"), 1u);  // said once, when it changed

  // A fresh database, as the database layer opens it: the log files follow the database.
  auto fresh = prepare(dir.path(), resolver());
  ASSERT_TRUE(fresh.ok());
  {
    Sqlite s(db());
    s.exec("PRAGMA journal_mode=WAL");
    s.exec("CREATE TABLE t(x); INSERT INTO t VALUES (1)");
    for (const char* name : {"vek.db", "vek.db-wal", "vek.db-shm"})
      EXPECT_EQ(mode_of(dir / name), 0600u) << name;
  }
  fresh = Err(DataError::other("released"));

  // Files an older build left open to others are narrowed at the next start.
  for (const char* name : {"vek.db", "vek.db-wal", "vek.db-shm"}) {
    if (!path_exists(dir / name)) testing::write_bytes(dir / name, std::string());
    ASSERT_EQ(::chmod((dir / name).c_str(), 0644), 0);
  }
  auto again = prepare(dir.path(), resolver());
  ASSERT_TRUE(again.ok());
  for (const char* name : {"vek.db", "vek.db-wal", "vek.db-shm"})
    EXPECT_EQ(mode_of(dir / name), 0600u) << name;
}

// ---- runs that must leave the encrypted copy alone ----

TEST_F(AtRestFixture, ARunThatCouldNotOpenItsDatabaseKeepsTheBlob) {
  struct Case {
    const char* name;
    bool leftover;  // the damaged file was there at start; otherwise this run decrypted it
  };
  for (const Case c : {Case{"found at start", true}, Case{"decrypted this run", false}}) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    seed_blob("good");
    testing::write_bytes(bak(), std::string("previous generation"));
    if (c.leftover) testing::write_bytes(db(), std::string(8192, 'x'));  // malformed pages
    const auto blob_before = testing::read_bytes(blob());
    auto handle = prepare(dir.path(), resolver());
    ASSERT_TRUE(handle.ok()) << handle.error().fmt();
    handle->keep_blob = KeepBlob::WorkingDbUnopened;

    vek::log::Capture logs;
    auto out = finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
    ASSERT_TRUE(out.ok()) << out.error().fmt();
    EXPECT_EQ(**out, ExitOutcome::BlobKept);
    EXPECT_EQ(logs.count("encrypted copy left untouched at exit: the working database could not be opened"),
              1u);
    EXPECT_EQ(testing::read_bytes(blob()), blob_before);
    EXPECT_EQ(testing::read_text(bak()), "previous generation");
    // The damaged file stays for the user; a copy of the blob this run made goes.
    EXPECT_EQ(path_exists(db()), c.leftover);
  }
}

TEST_F(AtRestFixture, ADeclinedCopyIsSetAsideUnderAFreeName) {
  seed_blob("kept");
  make_db(db(), "empty");
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
  testing::write_bytes(dir / "vek.db.age.declined-1700000000", std::string("an earlier one"));
  const auto target = declined_blob_path(blob(), at);
  EXPECT_EQ(target, dir / "vek.db.age.declined-1700000000-2");

  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  // A file that takes the name between the question and the answer is not overwritten either.
  testing::write_bytes(target, std::string("raced"));
  auto moved = set_aside_blob(*handle, target);
  ASSERT_TRUE(moved.ok()) << moved.error().fmt();
  EXPECT_EQ(*moved, dir / "vek.db.age.declined-1700000000-2-2");
  EXPECT_EQ(testing::read_text(dir / "vek.db.age.declined-1700000000"), "an earlier one");
  EXPECT_EQ(testing::read_text(target), "raced");
  EXPECT_FALSE(path_exists(blob()));
  EXPECT_EQ(blob_marker(*moved, key, scratch), "kept");
}

TEST_F(AtRestFixture, AStartThatEndsEarlyRemovesWhatItDecrypted) {
  seed_blob("from-blob");
  const auto blob_before = testing::read_bytes(blob());
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  ASSERT_TRUE(handle->decrypted_this_run);
  testing::write_bytes(dir / "vek.db-wal", std::string());
  discard_restored(*handle);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"vek.db.age", "vek.db.lock"}));
  EXPECT_EQ(testing::read_bytes(blob()), blob_before);

  // While an instance of a build that shared folders runs on it (a shared lock), the file stays.
  auto first = prepare(dir.path(), resolver());
  ASSERT_TRUE(first.ok());
  first->lock_exclusive = false;
  ASSERT_EQ(::flock(first->lock.get(), LOCK_SH), 0);
  const UniqueFd older(::open((dir.path() / "vek.db.lock").c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(older.get(), LOCK_SH), 0);
  discard_restored(*first);
  EXPECT_EQ(marker_of(db()), "from-blob");
}

// ---- one instance per folder, whatever happens to the lock file ----

// Every entry of the folder with what it is: the bytes of a file, the target of a link.
std::map<std::string, std::string> folder_state(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const auto name = e.path().filename().string();
    if (e.is_symlink())
      out[name] = "link to " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_directory())
      out[name] = "folder";
    else
      out[name] = testing::read_text(e.path());
  }
  return out;
}

// A script in the folder removes, moves or replaces the lock file while Vek runs: a second
// start is still refused and changes nothing, and the first still seals at its quit.
TEST_F(AtRestFixture, ASecondStartIsRefusedWhateverHappenedToTheLockFile) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& lock)> touch;
    std::string spelled;  // how the second start names the folder; empty: as the first
  };
  const std::vector<Case> cases = {
      {"deleted", [](const auto& lock) { std::filesystem::remove(lock); }, ""},
      {"renamed", [](const auto& lock) { std::filesystem::rename(lock, lock.string() + ".old"); }, ""},
      {"replaced by another file",
       [this](const auto& lock) {
         testing::write_bytes(scratch / "other.lock", std::string());
         std::filesystem::rename(scratch / "other.lock", lock);
       },
       ""},
      {"replaced by a folder",
       [](const auto& lock) {
         std::filesystem::remove(lock);
         std::filesystem::create_directory(lock);
       },
       ""},
      {"replaced by a link elsewhere",
       [this](const auto& lock) {
         std::filesystem::remove(lock);
         testing::write_bytes(scratch / "elsewhere.lock", std::string());
         std::filesystem::create_symlink(scratch / "elsewhere.lock", lock);
       },
       ""},
      {"deleted, the folder named through a link", [](const auto& lock) { std::filesystem::remove(lock); },
       "link"},
      {"deleted, the folder named with a trailing slash",
       [](const auto& lock) { std::filesystem::remove(lock); }, "slash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    for (const auto& e : std::filesystem::directory_iterator(scratch.path()))
      std::filesystem::remove_all(e.path());
    seed_blob("sealed");
    auto first = prepare(dir.path(), resolver());
    ASSERT_TRUE(first.ok()) << first.error().fmt();
    Sqlite(db()).exec("UPDATE settings SET value = 'edited by the first' WHERE key = 'marker'");
    c.touch(first->lock_path);
    const auto before = folder_state(dir.path());

    std::filesystem::path second_dir = dir.path();
    if (c.spelled == "link") {
      second_dir = scratch / "named";
      std::filesystem::create_directory_symlink(dir.path(), second_dir);
    } else if (c.spelled == "slash") {
      second_dir = dir.path().string() + "/";
    }
    auto second = prepare(second_dir, resolver());
    ASSERT_FALSE(second.ok());
    EXPECT_TRUE(second.error().is<DataError::InUse>()) << second.error().fmt();
    EXPECT_EQ(folder_state(dir.path()), before);

    auto out = finish_on_exit(std::move(first).value(), nullptr, true, fake_env({}));
    ASSERT_TRUE(out.ok()) << out.error().fmt();
    EXPECT_EQ(**out, ExitOutcome::EncryptedAtRest);
    EXPECT_EQ(blob_marker(blob(), key, scratch), "edited by the first");
    EXPECT_EQ(blob_marker(bak(), key, scratch), "sealed");
    EXPECT_FALSE(path_exists(db()));
  }
}

// A lock file made read-only or replaced by a folder while no Vek runs: the folder's own
// lock keeps other starts out, so the start goes on and its exit seals as usual.
// A lock file removed alone is put back for later starts to touch; one removed with the
// database went with the folder's files, and one put back would keep the folder from going.
TEST_F(AtRestFixture, ARemovedLockFileIsPutBackOnlyBesideTheDatabase) {
  for (bool db_left : {true, false}) {
    SCOPED_TRACE(db_left ? "the lock file alone removed" : "removed with the database");
    if (!path_exists(db())) make_db(db(), "m");
    const auto lock = dir / "vek.db.lock";
    testing::write_bytes(lock, std::string());
    std::filesystem::remove(lock);
    if (!db_left) std::filesystem::remove(db());
    EXPECT_EQ(put_back_lock_file(lock), db_left);
    EXPECT_EQ(path_exists(lock), db_left);
    std::filesystem::remove(lock);
  }
}

TEST_F(AtRestFixture, ALockFileThatCannotBeOpenedDoesNotStopAStart) {
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder in its place" : "read-only");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    seed_blob("sealed");
    const auto lock = dir / "vek.db.lock";
    if (folder) {
      std::filesystem::create_directory(lock);
    } else {
      testing::write_bytes(lock, std::string());
      ASSERT_EQ(::chmod(lock.c_str(), 0400), 0);
      if (::access(lock.c_str(), W_OK) == 0) continue;  // root writes read-only files
    }
    vek::log::Capture logs;
    auto first = prepare(dir.path(), resolver());
    ASSERT_TRUE(first.ok()) << first.error().fmt();
    EXPECT_EQ(logs.count("the lock file cannot be opened; the data folder's own lock keeps other starts out"),
              1u);
    auto second = prepare(dir.path(), resolver());
    ASSERT_FALSE(second.ok());
    EXPECT_TRUE(second.error().is<DataError::InUse>()) << second.error().fmt();
    Sqlite(db()).exec("UPDATE settings SET value = 'edited' WHERE key = 'marker'");
    auto out = finish_on_exit(std::move(first).value(), nullptr, true, fake_env({}));
    ASSERT_TRUE(out.ok()) << out.error().fmt();
    EXPECT_EQ(**out, ExitOutcome::EncryptedAtRest);
    EXPECT_EQ(blob_marker(blob(), key, scratch), "edited");
  }
}

// A folder moved away while Vek runs takes the run's files with it: the exit touches
// nothing in the folder that now has the name.
// The run's files are reached through the folder it opened: moved away, with another one put
// at its path, the folder still takes the run's writes and its seal, and the new one nothing.
TEST_F(AtRestFixture, AFolderMovedAwayWhileVekRunsIsSealedWhereItWent) {
  const auto moved = scratch / "moved";
  seed_blob("sealed");
  auto first = prepare(dir.path(), resolver());
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  ASSERT_TRUE(first->held);
  std::filesystem::rename(dir.path(), moved);
  std::filesystem::create_directory(dir.path());
  make_db(db(), "another folder");
  const auto before = folder_state(dir.path());
  EXPECT_FALSE(first->held->at_its_path());
  EXPECT_EQ(first->held->where_now(), moved);
  // A write of the run after the move.
  Sqlite(first->db_path).exec("UPDATE settings SET value = 'written after the move' WHERE key = 'marker'");

  auto out = finish_on_exit(std::move(first).value(), nullptr, true, fake_env({}));
  ASSERT_TRUE(out.ok()) << out.error().fmt();
  EXPECT_EQ(*out, std::optional<ExitOutcome>(ExitOutcome::EncryptedAtRest));
  EXPECT_EQ(folder_state(dir.path()), before);
  EXPECT_EQ(blob_marker(moved / "vek.db.age", key, scratch), "written after the move");
  EXPECT_EQ(blob_marker(moved / "vek.db.age.bak", key, scratch), "sealed");
  EXPECT_FALSE(path_exists(moved / "vek.db"));
  EXPECT_FALSE(path_exists(moved / "vek.db-wal"));
}

// A folder removed while Vek runs leaves no database to seal: the exit says so, where it
// said the data was encrypted at rest.
TEST_F(AtRestFixture, AnExitWithNoDatabaseLeftSaysNothingWasEncrypted) {
  const auto moved = scratch / "removed";
  seed_blob("sealed");
  auto first = prepare(dir.path(), resolver());
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  std::filesystem::rename(dir.path(), moved);
  std::filesystem::remove_all(moved);
  vek::log::Capture logs;
  auto out = finish_on_exit(std::move(first).value(), nullptr, true, fake_env({}));
  ASSERT_TRUE(out.ok()) << out.error().fmt();
  EXPECT_EQ(*out, std::optional<ExitOutcome>(ExitOutcome::NothingToEncrypt));
  EXPECT_EQ(logs.count("encryption at rest on exit: NothingToEncrypt"), 1u);
  EXPECT_EQ(logs.count("EncryptedAtRest"), 0u);
}

// ---- the seal against another process in the folder ----

bool have_age_tool() { return std::filesystem::exists("/usr/bin/age"); }

// What the copy holds, opened by the age tool with the identity; a text in <> when the
// tool refuses it.
std::string tool_marker(const std::filesystem::path& copy, const AtRestKey& key, const TempDir& scratch) {
  const auto key_file = scratch / "identity.txt";
  testing::write_bytes(key_file, std::string(std::get<IdentityKey>(key.v).identity.view()) + "\n");
  const auto out = scratch / "by-the-tool.db";
  std::filesystem::remove(out);
  const std::string cmd = "age -d -i " + testing::shell_quote(key_file) + " -o " + testing::shell_quote(out) +
                          " " + testing::shell_quote(copy) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "<the age tool does not open " + copy.filename().string() + ">";
  return marker_of(out);
}

// Turns of two seals. A turn lets a seal go on from a step once every turn before it was
// taken; a wait for a seal to arrive at a step is taken when it has, and keeps it there
// until its own turn. A seal that ends gives up its turns still to come (its Done among
// them); steps the script leaves out pass at once.
class Turns {
 public:
  enum Step { Start, Claimed, Written, Placed, Done };
  struct Turn {
    int who;
    Step step;
    bool arrival = false;
    bool operator==(const Turn&) const = default;
  };
  explicit Turns(std::vector<Turn> script) : script_(std::move(script)) {}

  void at(int who, Step step) {
    std::unique_lock lock(mu_);
    arrived_.push_back({who, step});
    moved_.notify_all();
    const Turn mine{who, step};
    if (std::find(script_.begin() + static_cast<std::ptrdiff_t>(next_), script_.end(), mine) == script_.end())
      return;
    const bool came = moved_.wait_for(lock, std::chrono::seconds(30), [&] {
      advance();
      return next_ < script_.size() && script_[next_] == mine;
    });
    EXPECT_TRUE(came) << "seal " << who << " waited for its turn at step " << step;
    if (came) ++next_;
    moved_.notify_all();
  }
  void end(int who) {
    std::lock_guard lock(mu_);
    ended_[who] = true;
    advance();
    moved_.notify_all();
  }
  SealHook hook(int who) {
    return [this, who](SealPoint p) {
      at(who, p == SealPoint::Claimed ? Claimed : p == SealPoint::Written ? Written : Placed);
    };
  }

 private:
  void advance() {
    while (next_ < script_.size()) {
      const Turn& t = script_[next_];
      const bool there = std::find(arrived_.begin(), arrived_.end(), Turn{t.who, t.step}) != arrived_.end();
      if (!ended_[t.who] && !(t.arrival && there)) return;
      ++next_;
    }
  }
  std::mutex mu_;
  std::condition_variable moved_;
  std::vector<Turn> script_;
  std::vector<Turn> arrived_;
  size_t next_ = 0;
  bool ended_[2] = {false, false};
};

// Two processes quit on one folder at once (a second Vek that got past the lock, an older
// build, a script): their seals interleave step by step. Whatever the order, a readable copy
// holds every write acknowledged before the seals, the blob and the .bak open with the key
// (the age tool is the judge), and nothing is left half written.
TEST_F(AtRestFixture, TwoSealsOfOneFolderInterleavedLeaveEveryWriteReadable) {
  if (!have_age_tool()) GTEST_SKIP() << "age tool not installed";
  using T = Turns;
  struct Case {
    const char* name;
    std::vector<Turns::Turn> script;
  };
  auto there = [](int who, Turns::Step step) { return Turns::Turn{who, step, true}; };
  const std::vector<Case> cases = {
      {"one after the other", {{0, T::Done}, {1, T::Start}}},
      {"the second runs while the first holds its claim, nothing written",
       {there(0, T::Claimed), {1, T::Start}, {1, T::Done}, {0, T::Claimed}}},
      {"the second runs while the first's copy is whole",
       {there(0, T::Written), {1, T::Start}, {1, T::Done}, {0, T::Written}}},
      {"the second runs while the first's replaced copy steps back",
       {there(0, T::Placed), {1, T::Start}, {1, T::Done}, {0, T::Placed}}},
      {"the first runs while the second's copy is whole",
       {there(1, T::Written), {0, T::Start}, {0, T::Done}, {1, T::Written}}},
      // Free runs, a copy of a few megabytes each, so their writes overlap.
      {"both at once, in any order", {}},
      {"both at once, in any order, again", {}},
      {"both at once, in any order, once more", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    seed_blob("oldest");
    seed_next_blob("previous");  // the oldest is now the .bak, which a rotation writes over
    make_db(db(), "every acknowledged write");
    Sqlite(db()).exec("CREATE TABLE pad(x BLOB); INSERT INTO pad VALUES (randomblob(3000000))");
    const auto checked = file_identity(blob());
    Turns turns(c.script);
    std::vector<Result<Unit, DataError>> results(2, Unit{});
    auto seal_of = [&](int who) {
      turns.at(who, T::Start);
      results[who] =
          seal_copy({blob(), db(), checked, Previous::KeepAsBackup, nullptr, turns.hook(who)}, key);
      turns.end(who);
    };
    std::thread first(seal_of, 0), second(seal_of, 1);
    first.join();
    second.join();

    EXPECT_TRUE(results[0].ok() || results[1].ok())
        << results[0].error().fmt() << " / " << results[1].error().fmt();
    std::vector<std::string> holding;
    if (path_exists(db()) && marker_of(db()) == "every acknowledged write") holding.push_back("vek.db");
    ASSERT_TRUE(path_exists(blob()));
    const std::string in_blob = tool_marker(blob(), key, scratch);
    if (in_blob == "every acknowledged write") holding.push_back("vek.db.age");
    EXPECT_FALSE(holding.empty()) << "the blob holds " << in_blob;
    if (path_exists(bak())) {
      EXPECT_NE(tool_marker(bak(), key, scratch).front(), '<') << "the .bak opens";
    }
    EXPECT_FALSE(path_exists(blob_temp_path(blob()))) << "a part or a displaced copy left behind";
  }
}

// A write that lands while the copy is written (a process still using the database) is not
// in the copy: the database stays, with it, for the next start.
TEST_F(AtRestFixture, AWriteDuringTheSealKeepsTheDatabase) {
  seed_blob("previous");
  make_db(db(), "before the seal");
  auto hook = [&](SealPoint at) {
    if (at == SealPoint::Written)
      Sqlite(db()).exec("UPDATE settings SET value = 'late' WHERE key = 'marker'");
  };
  vek::log::Capture logs;
  ASSERT_TRUE(
      seal_copy({blob(), db(), file_identity(blob()), Previous::KeepAsBackup, nullptr, hook}, key).ok());
  EXPECT_EQ(blob_marker(blob(), key, scratch), "before the seal");
  EXPECT_EQ(marker_of(db()), "late");
  EXPECT_EQ(logs.count("the working database changed while it was encrypted; it stays for the next start"),
            1u);

  auto next = prepare(dir.path(), resolver());
  ASSERT_TRUE(next.ok()) << next.error().fmt();
  EXPECT_EQ(next->left_over, Leftover::Session);
  ASSERT_TRUE(finish_on_exit(std::move(next).value(), nullptr, true, fake_env({})).ok());
  EXPECT_EQ(blob_marker(blob(), key, scratch), "late");
}

// A quit stopped at any step of its seal, then the next start and quit: the data is whole in
// a copy the key opens, and so is the .bak.
// A kill at any step of the exit's seal leaves every copy there was whole: the previous
// generation (.bak) stands until the new copy is in place, where the seal once wrote the new
// copy over it and a kill left one sealed copy.
TEST_F(AtRestFixture, ASealStoppedAtAnyStepLeavesAReadableCopyForTheNextRun) {
  if (!have_age_tool()) GTEST_SKIP() << "age tool not installed";
  struct Stop {
    SealPoint at;
    const char* blob;  // what each copy holds after the kill
    const char* bak;
    const char* tmp;  // none: a part, or no file
  };
  const Stop stops[] = {
      {SealPoint::Claimed, "previous", "oldest", nullptr},
      {SealPoint::Written, "previous", "oldest", "the stopped run"},
      {SealPoint::Placed, "the stopped run", "oldest", "previous"},
  };
  for (const Stop& s : stops) {
    const SealPoint stop = s.at;
    SCOPED_TRACE(static_cast<int>(stop));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    seed_blob("oldest");
    seed_next_blob("previous");
    make_db(db(), "the stopped run");
    EXPECT_EXIT(
        {
          auto handle = prepare(dir.path(), resolver());
          if (!handle) std::exit(2);
          handle->seal_hook = [stop](SealPoint at) {
            if (at == stop) ::raise(SIGKILL);
          };
          (void)finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({}));
          std::exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(tool_marker(blob(), key, scratch), s.blob);
    EXPECT_EQ(tool_marker(bak(), key, scratch), s.bak);
    if (s.tmp) {
      EXPECT_EQ(tool_marker(dir / "vek.db.age.tmp", key, scratch), s.tmp);
    }
    EXPECT_EQ(marker_of(db()), "the stopped run");
    auto next = prepare(dir.path(), resolver());
    ASSERT_TRUE(next.ok()) << next.error().fmt();
    EXPECT_EQ(marker_of(db()), "the stopped run");
    ASSERT_TRUE(finish_on_exit(std::move(next).value(), nullptr, true, fake_env({})).ok());
    EXPECT_EQ(tool_marker(blob(), key, scratch), "the stopped run");
    EXPECT_NE(tool_marker(bak(), key, scratch).front(), '<');
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"vek.db.age", "vek.db.age.bak", "vek.db.lock"}));
  }
}

// ---- a start that finds neither vek.db nor vek.db.age ----

// What an exit that lost its way left is never covered by an empty database: the start
// makes none and says what is there; the previous copy restores, a damaged one changes
// nothing, and an empty start keeps a part of a copy aside.
TEST_F(AtRestFixture, AStartWithoutDatabaseOrBlobKeepsWhatIsLeft) {
  struct Case {
    const char* name;
    bool bak;          // a whole previous copy
    bool damaged_bak;  // ... that does not decrypt
    bool part;         // a part of a copy (.tmp)
    bool note;         // the note of a failed exit
    Leftover expected;
  };
  const Case cases[] = {
      {"the previous copy alone", true, false, false, false, Leftover::OnlyBackup},
      {"the previous copy and the note of the failed exit", true, false, false, true, Leftover::OnlyBackup},
      {"a previous copy that does not decrypt", true, true, false, true, Leftover::OnlyBackup},
      {"the note alone", false, false, false, true, Leftover::OnlyTraces},
      {"a part of a copy", false, false, true, false, Leftover::OnlyTraces},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    if (c.bak) {
      seed_blob("previous generation");
      std::filesystem::rename(blob(), bak());
      if (c.damaged_bak) {
        auto bytes = testing::read_bytes(bak());
        bytes[bytes.size() - 20] ^= 0x55;
        testing::write_bytes(bak(), bytes);
      }
    }
    if (c.part)
      testing::write_bytes(blob_temp_path(blob()), std::string("age-encryption.org/v1\n-> X25519 "));
    if (c.note)
      testing::write_bytes(exit_failure_path(dir.path()), std::string("encrypt on\nthe disk was full"));
    const auto before = folder_state(dir.path());

    auto handle = prepare(dir.path(), resolver());
    ASSERT_TRUE(handle.ok()) << handle.error().fmt();
    EXPECT_EQ(handle->left_over, c.expected);
    EXPECT_FALSE(path_exists(db())) << "no empty database made before the person chose";
    auto after_prepare = folder_state(dir.path());
    after_prepare.erase("vek.db.lock");
    EXPECT_EQ(after_prepare, before);
    if (c.note) {
      EXPECT_EQ(peek_exit_failure(dir.path())->what, "the disk was full");
    }

    if (c.expected == Leftover::OnlyBackup) {
      auto restored = restore_from_backup(*handle);
      if (c.damaged_bak) {
        ASSERT_FALSE(restored.ok());
        EXPECT_TRUE(restored.error().is<DataError::EncryptedDbUnreadable>()) << restored.error().fmt();
        EXPECT_NE(restored.error().fmt().find("the previous copy vek.db.age.bak does not open"),
                  std::string::npos)
            << restored.error().fmt();
        after_prepare = folder_state(dir.path());
        after_prepare.erase("vek.db.lock");
        EXPECT_EQ(after_prepare, before);
        continue;
      }
      ASSERT_TRUE(restored.ok()) << restored.error().fmt();
      EXPECT_EQ(marker_of(db()), "previous generation");
      const auto bak_before = testing::read_bytes(bak());
      ASSERT_TRUE(finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({})).ok());
      EXPECT_EQ(blob_marker(blob(), key, scratch), "previous generation");
      EXPECT_EQ(testing::read_bytes(bak()), bak_before) << "the copy restored from stays as it was";
      continue;
    }
    auto started = start_empty(*handle);
    ASSERT_TRUE(started.ok()) << started.error().fmt();
    EXPECT_EQ(started->has_value(), c.part);
    if (c.part) {
      EXPECT_TRUE((*started)->filename().string().starts_with("vek.db.age.tmp.kept-")) << **started;
      EXPECT_EQ(testing::read_text(**started), before.at("vek.db.age.tmp"));
    }
    EXPECT_EQ(std::filesystem::file_size(db()), 0u);
    make_db(db(), "started empty");
    ASSERT_TRUE(finish_on_exit(std::move(handle).value(), nullptr, true, fake_env({})).ok());
    EXPECT_EQ(blob_marker(blob(), key, scratch), "started empty");
    if (c.part) {
      EXPECT_TRUE(path_exists(**started)) << "no exit removes the part kept aside";
    }
  }
}

// With encryption off the copies go only beside the database they would be made from.
TEST_F(AtRestFixture, AnExitWithEncryptionOffKeepsTheCopiesWhenTheDatabaseIsGone) {
  seed_blob("previous");
  seed_next_blob("current");
  make_db(db(), "working");
  auto handle = prepare(dir.path(), resolver());
  ASSERT_TRUE(handle.ok());
  std::filesystem::remove(db());
  auto out = finish_on_exit(std::move(handle).value(), nullptr, true, encryption_env("off"));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(blob_marker(blob(), key, scratch), "current");
  EXPECT_EQ(blob_marker(bak(), key, scratch), "previous");
}

TEST(AtRestPaths, NamesAndFolders) {
  EXPECT_EQ(backup_path("/d/vek.db.age"), std::filesystem::path("/d/vek.db.age.bak"));
  TempDir dir;
  ASSERT_TRUE(create_data_dir(dir / "a/b").ok());
  EXPECT_EQ(mode_of(dir / "a"), 0700u);
  EXPECT_EQ(mode_of(dir / "a/b"), 0700u);
  EXPECT_TRUE(path_exists(dir / "a/b"));
  EXPECT_FALSE(path_exists(dir / "nope"));
  auto url = open_decrypted(dir / "missing.age", dir / "vek.db", AtRestKey{PassphraseKey{Secret("x")}});
  EXPECT_EQ(url.value(), "sqlite://" + (dir / "vek.db").string() + "?mode=rwc");
}

// ---- a copy that does not open ----

// The scrypt work factor of a passphrase copy raised to `log_n` in its header: a header that
// asks for more memory than is allowed, refused before any work.
void raise_work_factor(const std::filesystem::path& copy, int log_n) {
  std::string bytes = testing::read_text(copy);
  const size_t line = bytes.find("-> scrypt ");
  ASSERT_NE(line, std::string::npos);
  const size_t end = bytes.find('\n', line);
  const size_t space = bytes.rfind(' ', end);
  bytes.replace(space + 1, end - space - 1, std::to_string(log_n));
  testing::write_bytes(copy, bytes);
}

// Each way a copy fails to open is named as it is, and the start is offered the copy beside
// it that this key opens, the newest first: nothing changes until that is chosen.
TEST_F(AtRestFixture, EachCopyThatDoesNotOpenIsNamedAndTheCopyThatOpensIsOffered) {
  using Why = DataError::Unopened;
  const AtRestKey right{PassphraseKey{Secret("right")}};
  const AtRestKey typo{PassphraseKey{Secret("rihgt")}};
  const auto cut_to = [](size_t keep) {
    return [keep](const std::filesystem::path& p) {
      testing::write_bytes(p, testing::read_text(p).substr(0, keep));
    };
  };
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> damage;
    const AtRestKey* run_key;
    Why why;
  };
  const Case cases[] = {
      {"a wrong passphrase", [](const std::filesystem::path&) {}, &typo, Why::WrongKey},
      {"cut to one byte", cut_to(1), &right, Why::Unreadable},
      {"cut to half", [&](const std::filesystem::path& p) { cut_to(std::filesystem::file_size(p) / 2)(p); },
       &right, Why::Damaged},
      {"a bit flipped in the payload",
       [](const std::filesystem::path& p) {
         std::string bytes = testing::read_text(p);
         bytes[bytes.size() * 3 / 4] ^= 0x10;
         testing::write_bytes(p, bytes);
       },
       &right, Why::Damaged},
      {"a work factor over the limit", [](const std::filesystem::path& p) { raise_work_factor(p, 30); },
       &right, Why::TooMuchWork},
  };
  for (const Case& c : cases) {
    for (const bool with_bak : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (with_bak ? ", with the previous copy" : ", without it"));
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        std::filesystem::remove_all(e.path());
      if (with_bak) {
        seed_blob_under("previous", right);
        std::filesystem::rename(blob(), bak());
      }
      {
        // Large enough for several payload chunks.
        const auto src = scratch / "seed.db";
        std::filesystem::remove(src);
        make_db(src, "current");
        Sqlite(src).exec("CREATE TABLE pad(x BLOB); INSERT INTO pad VALUES (randomblob(300000))");
        ASSERT_TRUE(write_blob(blob(), src, right).ok());
      }
      c.damage(blob());
      const auto before = folder_state(dir.path());

      auto held = hold(dir.path(), [&c]() -> Result<AtRestKey, DataError> { return c.run_key->clone(); });
      ASSERT_TRUE(held.ok()) << held.error().fmt();
      auto opened = open_held(*held);
      ASSERT_FALSE(opened.ok());
      const auto* unopened = opened.error().as<DataError::EncryptedDbUnreadable>();
      ASSERT_NE(unopened, nullptr) << opened.error().debug();
      EXPECT_EQ(unopened->why, c.why) << unopened->message;
      auto other = other_copy(*held, opened.error());
      ASSERT_TRUE(other.ok()) << other.error().fmt();
      const bool offered = with_bak && c.run_key == &right;
      EXPECT_EQ(*other, offered ? OtherCopy::Backup : OtherCopy::None);
      auto after = folder_state(dir.path());
      after.erase("vek.db.lock");
      EXPECT_EQ(after, before) << "nothing changes before the person chooses";
      if (!offered) continue;

      auto aside =
          use_other_copy(*held, *other, unopened_blob_path(blob(), std::chrono::system_clock::now()));
      ASSERT_TRUE(aside.ok()) << aside.error().fmt();
      EXPECT_TRUE(aside->filename().string().starts_with("vek.db.age.unopened-")) << *aside;
      EXPECT_EQ(testing::read_text(*aside), before.at("vek.db.age")) << "the copy that does not open is kept";
      EXPECT_EQ(marker_of(db()), "previous");
      auto out = finish_on_exit(std::move(held).value(), nullptr, true, fake_env({}));
      ASSERT_TRUE(out.ok()) << out.error().fmt();
      EXPECT_EQ(blob_marker(blob(), right, scratch), "previous");
      EXPECT_EQ(testing::read_text(bak()), before.at("vek.db.age.bak")) << "the copy restored from stays";
      EXPECT_TRUE(path_exists(*aside));
    }
  }
}

// The copy replaced by one under another passphrase while a run had the plain database: the
// newer plain copy is offered to the key that opens the user's previous copy, never to a
// mistyped one, nor without a copy that shows the key is the user's.
TEST_F(AtRestFixture, APlainDatabaseBesideAForeignCopyIsOfferedOnlyToTheUsersKey) {
  const AtRestKey right{PassphraseKey{Secret("right")}};
  const AtRestKey typo{PassphraseKey{Secret("rihgt")}};
  const AtRestKey foreign{PassphraseKey{Secret("another machine")}};
  struct Case {
    const char* what;
    bool bak;
    const AtRestKey* run_key;
    OtherCopy offered;
  };
  const Case cases[] = {
      {"the user's passphrase, the previous copy there", true, &right, OtherCopy::Plain},
      {"a typo, the previous copy there", true, &typo, OtherCopy::None},
      {"the user's passphrase, no previous copy", false, &right, OtherCopy::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    if (c.bak) {
      seed_blob_under("previous", right);
      std::filesystem::rename(blob(), bak());
    }
    seed_blob_under("from another machine", foreign);
    make_db(db(), "latest");
    const auto before = folder_state(dir.path());

    auto held = hold(dir.path(), [&c]() -> Result<AtRestKey, DataError> { return c.run_key->clone(); });
    ASSERT_TRUE(held.ok()) << held.error().fmt();
    auto opened = open_held(*held);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().as<DataError::EncryptedDbUnreadable>()->why, DataError::Unopened::WrongKey);
    auto other = other_copy(*held, opened.error());
    ASSERT_TRUE(other.ok()) << other.error().fmt();
    EXPECT_EQ(*other, c.offered);
    auto after = folder_state(dir.path());
    after.erase("vek.db.lock");
    EXPECT_EQ(after, before);
    if (c.offered == OtherCopy::None) continue;

    auto aside = use_other_copy(*held, *other, unopened_blob_path(blob(), std::chrono::system_clock::now()));
    ASSERT_TRUE(aside.ok()) << aside.error().fmt();
    EXPECT_EQ(blob_marker(*aside, foreign, scratch), "from another machine");
    auto out = finish_on_exit(std::move(held).value(), nullptr, true, fake_env({}));
    ASSERT_TRUE(out.ok()) << out.error().fmt();
    EXPECT_EQ(blob_marker(blob(), right, scratch), "latest");
    EXPECT_EQ(blob_marker(bak(), right, scratch), "previous");
    EXPECT_FALSE(path_exists(db()));
  }
}

}  // namespace
}  // namespace vek::data::at_rest
