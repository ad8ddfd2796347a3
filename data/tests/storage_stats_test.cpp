/*
 * These tests check storage_stats against what SQLite itself reports for the same database. The
 * fixture's populate fills tables of known row counts, then page figures, table names, row counts
 * and byte sizes are compared with direct queries. One test takes dbstat away to exercise the
 * fallback that reports rows without sizes, and the last uses a database with no tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/db/migrations.h"
#include "data/repo/storage_stats.h"
#include "log/log.h"
#include "store_fixture.h"

namespace vek::data::repo {
namespace {

using db_testing::scalar;

struct StorageStatsTest : store_testing::StoreFixture {
  // Makes 300 tags with three memberships each, 900 in all. The padded names and ids make the rows
  // bulky, so both tables spread over many pages and tag_memberships comes out largest.
  void populate() {
    for (int i = 0; i < 300; ++i) {
      const std::string id = "tag-" + std::to_string(i);
      exec("INSERT INTO tags (id, name, created_at) VALUES (?, ?, '2025-01-01T00:00:00+00:00')",
           {id, "name " + std::string(40, 'x') + std::to_string(i)});
      for (int j = 0; j < 3; ++j)
        exec(
            "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES (?, 'security', "
            "?, "
            "'2025-01-01T00:00:00+00:00')",
            {id, "SEC-" + std::to_string(j) + std::string(30, 'y')});
    }
    // A name that needs its quote doubled to be counted.
    exec("CREATE TABLE \"we\"\"ird\" (v TEXT)");
    for (int i = 0; i < 3; ++i) exec("INSERT INTO \"we\"\"ird\" (v) VALUES ('z')");
  }
  // Uses EXPECT because ASSERT cannot return from a function with a value; a failed read yields an
  // empty StorageStats and the test carries on.
  StorageStats stats() {
    auto c = repo->connection();
    EXPECT_TRUE(c.ok());
    auto s = storage_stats(**c);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().fmt());
    return s.ok() ? *s : StorageStats{};
  }
  // The result points into s.tables, so s must outlive it; an absent name gives null.
  const TableStorage* find(const StorageStats& s, const std::string& name) {
    auto it =
        std::find_if(s.tables.begin(), s.tables.end(), [&](const TableStorage& t) { return t.name == name; });
    return it == s.tables.end() ? nullptr : &*it;
  }
};

TEST_F(StorageStatsTest, SizesTablesWithTheirIndexesLargestFirst) {
  populate();
  const StorageStats s = stats();
  auto c = repo->connection();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(s.page_size, static_cast<uint64_t>(scalar(**c, "PRAGMA page_size")));
  EXPECT_EQ(s.page_count, static_cast<uint64_t>(scalar(**c, "PRAGMA page_count")));
  EXPECT_GT(s.page_count, 10u);

  std::set<std::string> names;
  for (const auto& t : s.tables) names.insert(t.name);
  auto expected = db_testing::table_names(**c);
  // Compared as sets, since the order by size is checked separately further down.
  EXPECT_EQ(names, std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_TRUE(names.count("we\"ird"));
  // SQLite's own tables and the migration history table are left out of the report.
  EXPECT_FALSE(names.count("sqlite_sequence"));
  EXPECT_FALSE(names.count(std::string(db::migrations::kHistoryTable)));

  EXPECT_EQ(find(s, "tags")->rows, 300u);
  EXPECT_EQ(find(s, "tag_memberships")->rows, 900u);
  EXPECT_EQ(find(s, "we\"ird")->rows, 3u);
  EXPECT_EQ(find(s, "holdings")->rows, 0u);

  // The table, its primary-key autoindex and its entity index, measured apart.
  const int64_t memberships = scalar(**c,
                                     "SELECT SUM(pgsize) FROM dbstat WHERE name IN ('tag_memberships', "
                                     "'sqlite_autoindex_tag_memberships_1', 'idx_tag_memberships_entity')");
  const int64_t own = scalar(**c, "SELECT SUM(pgsize) FROM dbstat WHERE name = 'tag_memberships'");
  EXPECT_EQ(find(s, "tag_memberships")->bytes, static_cast<uint64_t>(memberships));
  // Guards the previous check: the indexes must really add pages, or a size that ignored them
  // would pass too.
  EXPECT_GT(memberships, own);
  EXPECT_EQ(s.tables.front().name, "tag_memberships");
  // The comparison is strict, so tables of equal size may stand in any order among themselves.
  EXPECT_TRUE(std::is_sorted(s.tables.begin(), s.tables.end(),
                             [](const TableStorage& a, const TableStorage& b) { return a.bytes > b.bytes; }));
}

TEST_F(StorageStatsTest, WithoutDbstatRowCountsStayInCatalogueOrder) {
  populate();
  // The capture has to exist before storage_stats runs, or the fallback message would be missed.
  log::Capture logs;
  auto c = repo->connection();
  ASSERT_TRUE(c.ok());
  // A temporary view in dbstat's place, on this connection, makes the size query fail.
  db_testing::exec(**c, "CREATE TEMP VIEW dbstat AS SELECT 1 AS x");
  auto s = storage_stats(**c);
  ASSERT_TRUE(s.ok()) << s.error().fmt();
  EXPECT_EQ(logs.count("dbstat unavailable, falling back to rows-only: "), 1u);

  // Built without an ORDER BY, in the order sqlite_master yields its rows, and kept in a vector so
  // that the comparison covers order as well as names.
  std::vector<std::string> catalogue;
  for (const auto& row : db_testing::rows(**c, "SELECT name FROM sqlite_master WHERE type = 'table'"))
    if (auto n = db_testing::text(row, "name");
        !n.starts_with("sqlite_") && n != db::migrations::kHistoryTable)
      catalogue.push_back(n);
  std::vector<std::string> got;
  for (const auto& t : s->tables) {
    got.push_back(t.name);
    // Zero bytes stands for an unknown size here, as even the filled tables report it.
    EXPECT_EQ(t.bytes, 0u) << t.name;
  }
  EXPECT_EQ(got, catalogue);
  // Row counts do not depend on dbstat, so they survive the fallback.
  EXPECT_EQ(find(*s, "tag_memberships")->rows, 900u);
}

// Runs without the fixture, on a new file where no table has been created. The connection is
// declared after dir and is therefore destroyed before it.
TEST(StorageStatsEmpty, ASchemaWithoutUserTablesHasOnlyPageFigures) {
  db_testing::DbDir dir;
  sql::Connection c = db_testing::connect(dir.file("empty.db"));
  auto s = storage_stats(c);
  ASSERT_TRUE(s.ok()) << s.error().fmt();
  EXPECT_TRUE(s->tables.empty());
  // SQLite reports a page size even for a database that holds nothing yet.
  EXPECT_GT(s->page_size, 0u);
}

}  // namespace
}  // namespace vek::data::repo
