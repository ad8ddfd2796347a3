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

  void SetUp() override;

  void exec(const std::string& sql, const sql::Params& params = {});
  std::vector<sql::Row> query(const std::string& sql, const sql::Params& params = {});
  // Each row's columns as texts joined by "|" ("<null>" for NULL).
  std::vector<std::string> lines(const std::string& sql, const sql::Params& params = {});
  std::vector<std::string> audit();

  void add_security(const std::string& id, const std::string& ticker, const std::string& name = "Name");
  void add_account(const std::string& id);
};

}  // namespace vek::data::store_testing
