#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "data/sql.h"
#include "db_fixture.h"

namespace vek::data::sql {
namespace {

using db_testing::DbDir;

TEST(Sql, ValuesRoundTripByStorageClass) {
  DbDir dir;
  auto c = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute("CREATE TABLE t (a, b, c, d, e, f)").ok());
  std::optional<std::string> absent;
  ASSERT_TRUE(c->execute("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
                         {int64_t{-9007199254740993}, 1.5, std::string_view("caf\xC3\xA9\0x", 6),
                          Blob{0, 1, 255}, absent, true})
                  .ok());
  auto row = c->query_row("SELECT a, b, c, d, e, f FROM t");
  ASSERT_TRUE(row.ok() && *row);
  const Row& r = **row;
  EXPECT_EQ(*r.get<int64_t>("a"), -9007199254740993);
  EXPECT_EQ(*r.get<double>("b"), 1.5);
  EXPECT_EQ(*r.get<std::string>("c"), std::string("caf\xC3\xA9\0x", 6));  // embedded NUL kept
  EXPECT_EQ(*r.get<Blob>("d"), (Blob{0, 1, 255}));
  EXPECT_TRUE(r.find("e")->is_null());
  EXPECT_EQ(*r.get<int64_t>("f"), 1);
  // Integers read as text the way SQLite would give them; NULL is not text.
  EXPECT_EQ(*r.get<std::string>("a"), "-9007199254740993");
  EXPECT_FALSE(r.get<std::string>("e").ok());
  EXPECT_EQ(*r.get<std::optional<std::string>>("e"), std::nullopt);
  EXPECT_EQ(r.get<int64_t>("c").error(),
            (Error{SQLITE_MISMATCH, "column `c`: expected INTEGER, found TEXT"}));
  EXPECT_EQ(r.get<std::string>("zz").error(), (Error{SQLITE_RANGE, "no column `zz` in the result"}));
  EXPECT_EQ(*r.get<std::optional<int64_t>>("a"), -9007199254740993);
  EXPECT_EQ(*r.get<std::optional<Blob>>("e"), std::nullopt);
  EXPECT_EQ(*r.get<double>("a"), -9007199254740993.0);  // INTEGER reads as REAL too
}

// A visit's view gives each row's own storage classes: a column's class changes from row to
// row, in the columns whose types the view keeps for a row and in one past them. A cell read
// first gives the same class and text as the calls after it.
TEST(Sql, AVisitedRowHasItsOwnColumnTypes) {
  DbDir dir;
  auto c = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute("CREATE TABLE t (n INTEGER PRIMARY KEY, v)").ok());
  const std::vector<Value> values = {
      Value(int64_t{7}),      Value(std::string("7")),      Value(), Value(2.5), Value(Blob{0, 9}),
      Value(std::string("")), Value(std::string("a\0b", 3))};
  for (size_t i = 0; i < values.size(); ++i)
    ASSERT_TRUE(c->execute("INSERT INTO t VALUES (?, ?)", {static_cast<int64_t>(i), values[i]}).ok());
  // The value at columns 0 and 1 and again at column 20, past the types the view keeps: at
  // 0 and 20 its type asked twice before it is read, at 1 its cell read first.
  std::string columns = "v, v";
  for (int k = 2; k < 20; ++k) columns += ", n";
  auto st = c->cached("SELECT " + columns + ", v FROM t ORDER BY n");
  ASSERT_TRUE(st.ok());
  size_t row = 0;
  ASSERT_TRUE((*st)
                  ->visit({},
                          [&](const RowView& v) {
                            const Value& want = values[row++];
                            const std::string* text = want.text();
                            const std::string_view want_text =
                                text ? std::string_view(*text) : std::string_view();
                            // All of them in one call first, then each way again below.
                            std::array<RowView::Cell, 21> cells;
                            v.cells(cells);
                            for (size_t col : {size_t{0}, size_t{1}, size_t{20}}) {
                              EXPECT_EQ(cells[col].type, want.type()) << row << " " << col;
                              EXPECT_EQ(cells[col].text, want_text) << row << " " << col;
                            }
                            auto check_cell = [&](size_t col) {
                              const RowView::Cell cell = v.cell(col);
                              EXPECT_EQ(cell.type, want.type()) << row << " " << col;
                              EXPECT_EQ(cell.text, want_text) << row << " " << col;
                            };
                            for (size_t col : {size_t{0}, size_t{1}, size_t{20}}) {
                              if (col == 1) check_cell(col);
                              EXPECT_EQ(v.type(col), want.type()) << row << " " << col;
                              EXPECT_EQ(v.type(col), want.type()) << row << " " << col;
                              EXPECT_EQ(v.text(col), want_text) << row << " " << col;
                              EXPECT_EQ(v.row().at(col), want) << row << " " << col;
                              check_cell(col);
                            }
                            return true;
                          })
                  .ok());
  EXPECT_EQ(row, values.size());
}

