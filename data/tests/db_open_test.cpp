#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/db/db.h"
#include "data/db/migrations.h"
#include "data/private_file.h"
#include "data/tests/file_size_limit.h"
#include "db_fixture.h"
#include "log/log.h"

namespace vek::data::db {
namespace {

using namespace db_testing;

// PRAGMA data_version moves when another connection commits to the file.
int64_t data_version(sql::Connection& observer) { return scalar(observer, "PRAGMA data_version"); }

TEST(DbOpen, NewFileIsCreatedMigratedAndRepaired) {
  DbDir dir;
  auto pool = open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  auto conn = (*pool)->acquire();
  ASSERT_TRUE(conn.ok());
  sql::Connection& c = **conn;
  // A count and a maximum that are both 66 leave no room for a gap in versions 1 to 66. Adding a
  // migration means raising both, along with the 66 and 67 used in the newer-schema test.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM schema_migrations WHERE success = 1"), 66);
  EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM schema_migrations"), 66);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM schema_migrations WHERE execution_time < 0"), 0);
  // The repairs leave their marker even when they found nothing to do, hence the zero counts. The
  // marker is what shows that a repair has run on this file.
  EXPECT_EQ(setting(c, "post_migrate.dedup_transactions_v4_done"), "collapsed 0 duplicates");
  EXPECT_EQ(setting(c, "post_migrate.signed_transaction_signatures_done"), "rebuilt 0 signatures");
  EXPECT_EQ(setting(c, "post_migrate.drop_pre_ownership_splits_done"), "true");
  EXPECT_EQ(setting(c, "post_migrate.collapse_same_day_prices_done"), "true");
  EXPECT_EQ(setting(c, "post_migrate.watchlists_to_tags_done"), "migrated 0 tags");
  EXPECT_EQ(setting(c, "post_migrate.seed_watching_tag_done"), "done");
  EXPECT_EQ(setting(c, "migration.plaid_wiped"), std::nullopt);  // no aggregator table ever existed here
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('watchlists', 'plaid_items')"), 0);
  auto tag = rows(c, "SELECT id, name, pinned, sort_order FROM tags");
  ASSERT_EQ(tag.size(), 1u);
  EXPECT_EQ(text(tag[0], "name"), "Watching");
  EXPECT_TRUE(text(tag[0], "id").starts_with("tag-"));
  // Two columns joined into one string: pinned "1" followed by sort_order "0" gives "10", not the
  // number ten.
  EXPECT_EQ(text(tag[0], "pinned") + text(tag[0], "sort_order"), "10");
  auto audit = rows(c, "SELECT action, detail, actor FROM audit_log");
  // Seeding the tag is the only step that may leave an audit row on a new file; the other repairs
  // had nothing to change.
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(text(audit[0], "action"), "custom:tag.create");
  EXPECT_EQ(text(audit[0], "detail"), "seeded example tag 'Watching'");
  EXPECT_EQ(text(audit[0], "actor"), "user");
}

TEST(DbOpen, EveryPooledConnectionCarriesTheSettings) {
  DbDir dir;
  auto pool = open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok());
  auto a = (*pool)->acquire();
  // Taken while the first is still held, so the pool cannot hand out the same connection twice.
  auto b = (*pool)->acquire();  // a second, new connection
  ASSERT_TRUE(a.ok() && b.ok());
  for (sql::Connection* c : {&**a, &**b}) {
    // WAL mode is stored in the database file, but the settings below belong to a connection and
    // are lost with it, so each new connection has to set them again.
    EXPECT_EQ(text(rows(*c, "PRAGMA journal_mode")[0], "journal_mode"), "wal");
    EXPECT_EQ(scalar(*c, "PRAGMA synchronous"), 1);
    EXPECT_EQ(scalar(*c, "PRAGMA busy_timeout"), 5000);
    // A negative cache size counts KiB instead of pages: -8192 is 8 MiB whatever the page size.
    EXPECT_EQ(scalar(*c, "PRAGMA cache_size"), -8192);
    EXPECT_EQ(scalar(*c, "PRAGMA mmap_size"), 0);
    EXPECT_EQ(scalar(*c, "PRAGMA temp_store"), 2);
    EXPECT_EQ(scalar(*c, "PRAGMA foreign_keys"), 1);
  }
  EXPECT_EQ((*pool)->options().max_connections, 5u);
}

