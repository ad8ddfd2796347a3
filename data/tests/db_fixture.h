#pragma once
// Helpers for the database tests: a temporary folder, connections set up like the
// pool's, databases built to a given schema version, and a text snapshot of a schema.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/db/db.h"
#include "data/db/migrations.h"
#include "data/sql.h"

namespace vek::data::db_testing {

class DbDir {
 public:
  DbDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("vek-db-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~DbDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  DbDir(const DbDir&) = delete;
  DbDir& operator=(const DbDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A connection set up as the pool sets up its own.
inline sql::Connection connect(const std::string& path) {
  auto c = sql::Connection::open(path, sql::OpenMode::ReadWriteCreate);
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().message);
  auto conf = db::configure_connection(*c);
  EXPECT_TRUE(conf.ok());
  return std::move(*c);
}

// Only the migrations up to `version`: no teardown and no repairs.
inline sql::Connection at_version(const std::string& path, int64_t version) {
  sql::Connection c = connect(path);
  auto r = db::run_migrations(c, version);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().fmt());
  return c;
}

inline void exec(sql::Connection& c, const std::string& sql, const sql::Params& params = {}) {
  auto r = c.execute(sql, params);
  ASSERT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error().message);
}

inline std::vector<sql::Row> rows(sql::Connection& c, const std::string& sql,
                                  const sql::Params& params = {}) {
  auto r = c.query(sql, params);
  EXPECT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? std::move(*r) : std::vector<sql::Row>{};
}

inline std::string text(const sql::Row& row, const std::string& column) {
  auto t = row.get<std::optional<std::string>>(column);
  return t.ok() && *t ? **t : std::string("<null>");
}

inline int64_t scalar(sql::Connection& c, const std::string& sql, const sql::Params& params = {}) {
  auto r = c.query_row(sql, params);
  EXPECT_TRUE(r.ok() && *r) << sql;
  if (!r.ok() || !*r || (*r)->size() == 0 || !(*r)->at(0).integer()) return -1;
  return *(*r)->at(0).integer();
}

inline std::optional<std::string> setting(sql::Connection& c, const std::string& key) {
  auto r = c.query_row("SELECT value FROM settings WHERE key = ?", {key});
  if (!r.ok() || !*r) return std::nullopt;
  return text(**r, "value");
}

// The user tables, without SQLite's own and the migration history.
inline std::vector<std::string> table_names(sql::Connection& c) {
  std::vector<std::string> out;
  for (const auto& row :
       rows(c,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
            "AND name <> ? ORDER BY name",
            {std::string(db::migrations::kHistoryTable)}))
    out.push_back(text(row, "name"));
  return out;
}

// One table's shape as lines: columns in order ("name TYPE NN default=x pkN"), then its
// indexes ("index name unique (col DESC NOCASE) partial", autoindexes named "auto", an
// expression as "<expression>"),
// foreign keys ("fk col -> parent(col) CASCADE") and "without rowid", those sorted.
struct TableShape {
  std::vector<std::string> columns;
  std::set<std::string> other;
  friend bool operator==(const TableShape&, const TableShape&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const TableShape& s) {
  for (const auto& c : s.columns) os << "\n  " << c;
  for (const auto& o : s.other) os << "\n  " << o;
  return os;
}

inline TableShape table_shape(sql::Connection& c, const std::string& table) {
  TableShape s;
  for (const auto& col : rows(c, "SELECT * FROM pragma_table_info(?) ORDER BY cid", {table})) {
    std::string line = text(col, "name") + " " + text(col, "type");
    if (*col.get<int64_t>("notnull")) line += " NN";
    if (auto d = text(col, "dflt_value"); d != "<null>") line += " default=" + d;
    if (int64_t pk = *col.get<int64_t>("pk"); pk > 0) line += " pk" + std::to_string(pk);
    s.columns.push_back(line);
  }
  for (const auto& idx : rows(c, "SELECT * FROM pragma_index_list(?)", {table})) {
    const std::string name = text(idx, "name");
    std::string line = "index " + (name.starts_with("sqlite_autoindex_") ? std::string("auto") : name);
    if (*idx.get<int64_t>("unique")) line += " unique";
    std::string cols;
    for (const auto& x :
         rows(c, "SELECT * FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno", {name})) {
      if (!cols.empty()) cols += ", ";
      cols += *x.get<int64_t>("cid") == -2 ? std::string("<expression>") : text(x, "name");
      if (*x.get<int64_t>("desc")) cols += " DESC";
      if (auto coll = text(x, "coll"); coll != "BINARY") cols += " " + coll;
    }
    line += " (" + cols + ")";
    if (*idx.get<int64_t>("partial")) line += " partial";
    s.other.insert(line);
  }
  for (const auto& fk : rows(c, "SELECT * FROM pragma_foreign_key_list(?)", {table})) {
    std::string line = "fk " + text(fk, "from") + " -> " + text(fk, "table") + "(" + text(fk, "to") + ")";
    if (auto del = text(fk, "on_delete"); del != "NO ACTION") line += " " + del;
    if (auto upd = text(fk, "on_update"); upd != "NO ACTION") line += " on update " + upd;
    s.other.insert(line);
  }
  for (const auto& t : rows(c, "SELECT wr FROM pragma_table_list WHERE name = ?", {table}))
    if (*t.get<int64_t>("wr")) s.other.insert("without rowid");
  return s;
}

using Schema = std::map<std::string, TableShape>;

inline Schema schema_of(sql::Connection& c) {
  Schema s;
  for (const auto& t : table_names(c)) s[t] = table_shape(c, t);
  return s;
}

inline std::map<std::string, int64_t> row_counts(sql::Connection& c) {
  std::map<std::string, int64_t> out;
  for (const auto& t : table_names(c)) out[t] = scalar(c, "SELECT COUNT(*) FROM \"" + t + "\"");
  return out;
}

}  // namespace vek::data::db_testing