TEST(Sql, StatementMisuseIsAnErrorNotASilentPartialRun) {
  DbDir dir;
  auto c = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute("CREATE TABLE t (a)").ok());
  // A second statement would be dropped by prepare: refused instead.
  EXPECT_FALSE(c->execute("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)").ok());
  EXPECT_TRUE(c->query("SELECT a FROM t; -- trailing comment\n").ok());
  auto wrong = c->execute("INSERT INTO t VALUES (?)", {1, 2});
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().message, "statement takes 1 parameters, 2 given");
  auto bad = c->execute("INSERT INTO nope VALUES (1)");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "no such table: nope");
  EXPECT_EQ(c->query("SELECT a FROM t")->size(), 0u);
  // A batch stops at its first failing statement; the ones before it ran.
  auto batch =
      c->execute_batch("INSERT INTO t VALUES (1); INSERT INTO nope VALUES (2); INSERT INTO t VALUES (3);");
  EXPECT_FALSE(batch.ok());
  EXPECT_EQ(c->query("SELECT a FROM t")->size(), 1u);
}

TEST(Sql, CachedStatementsAreReusedAndLeaveNoLockBehind) {
  DbDir dir;
  const std::string path = dir.file("t.db");
  auto c = Connection::open(path, OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute_batch("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2), (3);").ok());
  auto first = c->cached("SELECT a FROM t ORDER BY a");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*c->cached("SELECT a FROM t ORDER BY a"), *first);
  EXPECT_EQ(*(*first)->query_row().value()->get<int64_t>("a"), 1);
  // The statement stopped after one row was reset: another connection may write at once
  // (the rollback journal would refuse while a read is open).
  auto other = Connection::open(path, OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok());
  EXPECT_TRUE(other->execute("INSERT INTO t VALUES (4)").ok());
  // A change of schema is picked up by the kept statement.
  ASSERT_TRUE(c->execute("ALTER TABLE t ADD COLUMN b DEFAULT 'x'").ok());
  EXPECT_EQ((*c->cached("SELECT * FROM t ORDER BY a"))->query()->size(), 4u);
  // A text that does not prepare is not kept; the error comes back each time.
  EXPECT_FALSE(c->cached("SELECT nope FROM t").ok());
  EXPECT_EQ(c->cached("SELECT nope FROM t").error().message, "no such column: nope");
  // Past the cache's size the least recently used goes and is prepared again on demand.
  for (size_t i = 0; i <= Connection::kStatementCacheSize; ++i)
    ASSERT_TRUE(c->cached("SELECT " + std::to_string(i)).ok());
  auto again = c->cached("SELECT a FROM t ORDER BY a");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)->query()->size(), 4u);
}

TEST(Sql, FailedCallsKeepSqliteCode) {
  DbDir dir;
  const std::string path = dir.file("t.db");
  auto c = Connection::open(path, OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute_batch("CREATE TABLE t (a UNIQUE); INSERT INTO t VALUES (1);").ok());
  auto dup = c->execute("INSERT INTO t VALUES (1)");
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.error().primary(), SQLITE_CONSTRAINT);
  EXPECT_EQ(dup.error().code, SQLITE_CONSTRAINT_UNIQUE);

  auto other = Connection::open(path, OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok());
  auto tx = other->begin();
  ASSERT_TRUE(tx.ok());
  auto busy = c->execute("INSERT INTO t VALUES (2)");
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error().primary(), SQLITE_BUSY);
  ASSERT_TRUE(tx->rollback().ok());

  ASSERT_TRUE(c->execute_batch("PRAGMA max_page_count = 2").ok());
  auto full = c->execute("INSERT INTO t VALUES (zeroblob(100000))");
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().primary(), SQLITE_FULL);
}