// The journal switch and every other set-up statement wait for a writer elsewhere: the
// timeout is on the connection before the first of them, read-only ones included.
TEST(DbOpen, ConnectionsWaitForLocksFromTheirFirstStatement) {
  DbDir dir;
  // Creates the file first, since neither mode in the loop may create it. The pool is a temporary
  // and is gone before the loop starts.
  ASSERT_TRUE(open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate).ok());
  for (sql::OpenMode mode : {sql::OpenMode::ReadWrite, sql::OpenMode::ReadOnly}) {
    // Opened directly, without configure_connection(), so the timeout found here can only come
    // from Connection::open() itself.
    auto c = sql::Connection::open(dir.file("vek.db"), mode);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(scalar(*c, "PRAGMA busy_timeout"), sql::kBusyTimeoutMs);
  }
  EXPECT_EQ(sql::kBusyTimeoutMs, 5000);
}

TEST(DbOpen, JournalThatStaysOutOfWalIsWarnedAboutAndKept) {
  log::Capture cap;
  // An in-memory database cannot use WAL. SQLite reports that by answering with the mode it kept,
  // "memory", and not with an error, so the set-up has to compare the answer to notice it.
  auto c = sql::Connection::open(":memory:", sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(configure_connection(*c).ok());
  auto recs = cap.records();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].level, log::Level::Warn);
  EXPECT_EQ(recs[0].target, "vek_data::db");
  EXPECT_EQ(recs[0].message, "PRAGMA journal_mode=WAL refused, falling back to default journal");
  EXPECT_EQ(recs[0].fields, (std::vector<std::pair<std::string, std::string>>{{"actual", "memory"}}));
  // Shows that the set-up went on to its other statements after the refusal.
  EXPECT_EQ(scalar(*c, "PRAGMA foreign_keys"), 1);
}

TEST(DbOpen, ReopeningACurrentDatabaseWritesNothing) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  ASSERT_TRUE(open(path, sql::OpenMode::ReadWriteCreate).ok());
  // Both readings must come from this one connection, as data_version values from different
  // connections cannot be compared. It is opened before the first reading so that its own set-up
  // is not counted.
  sql::Connection observer = connect(path);
  const int64_t before = data_version(observer);
  auto again = open(path, sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(again.ok()) << again.error().fmt();
  EXPECT_EQ(data_version(observer), before);
}

TEST(DbOpen, NewerSchemaIsRefusedBeforeAnyWrite) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    // Version 35 is chosen so that the teardown of the aggregator table would have work to do: if
    // it ran before the version check, it would leave its marker in the settings.
    sql::Connection c = at_version(path, 35);  // still has the aggregator table
    exec(c,
         "INSERT INTO schema_migrations (version, description, success, checksum, execution_time) "
         "VALUES (67, 'from the future', 1, x'00', 1)");
  }
  sql::Connection observer = connect(path);
  const int64_t before = data_version(observer);
  auto r = open(path, sql::OpenMode::ReadWriteCreate);
  ASSERT_FALSE(r.ok());
  // The database's version comes first, then the highest one this build knows: 67 is just one
  // above 66, the smallest step that must be refused.
  EXPECT_EQ(r.error(), DataError::newer_version(67, 66));
  EXPECT_EQ(r.error().fmt(),
            "database schema version 67 is newer than this build of Vek supports (66); update Vek instead of "
            "opening this database with an older version");
  EXPECT_EQ(data_version(observer), before);
  // Checked apart from data_version so that a failure names the teardown as the step that ran too
  // early.
  EXPECT_EQ(setting(observer, "migration.plaid_wiped"), std::nullopt);
}

TEST(DbOpen, EmptyHistoryPassesTheNewerSchemaCheck) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    // A history without rows has no highest version, and that must not be taken for a newer one:
    // the opening goes on and applies the migrations from the start.
    sql::Connection c = at_version(path, 0);  // the history table alone
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM schema_migrations"), 0);
  }
  EXPECT_TRUE(open(path, sql::OpenMode::ReadWriteCreate).ok());
}

