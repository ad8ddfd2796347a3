/*
 * Creates throwaway SQLite databases for tests and turns their content and structure into strings
 * and maps that a test can compare. connect opens and configures a file, at_version runs the
 * migrations on top of that, and the readers work on the resulting connection. A schema is
 * described from table_names through table_shape to schema_of, with one line of text for each
 * column, index or foreign key. Failed statements are mostly reported as gtest expectations, after
 * which a helper goes on and returns an empty or marker value.
 */
#include "data/tests/db_fixture.h"

#include <gtest/gtest.h>

#include <random>

#include "data/db/db.h"
#include "data/db/migrations.h"

namespace vek::data::db_testing {

// Two random numbers in the folder name make it unlikely that test processes running side by side
// share one.
DbDir::DbDir() {
  std::random_device rd;
  path_ =
      std::filesystem::temp_directory_path() / ("vek-db-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

DbDir::~DbDir() {
  std::error_code ec;
  // The error_code overload is used because a destructor must not throw when removal fails.
  std::filesystem::remove_all(path_, ec);
}

sql::Connection connect(const std::string& path) {
  auto c = sql::Connection::open(path, sql::OpenMode::ReadWriteCreate);
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().message);
  auto conf = db::configure_connection(*c);
  EXPECT_TRUE(conf.ok());
  return std::move(*c);
}

sql::Connection at_version(const std::string& path, int64_t version) {
  sql::Connection c = connect(path);
  auto r = db::run_migrations(c, version);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().fmt());
  return c;
}

// ASSERT_TRUE returns from this function alone, so a test that must stop here has to check
// HasFatalFailure itself.
void exec(sql::Connection& c, const std::string& sql, const sql::Params& params) {
  auto r = c.execute(sql, params);
  ASSERT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error().message);
}

std::vector<sql::Row> rows(sql::Connection& c, const std::string& sql, const sql::Params& params) {
  auto r = c.query(sql, params);
  EXPECT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? std::move(*r) : std::vector<sql::Row>{};
}

// NULL and a column that cannot be read as optional text both give "<null>", so a stored text
// "<null>" looks the same as NULL.
std::string text(const sql::Row& row, const std::string& column) {
  auto t = row.get<std::optional<std::string>>(column);
  return t.ok() && *t ? **t : std::string("<null>");
}

// Returns -1 for a failed query, no row, no column or a first value that is not an integer. The
// expectation covers just the first two cases, so a query selecting text gives -1 without a
// message.
int64_t scalar(sql::Connection& c, const std::string& sql, const sql::Params& params) {
  auto r = c.query_row(sql, params);
  EXPECT_TRUE(r.ok() && *r) << sql;
  if (!r.ok() || !*r || (*r)->size() == 0 || !(*r)->at(0).integer()) return -1;
  return *(*r)->at(0).integer();
}

// A missing key and a failed query both give nullopt, with no expectation raised; a row whose
// value is NULL gives "<null>".
std::optional<std::string> setting(sql::Connection& c, const std::string& key) {
  auto r = c.query_row("SELECT value FROM settings WHERE key = ?", {key});
  if (!r.ok() || !*r) return std::nullopt;
  return text(**r, "value");
}

std::vector<std::string> table_names(sql::Connection& c) {
  std::vector<std::string> out;
  for (const auto& row :
       rows(c,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
            "AND name <> ? ORDER BY name",
            {std::string(db::migrations::kHistoryTable)}))
    out.push_back(text(row, "name"));
  return out;
}

std::ostream& operator<<(std::ostream& os, const TableShape& s) {
  for (const auto& c : s.columns) os << "\n  " << c;
  for (const auto& o : s.other) os << "\n  " << o;
  return os;
}

// A column declared "id TEXT NOT NULL PRIMARY KEY" becomes "id TEXT NN pk1". Defaults are printed
// as SQLite reports them, and rules left at their default, such as NO ACTION, are left out.
TableShape table_shape(sql::Connection& c, const std::string& table) {
  TableShape s;
  for (const auto& col : rows(c, "SELECT * FROM pragma_table_info(?) ORDER BY cid", {table})) {
    std::string line = text(col, "name") + " " + text(col, "type");
    if (*col.get<int64_t>("notnull")) line += " NN";
    if (auto d = text(col, "dflt_value"); d != "<null>") line += " default=" + d;
    // pk is the column's place in the primary key counted from 1, and 0 outside it, so a composite
    // key also shows its order.
    if (int64_t pk = *col.get<int64_t>("pk"); pk > 0) line += " pk" + std::to_string(pk);
    s.columns.push_back(line);
  }
  for (const auto& idx : rows(c, "SELECT * FROM pragma_index_list(?)", {table})) {
    const std::string name = text(idx, "name");
    // SQLite numbers the indexes it makes for UNIQUE and PRIMARY KEY; calling them all "auto"
    // keeps that numbering out of comparisons.
    std::string line = "index " + (name.starts_with("sqlite_autoindex_") ? std::string("auto") : name);
    if (*idx.get<int64_t>("unique")) line += " unique";
    std::string cols;
    // index_xinfo also lists the rowid or key columns that SQLite appends to an index; key = 1
    // keeps the declared ones.
    for (const auto& x :
         rows(c, "SELECT * FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno", {name})) {
      if (!cols.empty()) cols += ", ";
      // A cid of -2 marks an indexed expression, which has no column name to print.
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

Schema schema_of(sql::Connection& c) {
  Schema s;
  for (const auto& t : table_names(c)) s[t] = table_shape(c, t);
  return s;
}

std::map<std::string, int64_t> row_counts(sql::Connection& c) {
  std::map<std::string, int64_t> out;
  // A table name cannot be a bound parameter, so it is put into the statement as a quoted
  // identifier.
  for (const auto& t : table_names(c)) out[t] = scalar(c, "SELECT COUNT(*) FROM \"" + t + "\"");
  return out;
}

}  // namespace vek::data::db_testing
