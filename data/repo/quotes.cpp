#include "data/repo/quotes.h"

#include <chrono>

#include "core/datetime.h"
#include "data/repo/row_reader.h"

namespace vek::data::repo {

namespace quotes_detail {

// One statement on a pooled connection; gives nothing.
RepoResult<vek::Unit> pooled_execute(const SqliteRepository& repo, std::string_view sql, const sql::Params& params) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  if (auto r = (*conn)->execute(sql, params); !r) return Err(db_error(r.error()));
  return vek::Unit{};
}

RepoResult<std::map<std::string, int64_t>> marker_map(const SqliteRepository& repo, std::string_view sql,
                                                       std::string_view column) {
  auto rows = pooled_query(repo, sql);
  if (!rows) return Err(std::move(rows).error());
  std::map<std::string, int64_t> out;
  for (const auto& row : *rows) {
    RowReader r(row);
    std::string id = r.text("security_id");
    const int64_t seconds = r.integer(column);
    if (!r.ok()) return Err(std::move(r).error());
    out[std::move(id)] = seconds;
  }
  return out;
}

}  // namespace quotes_detail

RepoResult<vek::Unit> upsert_quote_on(sql::Connection& conn, const core::Quote& q) {
  auto r = conn.execute(
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close, "
      "last_fetched_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, CAST(strftime('%s','now') AS INTEGER)) "
      "ON CONFLICT(security_id) DO UPDATE SET ts = excluded.ts, last = excluded.last, bid = excluded.bid, "
      "ask = excluded.ask, day_change = excluded.day_change, source = excluded.source, "
      "previous_close = COALESCE(excluded.previous_close, quotes_live.previous_close), "
      "last_fetched_at = CAST(strftime('%s','now') AS INTEGER) "
      "WHERE NOT (quotes_live.source = 'yahoo' AND excluded.source = 'snaptrade')",
      {q.security_id.str(), timestamp_text(q.ts), q.last.to_string(),
       q.bid ? sql::Value(q.bid->to_string()) : sql::Value(), q.ask ? sql::Value(q.ask->to_string()) : sql::Value(),
       q.day_change.to_string(), q.source,
       q.previous_close ? sql::Value(q.previous_close->to_string()) : sql::Value()});
  if (!r) return Err(db_error(r.error()));
  return vek::Unit{};
}

RepoResult<vek::Unit> upsert_quote(const SqliteRepository& repo, const core::Quote& quote) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return upsert_quote_on(**conn, quote);
}

RepoResult<vek::Unit> write_snapshot_price_on(sql::Connection& conn, const core::SecurityId& security_id) {
  auto latest = conn.query_row(
      "SELECT as_of, value FROM holding_snapshots WHERE security_id = ? ORDER BY as_of DESC LIMIT 1",
      {security_id.str()});
  if (!latest) return Err(db_error(latest.error()));
  std::optional<std::string> value;
  std::string as_of;
  if (latest->has_value()) {
    RowReader r(**latest);
    as_of = r.text("as_of");
    value = r.optional_text("value");
    if (!r.ok()) return Err(std::move(r).error());
  }
  if (!value) {
    if (auto d = conn.execute("DELETE FROM quotes_live WHERE security_id = ? AND source = 'snapshot'",
                              {security_id.str()});
        !d)
      return Err(db_error(d.error()));
    return vek::Unit{};
  }
  auto day = core::parse_date(as_of);
  if (!day) return Err(core::CoreError::invalid_input("bad snapshot as_of: " + day.error()));
  auto last = parse_decimal(*value);
  if (!last) return Err(std::move(last).error());
  core::Quote q;
  q.security_id = security_id;
  q.ts = std::chrono::sys_days(*day);
  q.last = *last;
  q.day_change = core::Decimal();
  q.source = "snapshot";
  return upsert_quote_on(conn, q);
}

RepoResult<vek::Unit> mark_quote_unavailable(const SqliteRepository& repo, const core::SecurityId& security_id) {
  return quotes_detail::pooled_execute(
      repo,
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, last_unavailable_at) "
      "VALUES (?, '', '0', NULL, NULL, '0', 'history-unavailable', CAST(strftime('%s','now') AS INTEGER)) "
      "ON CONFLICT(security_id) DO UPDATE SET last_unavailable_at = CAST(strftime('%s','now') AS INTEGER)",
      {security_id.str()});
}

RepoResult<vek::Unit> record_history_start(const SqliteRepository& repo, const core::SecurityId& security_id,
                                           int64_t earliest_unix_seconds) {
  return quotes_detail::pooled_execute(
      repo,
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, history_start_ts) "
      "VALUES (?1, '', '0', NULL, NULL, '0', 'history-start', ?2) "
      "ON CONFLICT(security_id) DO UPDATE SET history_start_ts = MIN(COALESCE(history_start_ts, ?2), ?2)",
      {security_id.str(), earliest_unix_seconds});
}

RepoResult<vek::Unit> clear_quote_unavailable(const SqliteRepository& repo, const core::SecurityId& security_id) {
  return quotes_detail::pooled_execute(repo, "UPDATE quotes_live SET last_unavailable_at = NULL WHERE security_id = ?1",
                                       {security_id.str()});
}

RepoResult<std::map<std::string, int64_t>> load_last_fetch_map(const SqliteRepository& repo) {
  return quotes_detail::marker_map(
      repo, "SELECT security_id, last_fetched_at FROM quotes_live WHERE last_fetched_at IS NOT NULL",
      "last_fetched_at");
}

RepoResult<std::map<std::string, int64_t>> load_history_start_map(const SqliteRepository& repo) {
  return quotes_detail::marker_map(
      repo, "SELECT security_id, history_start_ts FROM quotes_live WHERE history_start_ts IS NOT NULL",
      "history_start_ts");
}

RepoResult<std::set<std::string>> load_unavailable_ids(const SqliteRepository& repo) {
  auto rows = pooled_query(repo, "SELECT security_id FROM quotes_live WHERE last_unavailable_at IS NOT NULL");
  if (!rows) return Err(std::move(rows).error());
  std::set<std::string> out;
  for (const auto& row : *rows) {
    RowReader r(row);
    std::string id = r.text("security_id");
    if (!r.ok()) return Err(std::move(r).error());
    out.insert(std::move(id));
  }
  return out;
}

RepoResult<core::Quote> quote_from_row(const sql::Row& row) {
  RowReader r(row);
  core::Quote q;
  q.security_id = core::SecurityId(r.text("security_id"));
  q.ts = r.instant("ts");
  q.last = r.decimal("last");
  q.bid = r.optional_decimal("bid");
  q.ask = r.optional_decimal("ask");
  q.day_change = r.decimal("day_change");
  q.previous_close = r.optional_decimal("previous_close");
  q.source = r.text("source");
  if (!r.ok()) return Err(std::move(r).error());
  return q;
}

RepoResult<std::vector<core::Quote>> list_live_quotes(const SqliteRepository& repo) {
  auto rows = pooled_query(repo,
                           "SELECT security_id, ts, last, bid, ask, day_change, source, previous_close "
                           "FROM quotes_live WHERE ts != ''");
  if (!rows) return Err(std::move(rows).error());
  return decode_rows(*rows, quote_from_row);
}

}  // namespace vek::data::repo
