#include "data/db/migrations.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace vek::data::migrations_embedded {
struct File {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
extern const File kFiles[];
extern const std::size_t kFileCount;
}  // namespace vek::data::migrations_embedded

namespace vek::data::migrations {

namespace migrations_detail {

std::array<uint8_t, 48> sha384(std::string_view bytes) {
  std::array<uint8_t, 48> out{};
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, EVP_sha384(), nullptr);
  return out;
}

// "0021_securities_is_pinned.up.sql" -> version 21, "securities is pinned", up.
std::optional<Migration> from_file(std::string_view name, std::string_view sql) {
  Migration m;
  std::string_view rest = name;
  if (rest.size() > 8 && rest.substr(rest.size() - 7) == ".up.sql") {
    m.kind = Kind::Up;
    rest.remove_suffix(7);
  } else if (rest.size() > 10 && rest.substr(rest.size() - 9) == ".down.sql") {
    m.kind = Kind::Down;
    rest.remove_suffix(9);
  } else {
    return std::nullopt;
  }
  const size_t underscore = rest.find('_');
  if (underscore == std::string_view::npos || underscore == 0) return std::nullopt;
  int64_t version = 0;
  for (char c : rest.substr(0, underscore)) {
    if (c < '0' || c > '9') return std::nullopt;
    version = version * 10 + (c - '0');
  }
  m.version = version;
  m.description = std::string(rest.substr(underscore + 1));
  std::replace(m.description.begin(), m.description.end(), '_', ' ');
  m.sql = sql;
  m.checksum = sha384(sql);
  return m;
}

const std::vector<Migration>& catalogue() {
  static const std::vector<Migration> all = [] {
    std::vector<Migration> out;
    for (size_t i = 0; i < migrations_embedded::kFileCount; ++i) {
      const auto& f = migrations_embedded::kFiles[i];
      std::string_view sql(reinterpret_cast<const char*>(f.bytes), f.size);
      if (auto m = from_file(f.name, sql)) out.push_back(std::move(*m));
    }
    std::stable_sort(out.begin(), out.end(), [](const Migration& a, const Migration& b) {
      if (a.version != b.version) return a.version < b.version;
      return a.kind == Kind::Up && b.kind == Kind::Down;
    });
    return out;
  }();
  return all;
}

}  // namespace migrations_detail

std::span<const Migration> all() { return migrations_detail::catalogue(); }

const Migration* find(int64_t version, Kind kind) {
  for (const Migration& m : all())
    if (m.version == version && m.kind == kind) return &m;
  return nullptr;
}

int64_t latest_version() {
  int64_t v = 0;
  for (const Migration& m : all()) v = std::max(v, m.version);
  return v;
}

}  // namespace vek::data::migrations

namespace vek::data::db {

namespace migrate_detail {

using migrations::Kind;
using migrations::Migration;

DataError fail(const std::string& message) { return DataError::migration(message); }

std::string history_sql(std::string_view format) {
  std::string out(format);
  const std::string_view marker = "{history}";
  for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker))
    out.replace(at, marker.size(), migrations::kHistoryTable);
  return out;
}

vek::Result<vek::Unit, DataError> ensure_history(sql::Connection& conn) {
  auto r = conn.execute(history_sql(
      "CREATE TABLE IF NOT EXISTS {history} (\n"
      "    version BIGINT PRIMARY KEY,\n"
      "    description TEXT NOT NULL,\n"
      "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
      "    success BOOLEAN NOT NULL,\n"
      "    checksum BLOB NOT NULL,\n"
      "    execution_time BIGINT NOT NULL\n"
      ")"));
  if (!r) return Err(fail(r.error().message));
  return vek::Unit{};
}

// A version that an earlier run left half applied must be repaired by hand.
vek::Result<vek::Unit, DataError> refuse_dirty(sql::Connection& conn) {
  auto dirty = conn.query_row(
      history_sql("SELECT version FROM {history} WHERE success = false ORDER BY version LIMIT 1"));
  if (!dirty) return Err(fail(dirty.error().message));
  if (*dirty) {
    auto v = (*dirty)->get<int64_t>("version");
    return Err(fail("migration " + (v ? std::to_string(*v) : std::string("?")) +
                    " is partially applied; fix it and remove its row from the " +
                    std::string(migrations::kHistoryTable) + " table"));
  }
  return vek::Unit{};
}

struct Applied {
  int64_t version;
  sql::Blob checksum;
};