TEST(Sql, TransactionRollsBackUnlessCommitted) {
  DbDir dir;
  auto c = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute("CREATE TABLE t (a)").ok());
  {
    auto tx = c->begin();
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(tx->conn().execute("INSERT INTO t VALUES (1)").ok());
    EXPECT_TRUE(c->in_transaction());
  }
  EXPECT_FALSE(c->in_transaction());
  EXPECT_EQ(c->query("SELECT a FROM t")->size(), 0u);
  {
    auto tx = c->begin();
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(tx->conn().execute("INSERT INTO t VALUES (2)").ok());
    ASSERT_TRUE(tx->commit().ok());
    EXPECT_FALSE(tx->commit().ok());  // only once
  }
  EXPECT_EQ(c->query("SELECT a FROM t")->size(), 1u);
}

TEST(Sql, WorkAfterACommitRunsOnceItLandsAndARollbackDropsIt) {
  DbDir dir;
  auto c = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute("CREATE TABLE t (a)").ok());
  std::vector<std::string> ran;
  c->after_commit([&] { ran.push_back("outside"); });
  EXPECT_EQ(ran, std::vector<std::string>{"outside"});
  {
    auto tx = c->begin();
    ASSERT_TRUE(tx.ok());
    tx->conn().after_commit([&] { ran.push_back("rolled back"); });
  }
  {
    auto tx = c->begin();
    ASSERT_TRUE(tx.ok());
    tx->conn().after_commit([&] { ran.push_back("rolled back by hand"); });
    ASSERT_TRUE(tx->rollback().ok());
  }
  EXPECT_EQ(ran.size(), 1u);
  auto tx = c->begin();
  ASSERT_TRUE(tx.ok());
  ASSERT_TRUE(tx->conn().execute("INSERT INTO t VALUES (1)").ok());
  tx->conn().after_commit([&] {
    // What it follows is there for every reader.
    auto other = Connection::open(dir.file("t.db"), OpenMode::ReadOnly);
    ASSERT_TRUE(other.ok());
    ran.push_back("committed " + std::to_string(other->query("SELECT a FROM t")->size()));
  });
  EXPECT_EQ(ran.size(), 1u);
  ASSERT_TRUE(tx->commit().ok());
  EXPECT_EQ(ran, (std::vector<std::string>{"outside", "committed 1"}));
}

TEST(Sql, ReadOnlyConnectionRefusesWrites) {
  DbDir dir;
  {
    auto c = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c->execute("CREATE TABLE t (a)").ok());
  }
  auto ro = Connection::open(dir.file("t.db"), OpenMode::ReadOnly);
  ASSERT_TRUE(ro.ok());
  EXPECT_EQ(*ro->query_row("PRAGMA query_only").value()->get<int64_t>("query_only"), 1);
  EXPECT_TRUE(ro->query("SELECT a FROM t").ok());
  EXPECT_FALSE(ro->execute("INSERT INTO t VALUES (1)").ok());
  // Even with query_only switched off, the file handle itself is read-only.
  ASSERT_TRUE(ro->execute_batch("PRAGMA query_only=OFF").ok());
  auto w = ro->execute("INSERT INTO t VALUES (1)");
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().message, "attempt to write a readonly database");

  EXPECT_FALSE(Connection::open(dir.file("missing.db"), OpenMode::ReadWrite).ok());
}

