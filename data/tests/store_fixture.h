#pragma once
// A repository over a freshly opened database file, emptied of the example tag and the
// audit rows that opening writes, with small helpers to read rows back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/db/db.h"
#include "data/repo/repository.h"
#include "db_fixture.h"

namespace vek::data::store_testing {

struct StoreFixture : ::testing::Test {
  db_testing::DbDir dir;
  std::unique_ptr<SqliteRepository> repo;

  void SetUp() override {
    auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_unique<SqliteRepository>(std::move(*pool));
    exec("DELETE FROM tags");
    exec("DELETE FROM audit_log");
  }

  void exec(const std::string& sql, const sql::Params& params = {}) {
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    db_testing::exec(**c, sql, params);
  }
  std::vector<sql::Row> query(const std::string& sql, const sql::Params& params = {}) {
    auto c = repo->connection();
    EXPECT_TRUE(c.ok());
    return c.ok() ? db_testing::rows(**c, sql, params) : std::vector<sql::Row>{};
  }
  // Each row's columns as texts joined by "|" ("<null>" for NULL).
  std::vector<std::string> lines(const std::string& sql, const sql::Params& params = {}) {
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
  std::vector<std::string> audit() {
    return lines("SELECT action, detail, actor FROM audit_log ORDER BY id");
  }

  void add_security(const std::string& id, const std::string& ticker, const std::string& name = "Name") {
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES (?, ?, ?, 'stock', 'USD')",
        {id, ticker, name});
  }
  void add_account(const std::string& id) {
    exec(
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
        "VALUES (?, 'Bank', 'brokerage', 'manual', '2025-01-01T00:00:00+00:00')",
        {id});
  }
};

}  // namespace vek::data::store_testing
