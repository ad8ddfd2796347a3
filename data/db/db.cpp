#include "data/db/db.h"

#include <algorithm>

#include "data/db/migrations.h"
#include "log/log.h"

namespace vek::data::db {

vek::Result<ConnectTarget, DataError> parse_url(std::string_view url) {
  constexpr std::string_view scheme = "sqlite:";
  if (!url.starts_with(scheme))
    return Err(DataError::db("unsupported database URL (expected \"sqlite:\"): " + std::string(url)));
  std::string_view rest = url.substr(scheme.size());
  if (rest.starts_with("//")) rest.remove_prefix(2);
  ConnectTarget target;
  // The path may itself hold a "?"; the options follow the last one.
  const size_t q = rest.rfind('?');
  std::string_view query;
  if (q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  target.path = std::string(rest);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    const size_t eq = pair.find('=');
    std::string_view key = pair.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    if (key != "mode")
      return Err(DataError::db("unknown database URL option `" + std::string(key) + "`"));
    if (value == "ro") target.mode = sql::OpenMode::ReadOnly;
    else if (value == "rw") target.mode = sql::OpenMode::ReadWrite;
    else if (value == "rwc") target.mode = sql::OpenMode::ReadWriteCreate;
    else if (value == "memory") {
      target.mode = sql::OpenMode::ReadWriteCreate;
      target.path = ":memory:";
    } else {
      return Err(DataError::db("unknown database URL mode `" + std::string(value) + "`"));
    }
  }
  if (target.path.empty()) return Err(DataError::db("database URL names no file: " + std::string(url)));
  return target;
}

sql::SqlResult<vek::Unit> configure_connection(sql::Connection& conn) {
  auto mode = conn.query_row("PRAGMA journal_mode=WAL");
  if (!mode) return Err(std::move(mode).error());
  std::string actual;
  if (*mode && (*mode)->size() > 0) {
    if (const auto* s = (*mode)->at(0).text()) actual = *s;
  }
  if (actual != "wal")
    log::warn("vek_data::db", "PRAGMA journal_mode=WAL refused, falling back to default journal", {{"actual", actual}});
  for (const char* pragma : {"PRAGMA synchronous=NORMAL", "PRAGMA busy_timeout=5000", "PRAGMA cache_size=-65536",
                             "PRAGMA mmap_size=268435456", "PRAGMA temp_store=MEMORY", "PRAGMA foreign_keys=ON"}) {
    if (auto r = conn.execute(pragma); !r) return Err(std::move(r).error());
  }
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> check_schema_not_newer(sql::Connection& conn) {
  auto recorded = applied_version(conn);
  if (!recorded) return Err(std::move(recorded).error());
  const int64_t binary = std::max(migrations::kSchemaVersion, migrations::latest_version());
  if (*recorded && **recorded > binary) return Err(DataError::newer_version(**recorded, binary));
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> migrate(sql::Connection& conn, const OpenOptions& options) {
  if (auto r = check_schema_not_newer(conn); !r) return r;
  if (auto r = pre_migrate_wipe_plaid(conn, options.keychain); !r) return r;
  if (auto r = run_migrations(conn); !r) return r;
  for (auto step : {dedup_transactions_v4, drop_pre_ownership_splits, collapse_same_day_prices,
                    watchlists_to_tags, seed_watching_tag}) {
    if (auto r = step(conn); !r) return r;
  }
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> migrate(sql::Pool& pool, const OpenOptions& options) {
  auto conn = pool.acquire();
  if (!conn) return Err(DataError::db(conn.error().message));
  return migrate(conn->conn(), options);
}

vek::Result<std::shared_ptr<sql::Pool>, DataError> open(std::string_view url, const OpenOptions& options) {
  auto target = parse_url(url);
  if (!target) return Err(std::move(target).error());
  sql::PoolOptions po;
  po.path = target->path;
  po.mode = target->mode;
  po.max_connections = 5;
  po.on_connect = configure_connection;
  auto pool = sql::Pool::open(std::move(po));
  if (!pool) return Err(DataError::db(pool.error().message));
  if (auto r = migrate(**pool, options); !r) {
    (*pool)->close();
    return Err(std::move(r).error());
  }
  return std::move(*pool);
}

}  // namespace vek::data::db
