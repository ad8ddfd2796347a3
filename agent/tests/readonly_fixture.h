#pragma once
// A migrated vek.db in a temporary folder, written through a plain connection that lets
// a test store what the application never would (foreign keys and CHECK constraints
// off), and read through the agent's own read-only pool.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/readonly/access.h"
#include "data/db/db.h"
#include "data/sql.h"
#include "data/tests/temp_dir.h"

namespace vek::agent::testing {

class ReadOnlyDb {
 public:
  ReadOnlyDb() : ReadOnlyDb([](const std::filesystem::path& file) { make_empty(file); }) {}
  // Over the vek.db `fill` puts at the path it is given (a copy of one written earlier)
  // instead of an empty one.
  explicit ReadOnlyDb(const std::function<void(const std::filesystem::path&)>& fill) {
    fill(dir_ / "vek.db");
    auto writer =
        vek::data::sql::Connection::open((dir_ / "vek.db").string(), vek::data::sql::OpenMode::ReadWrite);
    EXPECT_TRUE(writer.ok());
    if (writer.ok()) writer_.emplace(std::move(*writer));
    exec(kLenient);
    auto pool = bridge::open_read_only_pool(dir_ / "vek.db");
    EXPECT_TRUE(pool.ok()) << (pool.ok() ? "" : pool.error().fmt());
    if (pool.ok()) pool_ = *pool;
  }

  // The migrated database every case starts from, with empty tables.
  static void make_empty(const std::filesystem::path& file) {
    auto rw = vek::data::db::open(file, vek::data::sql::OpenMode::ReadWriteCreate);
    EXPECT_TRUE(rw.ok()) << (rw.ok() ? "" : rw.error().fmt());
    if (rw.ok()) (*rw)->close();
    auto writer = vek::data::sql::Connection::open(file.string(), vek::data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(writer.ok());
    // Opening seeds a starter tag with members; every case starts from empty tables.
    for (const char* sql :
         {kLenient, "DELETE FROM tag_memberships; DELETE FROM tags; DELETE FROM securities;"}) {
      auto r = writer->execute_batch(sql);
      ASSERT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error().message);
    }
  }

  void exec(const std::string& sql) {
    ASSERT_TRUE(writer_.has_value());
    auto r = writer_->execute_batch(sql);
    ASSERT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error().message);
  }
  void exec_all(const std::vector<std::string>& statements) {
    for (const auto& s : statements) exec(s);
  }

  const readonly::ReadOnlyPool& pool() const { return pool_; }
  const std::filesystem::path& folder() const { return dir_.path(); }

 private:
  vek::data::testing::TempDir dir_;
  // Made by open(), which the default constructor's header cannot complete here.
  std::optional<vek::data::sql::Connection> writer_;
  readonly::ReadOnlyPool pool_;
  static constexpr const char* kLenient = "PRAGMA foreign_keys=OFF; PRAGMA ignore_check_constraints=ON;";
};

}  // namespace vek::agent::testing