// A commit of this process's connections is counted for its file, one of a connection
// opened elsewhere (as another program's) is not: the two are told apart by it.
TEST(Sql, OwnCommitsAreCountedPerFileAndAnotherProgramsAreNot) {
  DbDir dir;
  auto c = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
  auto other_file = Connection::open(dir.file("u.db"), OpenMode::ReadWriteCreate);
  ASSERT_TRUE(c.ok() && other_file.ok());
  ASSERT_TRUE(c->execute("CREATE TABLE t (a)").ok());
  const std::string file = c->path();
  const uint64_t before = own_commits(file);
  ASSERT_TRUE(c->execute("INSERT INTO t VALUES (1)").ok());  // a commit of its own
  {
    auto tx = c->begin();
    ASSERT_TRUE(tx.ok() && tx->conn().execute("INSERT INTO t VALUES (2)").ok());
    ASSERT_TRUE(tx->commit().ok());
  }
  {
    auto tx = c->begin();
    ASSERT_TRUE(tx.ok() && tx->conn().execute("INSERT INTO t VALUES (3)").ok());
  }  // rolled back
  ASSERT_TRUE(other_file->execute("CREATE TABLE u (a)").ok());
  EXPECT_EQ(own_commits(file), before + 2);

  sqlite3* elsewhere = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &elsewhere, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(elsewhere, "INSERT INTO t VALUES (4)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(elsewhere);
  EXPECT_EQ(own_commits(file), before + 2);
  EXPECT_EQ(c->query("SELECT a FROM t")->size(), 3u);
}

// A file layer that lets a test act while a commit writes its log: that is after the
// commit was announced and before any other connection can see it.
namespace wal_pause {

struct File {
  sqlite3_file base;
  sqlite3_file* real;
  bool wal;
};
std::function<int()> on_wal_write;  // what a write to a log does instead, when set
sqlite3_vfs* real_vfs = nullptr;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return real(f)->pMethods->xRead(real(f), b, n, o);
    },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      if (reinterpret_cast<File*>(f)->wal && on_wal_write)
        if (const int rc = std::exchange(on_wal_write, nullptr)(); rc != SQLITE_OK) return rc;
      return real(f)->pMethods->xWrite(real(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); },
    [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); },
    [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); },
    [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int pg, int sz, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, out);
    },
    [](sqlite3_file* f, int off, int n, int flags) {
      return real(f)->pMethods->xShmLock(real(f), off, n, flags);
    },
    [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
      return real(f)->pMethods->xFetch(real(f), o, n, out);
    },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); },
};

// Made the default file layer while it lives, so Connection::open goes through it.
struct Installed {
  sqlite3_vfs vfs{};
  Installed() {
    real_vfs = sqlite3_vfs_find(nullptr);
    vfs = *real_vfs;
    vfs.zName = "wal-pause";
    vfs.pNext = nullptr;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real_vfs->szOsFile;
    vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
      auto* mine = reinterpret_cast<File*>(f);
      mine->real = reinterpret_cast<sqlite3_file*>(mine + 1);
      mine->wal = (flags & SQLITE_OPEN_WAL) != 0;
      const int rc = real_vfs->xOpen(real_vfs, name, mine->real, flags, out);
      mine->base.pMethods = rc == SQLITE_OK && mine->real->pMethods ? &kMethods : nullptr;
      return rc;
    };
    sqlite3_vfs_register(&vfs, 1);
  }
  ~Installed() {
    on_wal_write = nullptr;
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(real_vfs, 1);
  }
};

}  // namespace wal_pause

// A commit is counted only once it shows to other connections: a look at the file taken
// while it is on its way sees neither the commit nor a count of it (else the next look,
// seeing the commit, would take it for another program's), and a commit that fails is not
// counted at all.
TEST(Sql, OwnCommitIsCountedOnceItLandsAndNotWhenItFails) {
  struct Case {
    const char* what;
    int write_result;
    uint64_t counted;
  };
  for (const Case& c : {Case{"landed", SQLITE_OK, 1}, Case{"failed writing", SQLITE_IOERR_WRITE, 0}}) {
    SCOPED_TRACE(c.what);
    DbDir dir;
    wal_pause::Installed installed;
    auto writer = Connection::open(dir.file("t.db"), OpenMode::ReadWriteCreate);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer->execute_batch("PRAGMA journal_mode=WAL; CREATE TABLE t (a)").ok());
    const std::string file = writer->path();
    auto reader = Connection::open(file, OpenMode::ReadOnly);
    ASSERT_TRUE(reader.ok());

    const uint64_t before = own_commits(file);
    std::optional<uint64_t> counted_on_its_way;
    std::optional<int64_t> rows_seen_on_its_way;
    wal_pause::on_wal_write = [&] {
      counted_on_its_way = own_commits(file);
      auto rows = reader->query_row("SELECT count(*) FROM t");
      if (rows.ok() && *rows) rows_seen_on_its_way = *(**rows).at(0).integer();
      return c.write_result;
    };
    EXPECT_EQ(writer->execute("INSERT INTO t VALUES (1)").ok(), c.write_result == SQLITE_OK);
    ASSERT_TRUE(counted_on_its_way.has_value()) << "the commit wrote no log";
    EXPECT_EQ(rows_seen_on_its_way, 0);
    EXPECT_EQ(*counted_on_its_way, before);
    EXPECT_EQ(own_commits(file), before + c.counted);
  }
}