TEST(DbOpen, HistoryThatDisagreesWithTheBuildFailsTheMigrator) {
  struct Case {
    const char* name;
    const char* tamper;
    const char* message;
  };
  // Each row damages one thing the migrator compares: the stored checksum, the success flag, and
  // whether the version is known to the build. Version 0 is lower than the others, so it passes
  // the newer-schema check and is caught by the migrator.
  const Case cases[] = {
      {"changed script", "UPDATE schema_migrations SET checksum = x'00' WHERE version = 5",
       "migration error: migration 5 was previously applied but has been modified"},
      {"half applied", "UPDATE schema_migrations SET success = 0 WHERE version = 9",
       "migration error: migration 9 is partially applied; fix it and remove its row from the "
       "schema_migrations table"},
      {"unknown version",
       "INSERT INTO schema_migrations (version, description, success, checksum, execution_time) "
       "VALUES (0, 'lost', 1, x'00', 1)",
       "migration error: migration 0 was previously applied but is missing in the resolved migrations"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new folder for each case, so that one case's damage or copy cannot reach the next.
    DbDir dir;
    const std::string path = dir.file("vek.db");
    {
      sql::Connection c = at_version(path, 10);
      exec(c, k.tamper);
    }
    auto r = open(path, sql::OpenMode::ReadWriteCreate);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().is<DataError::Migration>());
    EXPECT_EQ(r.error().fmt(), k.message);
    sql::Connection c = connect(path);
    // Versions 11 to 66 were pending, so a maximum still at 10 proves that the history is checked
    // before the first of them is applied.
    EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM schema_migrations"), 10);  // nothing later applied
  }
}

TEST(DbOpen, FailingScriptRollsBackOnlyItself) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    sql::Connection c = at_version(path, 17);
    // A stray index under the name migration 18 creates: its script fails half way.
    exec(c, "CREATE UNIQUE INDEX idx_transactions_signature ON transactions(id)");
  }
  auto r = open(path, sql::OpenMode::ReadWriteCreate);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(),
            "migration error: while executing migration 18: index idx_transactions_signature already exists");
  // The error names the copy taken before the first migration of this run.
  ASSERT_TRUE(r.error().is<DataError::Migration>());
  // The suffix is the version the file had before the run: 17 here, not the 18 that failed.
  EXPECT_EQ(r.error().as<DataError::Migration>()->backup, std::filesystem::path(path + ".pre-v17"));
  EXPECT_TRUE(std::filesystem::exists(path + ".pre-v17"));
  sql::Connection c = connect(path);
  EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM schema_migrations"), 17);
  // The column belongs to migration 18, so finding none shows that the part of the script that had
  // run was undone with the rest.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM pragma_table_info('transactions') WHERE name = 'signature'"), 0);
}

TEST(DbOpen, AnExistingDatabaseIsCopiedBeforeItsFirstPendingMigrationUntilItIsCurrent) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    sql::Connection c = at_version(path, 10);
    exec(c,
         "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
         "('A', 'i', 'brokerage', 'manual', 't')");
    // Migration 18 fails on this stray index, so the copy stays for the person to go back to.
    exec(c, "CREATE UNIQUE INDEX idx_transactions_signature ON transactions(id)");
  }
  // Starts after the set-up, so the count further down covers only the failed opening.
  log::Capture cap;
  ASSERT_FALSE(open(path, sql::OpenMode::ReadWriteCreate).ok());
  const std::string copy = path + ".pre-v10";
  ASSERT_TRUE(std::filesystem::exists(copy));
  // The mask keeps just the permission bits, and the comparison is exact: the owner may read and
  // write, and nobody else has access.
  EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(std::filesystem::exists(copy + ".tmp"));
  {
    // The copy is the database as it was, the row committed through the log included.
    sql::Connection kept = connect(copy);
    EXPECT_EQ(scalar(kept, "SELECT MAX(version) FROM schema_migrations"), 10);
    EXPECT_EQ(scalar(kept, "SELECT COUNT(*) FROM accounts"), 1);
    EXPECT_EQ(text(rows(kept, "PRAGMA integrity_check")[0], "integrity_check"), "ok");
  }
  EXPECT_EQ(cap.count("kept a copy of the database before migrating it"), 1u);

  // Once the database is current the copy is only a second, unencrypted portfolio beside the
  // sealed one: it goes, as does a copy an older build left at an earlier version.
  {
    sql::Connection c = connect(path);
    // Removes what made migration 18 fail, so the next opening can run to the end.
    exec(c, "DROP INDEX idx_transactions_signature");
  }
  ASSERT_TRUE(private_file::write_flushed(dir.file("vek.db.pre-v7"), {}).ok());
  // Shares the beginning ".pre-v" with real copies but has no version number after it, so the
  // clean-up must leave it alone.
  ASSERT_TRUE(private_file::write_flushed(dir.file("vek.db.pre-view"), {}).ok());
  ASSERT_TRUE(open(path, sql::OpenMode::ReadWriteCreate).ok());
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(dir.file("vek.db.pre-v7")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("vek.db.pre-view"))) << "only the copies' own names";
  {
    sql::Connection c = connect(path);
    // The account added at version 10 came through the later migrations.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM accounts"), 1);
  }

  // Nothing pending, nothing copied; a new file has nothing to keep.
  ASSERT_TRUE(open(path, sql::OpenMode::ReadWriteCreate).ok());
  ASSERT_TRUE(open(dir.file("new.db"), sql::OpenMode::ReadWriteCreate).ok());
  size_t copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
    copies += entry.path().filename().string().find(".pre-v") != std::string::npos;
  // The one match is the planted "vek.db.pre-view", which contains ".pre-v" too; a copy made by
  // either opening above would raise the count to 2.
  EXPECT_EQ(copies, 1u);
}

