/*
 * Opens the test's database in SetUp and runs statements through its repository. A helper borrows
 * a connection for the length of one call and passes the statement to the db_testing functions;
 * audit builds on lines and lines on query, while the add_ helpers go through exec. repo is null
 * until SetUp has run, so a derived fixture must call it before using any helper.
 */
#include "data/tests/store_fixture.h"

namespace vek::data::store_testing {

void StoreFixture::SetUp() {
  auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
  // On failure this returns before repo is set.
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  repo = std::make_unique<SqliteRepository>(std::move(*pool));
  exec("DELETE FROM tags");
  exec("DELETE FROM audit_log");
}

void StoreFixture::exec(const std::string& sql, const sql::Params& params) {
  auto c = repo->connection();
  ASSERT_TRUE(c.ok());
  db_testing::exec(**c, sql, params);
}

std::vector<sql::Row> StoreFixture::query(const std::string& sql, const sql::Params& params) {
  auto c = repo->connection();
  EXPECT_TRUE(c.ok());
  return c.ok() ? db_testing::rows(**c, sql, params) : std::vector<sql::Row>{};
}

std::vector<std::string> StoreFixture::lines(const std::string& sql, const sql::Params& params) {
  std::vector<std::string> out;
  for (const auto& row : query(sql, params)) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) line += "|";
      line += db_testing::text(row, std::string(row.name(i)));
    }
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> StoreFixture::audit() {
  // Ordered by id, so a test can take back() as the row with the highest id.
  return lines("SELECT action, detail, actor FROM audit_log ORDER BY id");
}

void StoreFixture::add_security(const std::string& id, const std::string& ticker, const std::string& name) {
  // Type and currency are fixed; a test that depends on them has to insert its own row.
  exec("INSERT INTO securities (id, ticker, name, security_type, currency) VALUES (?, ?, ?, 'stock', 'USD')",
       {id, ticker, name});
}

void StoreFixture::add_account(const std::string& id) {
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
      "VALUES (?, 'Bank', 'brokerage', 'manual', '2025-01-01T00:00:00+00:00')",
      {id});
}

}  // namespace vek::data::store_testing