PoolOptions small_pool(const std::string& path, size_t max) {
  PoolOptions o;
  o.path = path;
  o.max_connections = max;
  o.acquire_timeout = std::chrono::milliseconds(100);
  return o;
}

TEST(Pool, LendsAtMostMaxConnectionsAndTimesOut) {
  DbDir dir;
  auto pool = Pool::open(small_pool(dir.file("p.db"), 2));
  ASSERT_TRUE(pool.ok());
  EXPECT_EQ((*pool)->open_connections(), 1u);  // the check connection, kept idle
  auto a = (*pool)->acquire();
  auto b = (*pool)->acquire();
  ASSERT_TRUE(a.ok() && b.ok());
  auto c = (*pool)->acquire();
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error().message, "timed out waiting for a free database connection");
  { auto drop = std::move(*a); }
  EXPECT_TRUE((*pool)->acquire().ok());
  EXPECT_EQ((*pool)->open_connections(), 2u);
}

// A try lends what is free now and otherwise gives none at once: never past the limit,
// never before a caller already waiting, and an error once the pool is closed.
TEST(Pool, ATryLendsOnlyWhatIsFreeNowAndNeverGoesBeforeAWaiter) {
  DbDir dir;
  auto opts = small_pool(dir.file("p.db"), 2);
  opts.acquire_timeout = std::chrono::seconds(5);
  auto pool = Pool::open(opts);
  ASSERT_TRUE(pool.ok());
  auto idle = (*pool)->try_acquire();  // the kept check connection
  ASSERT_TRUE(idle.ok() && idle->has_value());
  auto opened = (*pool)->try_acquire();  // a new one, under the limit
  ASSERT_TRUE(opened.ok() && opened->has_value());
  auto none = (*pool)->try_acquire();
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ((*pool)->open_connections(), 2u);

  std::thread waiter([&] { EXPECT_TRUE((*pool)->acquire().ok()); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((*pool)->waiting_callers() < 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_EQ((*pool)->waiting_callers(), 1u);
  auto behind = (*pool)->try_acquire();
  ASSERT_TRUE(behind.ok());
  EXPECT_FALSE(behind->has_value()) << "the waiter came first";
  { auto drop = std::move(**idle); }
  waiter.join();
  auto freed = (*pool)->try_acquire();
  ASSERT_TRUE(freed.ok());
  EXPECT_TRUE(freed->has_value()) << "the waiter gave its connection back";

  (*pool)->close();
  EXPECT_FALSE((*pool)->try_acquire().ok());
}

TEST(Pool, ServesWaitersInArrivalOrder) {
  DbDir dir;
  auto opts = small_pool(dir.file("p.db"), 1);
  opts.acquire_timeout = std::chrono::seconds(5);
  auto pool = Pool::open(opts);
  ASSERT_TRUE(pool.ok());
  auto held = (*pool)->acquire();
  ASSERT_TRUE(held.ok());
  std::mutex mu;
  std::vector<int> order;
  auto waiter = [&](int who) {
    auto c = (*pool)->acquire();
    ASSERT_TRUE(c.ok());
    std::lock_guard lock(mu);
    order.push_back(who);
  };
  // Each waiter is seen queued before the next one comes.
  auto queued = [&](size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((*pool)->waiting_callers() < n && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    return (*pool)->waiting_callers() == n;
  };
  std::thread first(waiter, 1);
  EXPECT_TRUE(queued(1));
  std::thread second(waiter, 2);
  EXPECT_TRUE(queued(2));
  { auto drop = std::move(*held); }
  first.join();
  second.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Pool, SetUpRunsOnEveryNewConnectionAndItsFailureRefusesIt) {
  DbDir dir;
  std::atomic<int> setups{0};
  std::atomic<bool> fail{false};
  auto opts = small_pool(dir.file("p.db"), 3);
  opts.idle_timeout = std::chrono::milliseconds(0);  // every idle connection is stale at once
  opts.on_connect = [&](Connection& c) -> SqlResult<vek::Unit> {
    ++setups;
    if (fail) return Err(Error{1, "set-up refused"});
    return c.execute_batch("CREATE TEMP TABLE marker (a)");
  };
  auto pool = Pool::open(opts);
  ASSERT_TRUE(pool.ok());
  {
    auto c = (*pool)->acquire();
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE((*c)->query("SELECT * FROM temp.marker").ok());
  }
  EXPECT_EQ(setups, 2);  // the idle one had expired and was replaced
  fail = true;
  auto refused = (*pool)->acquire();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "set-up refused");
  EXPECT_EQ((*pool)->open_connections(), 0u);
}

// Puts another database at `path` by a rename (a sync client restoring an old copy), or
// removes the file there; true when done.
bool replace_or_remove(DbDir& dir, const std::string& path, bool replace) {
  if (!replace) return std::remove(path.c_str()) == 0;
  {
    auto other = Connection::open(dir.file("other.db"), OpenMode::ReadWriteCreate);
    if (!other || !other->execute_batch("CREATE TABLE t (a); INSERT INTO t VALUES ('theirs')")) return false;
  }
  return std::rename(dir.file("other.db").c_str(), path.c_str()) == 0;
}

// A pool of three whose every connection is past its age once it comes back.
PoolOptions aging_pool(const std::string& path) {
  PoolOptions options = small_pool(path, 3);
  options.max_lifetime = std::chrono::milliseconds(0);
  options.idle_timeout = std::chrono::milliseconds(0);
  return options;
}

// The pool still reaches the row the run wrote to the file it opened.
void expect_reaches_ours(Pool& pool) {
  auto again = pool.acquire();
  ASSERT_TRUE(again.ok()) << again.error().message;
  auto row = again->conn().query_row("SELECT a FROM t");
  ASSERT_TRUE(row.ok() && *row);
  EXPECT_EQ(*(*row)->get<std::string>("a"), "ours");
}

// Another file put at the pool's path (a sync client restoring an old copy), or none left
// there: no new connection is opened, where it opened the other file (or made an empty one) and
// split the run's reads and writes between two databases. The connections already open go on
// with the file the pool opened, are waited for, and are kept past their age: they are the only
// way left to its data. A wait that ends says why, not as a busy database.
TEST(Pool, ANewConnectionOpensOnlyTheFileThePoolOpened) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    DbDir dir;
    const std::string path = dir.file("p.db");
    auto pool = Pool::open(aging_pool(path));
    ASSERT_TRUE(pool.ok());
    {
      auto held = (*pool)->acquire();
      ASSERT_TRUE(held.ok());
      ASSERT_TRUE(held->conn().execute_batch("CREATE TABLE t (a); INSERT INTO t VALUES ('ours')").ok());
      ASSERT_TRUE(replace_or_remove(dir, path, replaced));
      auto now = (*pool)->try_acquire();
      ASSERT_TRUE(now.ok());
      EXPECT_FALSE(now->has_value());
      auto fresh = (*pool)->acquire();
      ASSERT_FALSE(fresh.ok());
      EXPECT_EQ(fresh.error().code, SQLITE_CANTOPEN);
      EXPECT_EQ(
          fresh.error().message,
          path + " is no longer the database Vek opened: something replaced or removed it while Vek runs");
      EXPECT_EQ(std::ifstream(path).good(), replaced) << "no empty database made at the path";
    }
    EXPECT_EQ((*pool)->open_connections(), 1u) << "the connection to the opened file is kept";
    expect_reaches_ours(**pool);
  }
}

// A file layer that runs `on_main_open` as a database file is opened, before the open: what
// another program does after the pool looked at the path and before the file is opened.
namespace open_pause {

std::function<void()> on_main_open;
sqlite3_vfs* real_vfs = nullptr;

struct Installed {
  sqlite3_vfs vfs{};
  Installed() {
    real_vfs = sqlite3_vfs_find(nullptr);
    vfs = *real_vfs;
    vfs.zName = "open-pause";
    vfs.pNext = nullptr;
    vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
      if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && on_main_open) std::exchange(on_main_open, nullptr)();
      return real_vfs->xOpen(real_vfs, name, f, flags, out);
    };
    sqlite3_vfs_register(&vfs, 1);
  }
  ~Installed() {
    on_main_open = nullptr;
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(real_vfs, 1);
  }
};

}  // namespace open_pause

