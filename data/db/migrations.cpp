/*
 * Turns the embedded SQL scripts into one sorted list and moves a database's schema up or down
 * along it. The list is built once, on first use, and shared by the lookups and both runners.
 * Either direction starts the same way: make sure the history table exists, refuse a half-applied
 * version, read what is recorded. Each script then runs in a transaction of its own together with
 * the change to its history row, so schema and history move together.
 */
#include "data/db/migrations.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace vek::data::db::embedded {
// The size goes with the bytes because a script is read by length, not up to a terminating zero.
struct File {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
extern const File kFiles[];
extern const std::size_t kFileCount;
}  // namespace vek::data::db::embedded

namespace vek::data::db::migrations {

namespace {

// Earlier texts of mended up scripts, by version: SHA-384 in hex.
struct EarlierText {
  int64_t version;
  // Lower-case hex, 96 digits for the 48 bytes.
  std::string_view sha384_hex;
};
constexpr EarlierText kEarlierTexts[] = {
    // Version 19 before its ids were made collision-free.
    {19, "7acf7fdd0dbc733122b82728ea87f883865b49c3dc42bbd64259400bcacc959a9fe8a8f14fff92ec8088b5e9c9060f70"},
};

// Two digits make a byte: "7a" gives 7 << 4 | 10 = 122. Letters are counted from 'a', so upper
// case does not read. Shorter text leaves the remaining bytes zero; digits past the 96th are
// ignored.
std::array<uint8_t, 48> from_hex(std::string_view hex) {
  std::array<uint8_t, 48> out{};
  auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  for (size_t i = 0; i < out.size() && 2 * i + 1 < hex.size(); ++i)
    out[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  return out;
}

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
  // The length test leaves at least two characters before the suffix, enough for one digit and the
  // underscore.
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
  // "0021" is read as 0, 0, 2, 21, so leading zeros do not matter.
  for (char c : rest.substr(0, underscore)) {
    if (c < '0' || c > '9') return std::nullopt;
    version = version * 10 + (c - '0');
  }
  m.version = version;
  m.description = std::string(rest.substr(underscore + 1));
  std::replace(m.description.begin(), m.description.end(), '_', ' ');
  // A view into the embedded bytes, which last as long as the program.
  m.sql = sql;
  // Taken over the raw bytes: even an edited comment changes it, and run_migrations then refuses
  // databases that recorded the former text unless kEarlierTexts lists it.
  m.checksum = sha384(sql);
  if (m.kind == Kind::Up)
    for (const EarlierText& e : kEarlierTexts)
      if (e.version == m.version) m.earlier_checksums.push_back(from_hex(e.sha384_hex));
  return m;
}

const std::vector<Migration>& catalogue() {
  // Built by the first caller and not changed afterwards, so the spans and pointers given out by
  // all and find stay valid.
  static const std::vector<Migration> all = [] {
    std::vector<Migration> out;
    for (size_t i = 0; i < embedded::kFileCount; ++i) {
      const auto& f = embedded::kFiles[i];
      std::string_view sql(reinterpret_cast<const char*>(f.bytes), f.size);
      if (auto m = from_file(f.name, sql)) out.push_back(std::move(*m));
    }
    // run_migrations stops at the first version above its limit, so it depends on ascending order.
    std::stable_sort(out.begin(), out.end(), [](const Migration& a, const Migration& b) {
      if (a.version != b.version) return a.version < b.version;
      return a.kind == Kind::Up && b.kind == Kind::Down;
    });
    return out;
  }();
  return all;
}

}  // namespace

bool Migration::accepts(std::span<const uint8_t> recorded) const {
  auto same = [&](const std::array<uint8_t, 48>& digest) {
    // This form of std::equal compares lengths too: a recorded blob that is empty or cut short is
    // not accepted.
    return std::equal(recorded.begin(), recorded.end(), digest.begin(), digest.end());
  };
  return same(checksum) || std::any_of(earlier_checksums.begin(), earlier_checksums.end(), same);
}

std::span<const Migration> all() { return catalogue(); }

const Migration* find(int64_t version, Kind kind) {
  for (const Migration& m : all())
    if (m.version == version && m.kind == kind) return &m;
  return nullptr;
}

int64_t latest_version() {
  // An empty set gives 0.
  int64_t v = 0;
  for (const Migration& m : all()) v = std::max(v, m.version);
  return v;
}

}  // namespace vek::data::db::migrations

namespace vek::data::db {

namespace {

using migrations::Kind;
using migrations::Migration;
using DbResult = vek::Result<vek::Unit, DataError>;

// The runner's failures are all DataError::Migration; a failed statement gives its
// message, after `context` when there is one.
template <class T>
vek::Result<T, DataError> migrating(sql::SqlResult<T> r, const std::string& context = {}) {
  if (!r) return Err(DataError::migration(context + std::move(r).error().message));
  return std::move(r).value();
}

std::string history_sql(std::string_view format) {
  // The loop ends because the table name put in does not contain the marker.
  std::string out(format);
  const std::string_view marker = "{history}";
  for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker))
    out.replace(at, marker.size(), migrations::kHistoryTable);
  return out;
}

DbResult ensure_history(sql::Connection& conn) {
  // Comes before the other history queries, which would fail on a new file without the table.
  VEK_TRY(
      migrating(conn.execute(history_sql("CREATE TABLE IF NOT EXISTS {history} (\n"
                                         "    version BIGINT PRIMARY KEY,\n"
                                         "    description TEXT NOT NULL,\n"
                                         "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
                                         "    success BOOLEAN NOT NULL,\n"
                                         "    checksum BLOB NOT NULL,\n"
                                         "    execution_time BIGINT NOT NULL\n"
                                         ")"))));
  return vek::Unit{};
}