// A full disk while the copy is written stops the opening before anything changed, and
// leaves no part of the copy, nor the journal SQLite kept for it, behind.
TEST(DbOpen, AFullDiskWhileTheCopyIsWrittenLeavesNoPartOfIt) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    sql::Connection c = at_version(path, 10);
    // 400000 random bytes make the database far larger than the 65536 allowed below, so the copy
    // is sure to hit the limit.
    exec(c, "CREATE TABLE pad(x BLOB); INSERT INTO pad VALUES (randomblob(400000))");
  }
  // Matching on the prefix takes in the finished copy, its .tmp form and the journal beside that.
  auto copy_parts = [&] {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
      if (entry.path().filename().string().starts_with("vek.db.pre-v"))
        out.push_back(entry.path().filename());
    return out;
  };
  {
    // Writes past 64 KiB fail with EFBIG while this scope lasts, as on a full disk.
    const data::testing::FileSizeLimit limit(64 * 1024);
    auto r = open(path, sql::OpenMode::ReadWriteCreate);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(
        r.error().fmt().starts_with("io error: cannot keep a copy of the database before migrating it"))
        << r.error().fmt();
  }
  EXPECT_EQ(copy_parts(), std::vector<std::string>{});
  sql::Connection c = connect(path);
  // Still at 10: without a copy, not even the first pending migration was applied.
  EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM schema_migrations"), 10);

  // Parts a stopped attempt left are cleared by the next one, which then keeps its copy.
  for (const char* part : {"vek.db.pre-v10.tmp", "vek.db.pre-v10.tmp-journal"})
    ASSERT_TRUE(private_file::write_flushed(dir.file(part), {}).ok());
  // A run that succeeds would remove its copy at the end, so a failure is arranged to keep it
  // visible for the last check.
  exec(c, "CREATE UNIQUE INDEX idx_transactions_signature ON transactions(id)");  // migration 18 fails
  ASSERT_FALSE(open(path, sql::OpenMode::ReadWriteCreate).ok());
  EXPECT_EQ(copy_parts(), std::vector<std::string>{"vek.db.pre-v10"});
}

TEST(DbOpen, MissingFileOpensOnlyWhenCreationIsAllowed) {
  DbDir dir;
  const std::string path = dir.file("missing.db");
  // ReadWrite does not create files, so a wrong path gives an error, and the check below makes
  // sure that no empty database is left there.
  auto missing = open(path, sql::OpenMode::ReadWrite);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().fmt(), "database error: unable to open database file");
  EXPECT_EQ(missing.error().as<DataError::Db>()->code, SQLITE_CANTOPEN);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(open(path, sql::OpenMode::ReadWriteCreate).ok());
  // Depends on the line before, which created the file; the same mode failed at the start of the
  // test.
  EXPECT_TRUE(open(path, sql::OpenMode::ReadWrite).ok());
}

}  // namespace
}  // namespace vek::data::db