// The file removed between the pool's look at the path and a new connection's open, with its
// log left (a clean-up of vek.db alone): the open finds no file and says the database went,
// where it made an empty database at the path that the quit then took for another program's.
TEST(Pool, AFileRemovedAsANewConnectionOpensIsNotMadeAgain) {
  DbDir dir;
  const std::string path = dir.file("p.db");
  auto pool = Pool::open(aging_pool(path));
  ASSERT_TRUE(pool.ok());
  open_pause::Installed installed;
  auto held = (*pool)->acquire();
  ASSERT_TRUE(held.ok());
  ASSERT_TRUE(held->conn()
                  .execute_batch("PRAGMA journal_mode=WAL; CREATE TABLE t (a); INSERT INTO t VALUES ('ours')")
                  .ok());
  open_pause::on_main_open = [&] { EXPECT_EQ(std::remove(path.c_str()), 0); };
  auto fresh = (*pool)->acquire();
  EXPECT_FALSE(open_pause::on_main_open) << "no new connection was opened";
  ASSERT_FALSE(fresh.ok());
  EXPECT_EQ(fresh.error().code, SQLITE_CANTOPEN);
  EXPECT_EQ(fresh.error().message,
            path + " is no longer the database Vek opened: something replaced or removed it while Vek runs");
  EXPECT_FALSE(std::ifstream(path).good()) << "no empty database made at the path";
  auto row = held->conn().query_row("SELECT a FROM t");
  ASSERT_TRUE(row.ok() && *row);
  EXPECT_EQ(*(**row).get<std::string>("a"), "ours");
}

