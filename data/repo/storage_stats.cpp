#include "data/repo/storage_stats.h"

#include <algorithm>
#include <map>

#include "data/db/migrations.h"
#include "data/repo/log_target.h"
#include "data/repo/row_reader.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {

// Negative values become 0, since a cast would wrap them: -1 would turn into 18446744073709551615.
uint64_t non_negative(int64_t v) { return v < 0 ? 0 : static_cast<uint64_t>(v); }

RepoResult<uint64_t> pragma_value(sql::Connection& conn, std::string_view sql) {
  VEK_TRY(auto row, conn.query_row(sql));
  if (!row || row->size() == 0 || !row->at(0).integer())
    return Err(stored::Error::decode(std::string(sql) + " gave no integer"));
  return non_negative(*row->at(0).integer());
}

// A name as an SQL identifier: in double quotes, inner quotes doubled.
std::string quote_identifier(std::string_view name) {
  // The name a"b comes out as "a""b".
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

RepoResult<StorageStats> storage_stats(sql::Connection& conn) {
  StorageStats stats;
  // The loop copies each pair, but its second half is a pointer, so the value lands in stats
  // itself.
  for (auto [sql, out] :
       {std::pair{"PRAGMA page_size", &stats.page_size}, std::pair{"PRAGMA page_count", &stats.page_count},
        std::pair{"PRAGMA freelist_count", &stats.freelist_count}}) {
    VEK_TRY(*out, pragma_value(conn, sql));
  }

  VEK_TRY(auto catalogue,
          conn.query("SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('table', 'index')"));
  std::vector<std::string> tables;
  std::multimap<std::string, std::string> indexes_of;  // table -> index
  for (const sql::Row& row : catalogue) {
    RowReader r(row);
    const std::string type = r.text("type");
    std::string name = r.text("name");
    std::string table = r.text("tbl_name");
    VEK_TRY(r.status());
    if (type == "table") {
      // Left-out tables may still have indexes in the map below; those are never looked up, so
      // they add to no total.
      if (!name.starts_with("sqlite_") && name != db::migrations::kHistoryTable)
        tables.push_back(std::move(name));
    } else {
      // Index names are not filtered, so the automatic indexes SQLite makes for its constraints
      // count towards their table.
      indexes_of.emplace(std::move(table), std::move(name));
    }
  }

  // Empty means dbstat could not be read, which is different from a map that lacks a name.
  std::optional<std::map<std::string, uint64_t>> sizes;
  // dbstat exists only in SQLite builds that enable it, so an error here is logged and the listing
  // goes on without sizes.
  if (auto rows = conn.query("SELECT name, SUM(pgsize) FROM dbstat GROUP BY name"); rows) {
    sizes.emplace();
    for (const sql::Row& row : *rows) {
      if (row.size() < 2 || !row.at(0).text()) continue;
      const int64_t* bytes = row.at(1).integer();
      (*sizes)[*row.at(0).text()] = bytes ? non_negative(*bytes) : 0;
    }
  } else {
    log::debug(kLogTarget, "dbstat unavailable, falling back to rows-only: " + rows.error().message);
  }

  auto size_of = [&](const std::string& name) -> uint64_t {
    // Dereferences sizes without a test, so it may be called only where sizes is known to be set,
    // as in the loop below.
    auto it = sizes->find(name);
    return it == sizes->end() ? 0 : it->second;
  };
  for (const std::string& name : tables) {
    TableStorage t{name, 0, 0};
    // A table name cannot be bound as a parameter, so it goes into the text quoted.
    VEK_TRY(t.rows, pragma_value(conn, "SELECT COUNT(*) FROM " + quote_identifier(name)));
    if (sizes) {
      t.bytes = size_of(name);
      auto [first, last] = indexes_of.equal_range(name);
      // A table of 8192 bytes with two indexes of 4096 each is reported as 16384.
      for (auto it = first; it != last; ++it) t.bytes += size_of(it->second);
    }
    stats.tables.push_back(std::move(t));
  }
  // The sort must be stable: without sizes all tables compare equal at 0, and their order would
  // otherwise be arbitrary.
  std::stable_sort(stats.tables.begin(), stats.tables.end(),
                   [](const TableStorage& a, const TableStorage& b) { return a.bytes > b.bytes; });
  return stats;
}

}  // namespace vek::data::repo