vek::Result<std::vector<Applied>, DataError> read_applied(sql::Connection& conn) {
  auto rows = conn.query(history_sql("SELECT version, checksum FROM {history} ORDER BY version"));
  if (!rows) return Err(fail(rows.error().message));
  std::vector<Applied> out;
  for (const auto& row : *rows) {
    auto v = row.get<int64_t>("version");
    if (!v) return Err(fail(v.error().message));
    auto c = row.get<sql::Blob>("checksum");
    if (!c) return Err(fail(c.error().message));
    out.push_back({*v, std::move(*c)});
  }
  return out;
}

vek::Result<vek::Unit, DataError> apply(sql::Connection& conn, const Migration& m) {
  const auto started = std::chrono::steady_clock::now();
  auto tx = conn.begin();
  if (!tx) return Err(fail("while executing migration " + std::to_string(m.version) + ": " + tx.error().message));
  if (auto r = tx->conn().execute_batch(m.sql); !r)
    return Err(fail("while executing migration " + std::to_string(m.version) + ": " + r.error().message));
  auto ins = tx->conn().execute(
      history_sql("INSERT INTO {history} (version, description, success, checksum, execution_time) "
                  "VALUES (?, ?, TRUE, ?, -1)"),
      {m.version, m.description, sql::Blob(m.checksum.begin(), m.checksum.end())});
  if (!ins) return Err(fail(ins.error().message));
  if (auto c = tx->commit(); !c) return Err(fail(c.error().message));
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
  auto upd = conn.execute(history_sql("UPDATE {history} SET execution_time = ? WHERE version = ?"),
                          {static_cast<int64_t>(elapsed), m.version});
  if (!upd) return Err(fail(upd.error().message));
  return vek::Unit{};
}

}  // namespace migrate_detail

vek::Result<vek::Unit, DataError> run_migrations(sql::Connection& conn, std::optional<int64_t> up_to) {
  using namespace migrate_detail;
  if (auto r = ensure_history(conn); !r) return r;
  if (auto r = refuse_dirty(conn); !r) return r;
  auto applied = read_applied(conn);
  if (!applied) return Err(std::move(applied).error());
  for (const Applied& a : *applied) {
    if (!migrations::find(a.version, Kind::Up))
      return Err(fail("migration " + std::to_string(a.version) +
                      " was previously applied but is missing in the resolved migrations"));
  }
  for (const Migration& m : migrations::all()) {
    if (m.kind != Kind::Up) continue;
    if (up_to && m.version > *up_to) break;
    auto it = std::find_if(applied->begin(), applied->end(), [&](const Applied& a) { return a.version == m.version; });
    if (it != applied->end()) {
      if (!std::equal(it->checksum.begin(), it->checksum.end(), m.checksum.begin(), m.checksum.end()))
        return Err(fail("migration " + std::to_string(m.version) + " was previously applied but has been modified"));
      continue;
    }
    if (auto r = apply(conn, m); !r) return r;
  }
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> revert_migrations(sql::Connection& conn, int64_t down_to) {
  using namespace migrate_detail;
  if (auto r = ensure_history(conn); !r) return r;
  if (auto r = refuse_dirty(conn); !r) return r;
  auto applied = read_applied(conn);
  if (!applied) return Err(std::move(applied).error());
  for (auto it = applied->rbegin(); it != applied->rend(); ++it) {
    if (it->version <= down_to) break;
    const Migration* m = migrations::find(it->version, Kind::Down);
    if (!m)
      return Err(fail("migration " + std::to_string(it->version) +
                      " was previously applied but is missing in the resolved migrations"));
    auto tx = conn.begin();
    if (!tx) return Err(fail(tx.error().message));
    if (auto r = tx->conn().execute_batch(m->sql); !r)
      return Err(fail("while reverting migration " + std::to_string(m->version) + ": " + r.error().message));
    auto del = tx->conn().execute(history_sql("DELETE FROM {history} WHERE version = ?"), {m->version});
    if (!del) return Err(fail(del.error().message));
    if (auto c = tx->commit(); !c) return Err(fail(c.error().message));
  }
  return vek::Unit{};
}

vek::Result<std::optional<int64_t>, DataError> applied_version(sql::Connection& conn) {
  auto exists = conn.query_row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                               {migrations::kHistoryTable});
  if (!exists) return Err(DataError::db(exists.error().message));
  if (!*exists) return std::optional<int64_t>{};
  auto max = conn.query_row(migrate_detail::history_sql("SELECT MAX(version) AS v FROM {history}"));
  if (!max) return Err(DataError::db(max.error().message));
  auto v = (*max)->get<std::optional<int64_t>>("v");
  if (!v) return Err(DataError(v.error()));
  return *v;
}

}  // namespace vek::data::db