// A connection past its age is closed only once the one replacing it is open, and the last
// one stays when it comes back past its age: the file is never without a connection, so one
// replaced or removed while nothing is lent still has its data reached, where the pool had
// closed them all and the data went with the file.
TEST(Pool, TheFileIsNeverLeftWithoutAConnection) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    DbDir dir;
    const std::string path = dir.file("p.db");
    auto pool = Pool::open(aging_pool(path));
    ASSERT_TRUE(pool.ok());
    // The second takes a new connection for the stale one, and both come back past their age.
    for (const char* sql : {"CREATE TABLE t (a); INSERT INTO t VALUES ('ours')", "SELECT 1"}) {
      auto c = (*pool)->acquire();
      ASSERT_TRUE(c.ok());
      ASSERT_TRUE(c->conn().execute_batch(sql).ok());
    }
    EXPECT_EQ((*pool)->open_connections(), 1u);
    ASSERT_TRUE(replace_or_remove(dir, path, replaced));
    expect_reaches_ours(**pool);
  }
}

TEST(Pool, ConnectionComesBackOutsideAnyTransaction) {
  DbDir dir;
  auto pool = Pool::open(small_pool(dir.file("p.db"), 1));
  ASSERT_TRUE(pool.ok());
  {
    auto c = (*pool)->acquire();
    ASSERT_TRUE((*c)->execute("CREATE TABLE t (a)").ok());
    ASSERT_TRUE((*c)->execute_batch("BEGIN; INSERT INTO t VALUES (1);").ok());
  }
  auto c = (*pool)->acquire();
  ASSERT_TRUE(c.ok());
  EXPECT_FALSE((*c)->in_transaction());
  EXPECT_EQ((*c)->query("SELECT a FROM t")->size(), 0u);
}

