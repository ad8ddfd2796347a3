#include "data/db/db.h"

#include <algorithm>

#include "data/busy_wait.h"
#include "data/db/log_target.h"
#include "data/db/migrations.h"
#include "data/private_file.h"
#include "log/log.h"

namespace vek::data::db {

sql::SqlResult<vek::Unit> configure_connection(sql::Connection& conn) {
  // First: switching the journal takes a lock, and without a timeout a writer elsewhere
  // makes it fail at once with "database is locked".
  VEK_TRY(conn.execute("PRAGMA busy_timeout=" + std::to_string(sql::busy_timeout_ms())));
  VEK_TRY(auto mode, conn.query_row("PRAGMA journal_mode=WAL"));
  std::string actual;
  if (mode && mode->size() > 0) {
    if (const auto* s = mode->at(0).text()) actual = *s;
  }
  if (actual != "wal")
    log::warn(kLogTarget, "PRAGMA journal_mode=WAL refused, falling back to default journal",
              {{"actual", actual}});
  // No memory map and a small page cache: at the largest portfolio each pooled connection's
  // map held hundreds of megabytes of the file in the process, and its page cache as much
  // again; the kernel's file cache keeps the pages near either way.
  for (const char* pragma : {"PRAGMA synchronous=NORMAL", "PRAGMA cache_size=-8192", "PRAGMA mmap_size=0",
                             "PRAGMA temp_store=MEMORY", "PRAGMA foreign_keys=ON"})
    VEK_TRY(conn.execute(pragma));
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> check_schema_not_newer(sql::Connection& conn) {
  VEK_TRY(auto recorded, applied_version(conn));
  const int64_t binary = std::max(migrations::kSchemaVersion, migrations::latest_version());
  if (recorded && *recorded > binary) return Err(DataError::newer_version(*recorded, binary));
  return vek::Unit{};
}

namespace {

// A copy being written is `<copy>.tmp`, with the journal and log files SQLite keeps beside
// it while it writes.
constexpr std::string_view kPartSuffixes[] = {".tmp", ".tmp-journal", ".tmp-wal", ".tmp-shm"};

void remove_partial_copy(const std::filesystem::path& copy) {
  for (std::string_view suffix : kPartSuffixes) {
    std::error_code ec;
    std::filesystem::remove(copy.string() + std::string(suffix), ec);
  }
}

}  // namespace

vek::Result<std::optional<std::filesystem::path>, DataError> copy_before_migrating(sql::Connection& conn) {
  VEK_TRY(const auto version, applied_version(conn));
  using Copy = std::optional<std::filesystem::path>;
  const std::filesystem::path db = conn.path();
  if (!version || *version >= migrations::latest_version() || db.empty()) return Copy{};
  std::filesystem::path copy = db;
  copy += ".pre-v" + std::to_string(*version);
  std::error_code ec;
  // A copy left by an earlier attempt holds the older state: it stays.
  if (std::filesystem::exists(copy, ec)) return Copy{copy};
  auto failed = [&](const std::string& why) {
    // A full disk or a stop leaves nothing of the part written.
    remove_partial_copy(copy);
    return DataError::io("cannot keep a copy of the database before migrating it to " + copy.string() + ": " +
                         why);
  };
  // What a stopped attempt left of its part, its journal included, would be taken for this one's.
  remove_partial_copy(copy);
  std::filesystem::path tmp = copy;
  tmp += ".tmp";
  // Created empty and owner-only first: SQLite keeps the mode of a file it opens.
  if (auto created = private_file::write_flushed(tmp, {}); !created)
    return Err(failed(created.error().message));
  auto copied = [&]() -> sql::SqlResult<vek::Unit> {
    VEK_TRY(sql::Connection target, sql::Connection::open(tmp.string(), sql::OpenMode::ReadWrite));
    return conn.copy_into(target);
  }();
  if (!copied) return Err(failed(copied.error().message));
  std::filesystem::rename(tmp, copy, ec);
  if (ec) return Err(failed(ec.message()));
  remove_partial_copy(copy);
  private_file::sync_dir(copy.parent_path());
  log::info(kLogTarget, "kept a copy of the database before migrating it",
            {{"version", std::to_string(*version)}, {"path", copy.string()}});
  return Copy{copy};
}

namespace {

void remove_copies_before_migrating(const std::filesystem::path& db) {
  if (db.empty()) return;
  const std::string prefix = db.filename().string() + ".pre-v";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(db.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    for (std::string_view suffix : kPartSuffixes)
      if (rest.ends_with(suffix)) {
        rest.remove_suffix(suffix.size());
        break;
      }
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    std::error_code removed;
    if (std::filesystem::remove(entry.path(), removed))
      log::info(kLogTarget, "removed the copy kept before migrating: the database is current",
                {{"path", entry.path().string()}});
    else if (removed)
      log::warn(kLogTarget, "could not remove the copy kept before migrating",
                {{"path", entry.path().string()}, {"error", removed.message()}});
  }
}

}  // namespace

vek::Result<vek::Unit, DataError> migrate(sql::Connection& conn, const OpenOptions& options) {
  VEK_TRY(check_schema_not_newer(conn));
  VEK_TRY(const auto copy, copy_before_migrating(conn));
  VEK_TRY(pre_migrate_wipe_plaid(conn, options.keychain));
  if (auto r = run_migrations(conn); !r) {
    DataError e = std::move(r).error();
    if (auto* m = std::get_if<DataError::Migration>(&e.v)) m->backup = copy;
    return Err(std::move(e));
  }
  for (auto step : {dedup_transactions_v4, sign_transaction_signatures, drop_pre_ownership_splits,
                    collapse_same_day_prices, watchlists_to_tags, seed_watching_tag})
    VEK_TRY(step(conn));
  // A copy is a plain database beside the one sealed at rest: once this one is current it
  // is only a second, unencrypted copy of the portfolio.
  remove_copies_before_migrating(conn.path());
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> migrate(sql::Pool& pool, const OpenOptions& options) {
  VEK_TRY(auto conn, pool.acquire());
  return migrate(*conn, options);
}

vek::Result<std::shared_ptr<sql::Pool>, DataError> open(const std::filesystem::path& path, sql::OpenMode mode,
                                                        const OpenOptions& options) {
  sql::PoolOptions po;
  po.path = path.string();
  po.mode = mode;
  po.max_connections = 5;
  po.on_connect = configure_connection;
  VEK_TRY(auto pool, sql::Pool::open(std::move(po)));
  if (auto r = migrate(*pool, options); !r) {
    pool->close();
    return Err(std::move(r).error());
  }
  return pool;
}

}  // namespace vek::data::db
