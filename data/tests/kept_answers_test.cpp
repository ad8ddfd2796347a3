// Kept answers and the change counts they are kept under: every insert, update and delete
// of a table an answer is built from moves its count, whoever writes, and nothing else
// does; an answer is handed back only at the exact stamp it was kept at.
#include "data/repo/kept_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/build_identity.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "db_fixture.h"

namespace vek::data::repo {
namespace {

using db_testing::connect;
using db_testing::DbDir;
using db_testing::exec;

// Each test gets its own folder and database file, so counts and kept answers never carry over
// between tests. A failed open ends the test in SetUp, before its body could use a null pool.
struct KeptAnswers : ::testing::Test {
  DbDir dir;
  // Members are built in the order they are declared, so dir has to stand before path, which is
  // made from it.
  std::string path = dir.file("vek.db");
  std::shared_ptr<sql::Pool> pool;
  void SetUp() override {
    auto opened = db::open(path, sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(opened.ok()) << opened.error().fmt();
    pool = *opened;
  }
};

TEST_F(KeptAnswers, EachTablesChangesMoveItsOwnCountAlone) {
  const SqliteRepository repo(pool);
  sql::Connection other = connect(path);  // another writer, as another process would be
  exec(other, "PRAGMA foreign_keys=OFF");
  // Starts from an empty table, so the first case's UPDATE, which has no WHERE, changes exactly
  // one row and a step of one can be expected.
  exec(other, "DELETE FROM securities");
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    // A pointer to a member, so one loop can raise whichever count the case names.
    int64_t ChangeCounts::*count;  // null: none moves
  };
  // Each of the first six cases inserts, updates and deletes its row, leaving its table empty
  // again; the statements have to run in the order written.
  const Case cases[] = {
      {"a security",
       {"INSERT INTO securities (id, name, security_type, currency, source) VALUES "
        "('S', 'S', 'stock', 'USD', 'manual')",
        "UPDATE securities SET name = 'T'", "DELETE FROM securities WHERE id = 'S'"},
       &ChangeCounts::securities},
      {"a bar",
       {"INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
        "('S', '2025-01-02T21:00:00Z', '1', '1', '1', '1', 1, 'yahoo')",
        "UPDATE prices SET close = '2'", "DELETE FROM prices"},
       &ChangeCounts::prices},
      {"a holding",
       {"INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source) "
        "VALUES ('h', 'a', 'S', '1', '{}', '2025-01-02T21:00:00Z', 'manual')",
        "UPDATE holdings SET quantity = '2'", "DELETE FROM holdings"},
       &ChangeCounts::holdings},
      {"a rate",
       {"INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES "
        "('EUR', '2025-01-02', '1.1', '2025-01-02T18:00:00Z')",
        "UPDATE fx_rates SET usd_per_unit = '1.2'", "DELETE FROM fx_rates"},
       &ChangeCounts::fx_rates},
      {"a transaction",
       {"INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
        "trade_date, source) VALUES ('t', 'a', 'S', 'buy', '1', '{}', '{}', '2025-01-02', 'manual')",
        "UPDATE transactions SET quantity = '2'", "DELETE FROM transactions"},
       &ChangeCounts::ledger},
      {"a quote",
       {"INSERT INTO quotes_live (security_id, ts, last, day_change, source) VALUES "
        "('S', '2025-01-02T21:00:00Z', '1', '0', 'test')",
        "UPDATE quotes_live SET last = '2'", "DELETE FROM quotes_live"},
       &ChangeCounts::quotes},
      {"a setting and a kept answer",
       {"INSERT INTO settings (key, value) VALUES ('k', 'v')",
        "INSERT INTO kept_answers (key, stamp, payload) VALUES ('k', '1', x'01')"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& statement : c.statements) {
      // Read afresh before every statement, so each is held to a step of its own: if the insert
      // takes prices from n to n+1, the update must take it to n+2.
      const auto before = change_counts(repo);
      ASSERT_TRUE(before);
      exec(other, statement);
      auto expected = *before;
      if (c.count) ++(expected.*c.count);
      // All counts are compared at once, so a statement that also moved another table's count
      // would fail here. For the null case the counts must be exactly what they were.
      EXPECT_EQ(change_counts(repo), expected) << statement;
    }
  }
}

TEST_F(KeptAnswers, AnAnswerIsHandedBackAtItsOwnStampAloneAndReplacedByTheNext) {
  const SqliteRepository repo(pool);
  const std::vector<uint8_t> first = {1, 2, 3};
  const std::vector<uint8_t> second = {4, 5};
  // Two keys kept under one stamp: neither may overwrite the other or be returned for it.
  ASSERT_TRUE(store_kept_answer(repo, "history", "1,0", first).ok());
  ASSERT_TRUE(store_kept_answer(repo, "lots", "1,0", second).ok());
  struct Case {
    const char* key;
    const char* stamp;
    std::optional<std::vector<uint8_t>> payload;
  };
  // The right stamp, a newer stamp, the other key and a key never stored. "1,1" differs from "1,0"
  // in one count only, and that is enough to miss.
  for (const Case& c : {Case{"history", "1,0", first}, Case{"history", "1,1", std::nullopt},
                        Case{"lots", "1,0", second}, Case{"other", "1,0", std::nullopt}}) {
    auto loaded = load_kept_answer(repo, c.key, c.stamp);
    // A miss is a successful load holding no value; an error would mean the read itself failed.
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, c.payload) << c.key << " at " << c.stamp;
  }
  // A key keeps one answer: storing at "2,0" takes the place of the one at "1,0", so going back to
  // the old stamp finds nothing.
  ASSERT_TRUE(store_kept_answer(repo, "history", "2,0", second).ok());
  EXPECT_EQ(*load_kept_answer(repo, "history", "1,0"), std::nullopt);
  EXPECT_EQ(*load_kept_answer(repo, "history", "2,0"), second);
}

// An upgrade may work a figure out otherwise: what another build kept, under the same
// counts, is worked out again, and what this build keeps replaces it.
TEST_F(KeptAnswers, AnAnswerKeptByAnotherBuildIsNotTaken) {
  // With an empty identity there would be nothing to tell two builds apart by, so the test stops
  // at once.
  ASSERT_FALSE(build_identity().empty()) << "the test binary is linked with a build id";
  const SqliteRepository repo(pool);
  auto other = connect(path);
  // As a build before stamps named theirs kept it, and as another build keeps it.
  for (const char* stamp : {"1,0", "0000/1,0"}) {
    // Written in plain SQL because store_kept_answer would keep the row as this build's own. The
    // second pass meets the first one's key, hence the upsert.
    exec(other,
         std::string("INSERT INTO kept_answers (key, stamp, payload) VALUES ('history', '") + stamp +
             "', x'01') ON CONFLICT(key) DO UPDATE SET stamp = excluded.stamp, payload = excluded.payload");
    EXPECT_EQ(*load_kept_answer(repo, "history", "1,0"), std::nullopt) << stamp;
    // The check for presence must agree with the load, or a caller would count on an answer it
    // cannot get.
    EXPECT_FALSE(*has_kept_answer(repo, "history", "1,0")) << stamp;
  }
  // The other build's row still sits under this key; storing must replace it rather than fail on
  // the conflict.
  ASSERT_TRUE(store_kept_answer(repo, "history", "1,0", {7}).ok());
  EXPECT_EQ(*load_kept_answer(repo, "history", "1,0"), std::vector<uint8_t>{7});
  EXPECT_TRUE(*has_kept_answer(repo, "history", "1,0"));
}

}  // namespace
}  // namespace vek::data::repo