TEST(Pool, ClosedPoolLendsNothing) {
  DbDir dir;
  auto pool = Pool::open(small_pool(dir.file("p.db"), 2));
  ASSERT_TRUE(pool.ok());
  auto lent = (*pool)->acquire();
  (*pool)->close();
  EXPECT_FALSE((*pool)->acquire().ok());
  EXPECT_EQ((*pool)->open_connections(), 1u);
  { auto drop = std::move(*lent); }
  EXPECT_EQ((*pool)->open_connections(), 0u);
}

// A close is followed by the exit's checkpoint, which a long read would hold up: a read
// running on a lent connection stops at the close, as does one begun after it, while a
// write transaction in progress runs to its commit.
TEST(Pool, ACloseCutsTheReadsOnLentConnectionsAndLetsTheWritesFinish) {
  DbDir dir;
  auto pool = Pool::open(small_pool(dir.file("p.db"), 3));
  ASSERT_TRUE(pool.ok());
  auto reader = (*pool)->acquire();
  auto late_reader = (*pool)->acquire();
  auto writer = (*pool)->acquire();
  ASSERT_TRUE(reader.ok() && late_reader.ok() && writer.ok());
  ASSERT_TRUE((*writer)->execute("CREATE TABLE t (a)").ok());
  constexpr std::string_view kEndless =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n";
  auto txn = (*writer)->begin();
  ASSERT_TRUE(txn.ok());
  {
    auto running = (*reader)->prepare(kEndless);
    ASSERT_TRUE(running.ok());
    // The pool closes while the read is under way. Left alone, the endless read would run
    // for ever (the visitor gives up after 100 million rows); it stops within a few thousand
    // steps of the close.
    int64_t rows = 0;
    const auto read = running->visit({}, [&](const RowView&) {
      if (++rows == 1) (*pool)->close();
      return rows < 100'000'000;
    });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().primary(), SQLITE_INTERRUPT);
    EXPECT_LT(rows, 100'000);
    auto late = (*late_reader)->query(kEndless);
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().primary(), SQLITE_INTERRUPT);
  }  // the read lets its lock go
  ASSERT_TRUE(txn->conn()
                  .execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                           "INSERT INTO t SELECT i FROM n")
                  .ok());
  ASSERT_TRUE(txn->commit().ok());
  auto check = Connection::open(dir.file("p.db"), OpenMode::ReadOnly);
  ASSERT_TRUE(check.ok());
  EXPECT_EQ(*check->query_row("SELECT count(*) AS n FROM t").value()->get<int64_t>("n"), 50000);
}

// An idle connection gives its cached pages up and reads them again; a lent one keeps its
// own.
TEST(Pool, IdleConnectionsReleaseTheirPageCaches) {
  DbDir dir;
  auto pool = Pool::open(small_pool(dir.file("p.db"), 2));
  ASSERT_TRUE(pool.ok());
  auto cache_used = [](Connection& c) {
    int used = 0, highest = 0;
    sqlite3_db_status(c.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
  };
  auto lent = (*pool)->acquire();
  ASSERT_TRUE(lent.ok());
  ASSERT_TRUE(
      (*lent)
          ->execute_batch("CREATE TABLE t (a); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                          "FROM n WHERE i < 200) INSERT INTO t SELECT zeroblob(3000) FROM n")
          .ok());
  int idle_before = 0;
  {
    auto reader = (*pool)->acquire();
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ((*reader)->query("SELECT a FROM t")->size(), 200u);
    idle_before = cache_used(**reader);
  }
  ASSERT_GT(idle_before, 0);
  const int lent_before = cache_used(**lent);
  (*pool)->release_idle_memory();
  EXPECT_EQ(cache_used(**lent), lent_before);
  auto again = (*pool)->acquire();  // the one idle connection
  ASSERT_TRUE(again.ok());
  EXPECT_LT(cache_used(**again), idle_before);
  EXPECT_EQ((*again)->query("SELECT a FROM t")->size(), 200u);
}

}  // namespace
}  // namespace vek::data::sql
