#pragma once
// Helpers for the database tests: a temporary folder, connections set up like the
// pool's, databases built to a given schema version, and a text snapshot of a schema.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/sql.h"

namespace vek::data::db_testing {

class DbDir {
 public:
  DbDir();
  ~DbDir();
  DbDir(const DbDir&) = delete;
  DbDir& operator=(const DbDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A connection set up as the pool sets up its own.
sql::Connection connect(const std::string& path);

// Only the migrations up to `version`: no teardown and no repairs.
sql::Connection at_version(const std::string& path, int64_t version);

void exec(sql::Connection& c, const std::string& sql, const sql::Params& params = {});

std::vector<sql::Row> rows(sql::Connection& c, const std::string& sql, const sql::Params& params = {});

std::string text(const sql::Row& row, const std::string& column);

int64_t scalar(sql::Connection& c, const std::string& sql, const sql::Params& params = {});

std::optional<std::string> setting(sql::Connection& c, const std::string& key);

// The user tables, without SQLite's own and the migration history.
std::vector<std::string> table_names(sql::Connection& c);

// One table's shape as lines: columns in order ("name TYPE NN default=x pkN"), then its
// indexes ("index name unique (col DESC NOCASE) partial", autoindexes named "auto", an
// expression as "<expression>"),
// foreign keys ("fk col -> parent(col) CASCADE") and "without rowid", those sorted.
struct TableShape {
  std::vector<std::string> columns;
  std::set<std::string> other;
  friend bool operator==(const TableShape&, const TableShape&) = default;
};

std::ostream& operator<<(std::ostream& os, const TableShape& s);

TableShape table_shape(sql::Connection& c, const std::string& table);

using Schema = std::map<std::string, TableShape>;

Schema schema_of(sql::Connection& c);

std::map<std::string, int64_t> row_counts(sql::Connection& c);

}  // namespace vek::data::db_testing