// A version that an earlier run left half applied must be repaired by hand.
DbResult refuse_dirty(sql::Connection& conn) {
  // apply writes its row as TRUE inside the script's own transaction, so a script that was rolled
  // back leaves no row for this query to find.
  VEK_TRY(auto dirty, migrating(conn.query_row(history_sql(
                          "SELECT version FROM {history} WHERE success = false ORDER BY version LIMIT 1"))));
  if (dirty) {
    auto v = dirty->get<int64_t>("version");
    return Err(DataError::migration("migration " + (v ? std::to_string(*v) : std::string("?")) +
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
  VEK_TRY(auto rows,
          migrating(conn.query(history_sql("SELECT version, checksum FROM {history} ORDER BY version"))));
  std::vector<Applied> out;
  for (const auto& row : rows) {
    VEK_TRY(const int64_t version, migrating(row.get<int64_t>("version")));
    VEK_TRY(sql::Blob checksum, migrating(row.get<sql::Blob>("checksum")));
    out.push_back({version, std::move(checksum)});
  }
  return out;
}

DbResult apply(sql::Connection& conn, const Migration& m) {
  const auto started = std::chrono::steady_clock::now();
  const std::string context = "while executing migration " + std::to_string(m.version) + ": ";
  // Script and history row commit together: if either fails, neither stays, and the next run tries
  // the version again.
  VEK_TRY(auto tx, migrating(conn.begin(), context));
  VEK_TRY(migrating(tx->execute_batch(m.sql), context));
  // The time goes in as -1 because it is not known until the commit is done.
  VEK_TRY(
      migrating(tx->execute(history_sql("INSERT INTO {history} (version, description, success, checksum, "
                                        "execution_time) VALUES (?, ?, TRUE, ?, -1)"),
                            {m.version, m.description, sql::Blob(m.checksum.begin(), m.checksum.end())})));
  VEK_TRY(migrating(tx.commit()));
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
          .count();
  // Runs after the transaction so that the commit is part of the time measured. If it fails, the
  // call returns an error but the version stays applied, with -1 as its time.
  VEK_TRY(migrating(conn.execute(history_sql("UPDATE {history} SET execution_time = ? WHERE version = ?"),
                                 {static_cast<int64_t>(elapsed), m.version})));
  return vek::Unit{};
}

DataError missing_version(int64_t version) {
  return DataError::migration("migration " + std::to_string(version) +
                              " was previously applied but is missing in the resolved migrations");
}

}  // namespace

vek::Result<vek::Unit, DataError> run_migrations(sql::Connection& conn, std::optional<int64_t> up_to) {
  VEK_TRY(ensure_history(conn));
  VEK_TRY(refuse_dirty(conn));
  VEK_TRY(const std::vector<Applied> applied, read_applied(conn));
  // The whole history is checked before the first script runs, versions above up_to included.
  for (const Applied& a : applied)
    if (!migrations::find(a.version, Kind::Up)) return Err(missing_version(a.version));
  for (const Migration& m : migrations::all()) {
    if (m.kind != Kind::Up) continue;
    if (up_to && m.version > *up_to) break;
    // Each version is looked up by itself, not compared with the highest recorded one, so a gap is
    // filled: with 1 and 3 recorded, 2 is applied.
    auto it = std::find_if(applied.begin(), applied.end(),
                           [&](const Applied& a) { return a.version == m.version; });
    if (it != applied.end()) {
      if (!m.accepts(it->checksum))
        return Err(DataError::migration("migration " + std::to_string(m.version) +
                                        " was previously applied but has been modified"));
      continue;
    }
    VEK_TRY(apply(conn, m));
  }
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> revert_migrations(sql::Connection& conn, int64_t down_to) {
  VEK_TRY(ensure_history(conn));
  VEK_TRY(refuse_dirty(conn));
  VEK_TRY(const std::vector<Applied> applied, read_applied(conn));
  // The rows were read in ascending order, so walking backwards undoes the newest first. With 1 to
  // 58 recorded and down_to 55, versions 58, 57 and 56 are reverted and 55 ends the loop.
  for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
    if (it->version <= down_to) break;
    const Migration* m = migrations::find(it->version, Kind::Down);
    // Versions reverted earlier in this call stay reverted, as each has its own commit.
    if (!m) return Err(missing_version(it->version));
    VEK_TRY(auto tx, migrating(conn.begin()));
    VEK_TRY(migrating(tx->execute_batch(m->sql),
                      "while reverting migration " + std::to_string(m->version) + ": "));
    VEK_TRY(migrating(tx->execute(history_sql("DELETE FROM {history} WHERE version = ?"), {m->version})));
    VEK_TRY(migrating(tx.commit()));
  }
  return vek::Unit{};
}

vek::Result<std::optional<int64_t>, DataError> applied_version(sql::Connection& conn) {
  // Looks for the table instead of creating it, so asking for the version writes nothing.
  // check_schema_not_newer needs that to refuse a newer file before any write.
  VEK_TRY(auto exists, conn.query_row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                                      {migrations::kHistoryTable}));
  if (!exists) return std::optional<int64_t>{};
  VEK_TRY(auto max, conn.query_row(history_sql("SELECT MAX(version) AS v FROM {history}")));
  // MAX over an empty table still gives one row, holding NULL, so max is set and an empty history
  // reads as none.
  VEK_TRY(auto v, max->get<std::optional<int64_t>>("v"));
  return v;
}

}  // namespace vek::data::db
