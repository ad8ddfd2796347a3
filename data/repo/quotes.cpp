/*
 * Keeps one row per security in quotes_live, which holds both the latest price and the markers of
 * fetching: last fetch time, unavailability and history start. Prices arrive by three writes with
 * different rules on what they may replace, while the marker writes leave the price columns of an
 * existing row alone. A marker for a security without a row inserts a placeholder with an empty
 * ts, and the empty ts is what later tells it from a real quote. Reading live quotes drops the
 * placeholders and then applies the ledger's splits to the rest.
 */
#include "data/repo/quotes.h"

#include "data/repo/prices.h"

#include <chrono>

#include "core/datetime.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/transactions.h"

namespace vek::data::repo {

namespace {

// Expects the SQL to select security_id and the named integer column. One row that does not decode
// fails the whole map, so a caller gets every marker or an error. The queries passed in filter out
// NULL markers, so a security without one is absent from the map, not present as zero.
RepoResult<std::map<std::string, int64_t>> marker_map(const SqliteRepository& repo, std::string_view sql,
                                                      std::string_view column) {
  VEK_TRY(auto rows, pooled_query(repo, sql));
  std::map<std::string, int64_t> out;
  for (const auto& row : rows) {
    RowReader r(row);
    std::string id = r.text("security_id");
    const int64_t seconds = r.integer(column);
    VEK_TRY(r.status());
    out[std::move(id)] = seconds;
  }
  return out;
}

}  // namespace

// One statement inserts or updates, so no read is needed beforehand. A quote without a previous
// close keeps the stored one through COALESCE, whereas a missing bid or ask clears the stored
// value. The WHERE turns the update into a no-op when a 'snaptrade' quote meets a stored 'yahoo'
// row: last_fetched_at then stays as well, and the result is still success. The unavailability and
// history markers are not touched here.
RepoResult<vek::Unit> upsert_quote_on(sql::Connection& conn, const core::Quote& q) {
  VEK_TRY(conn.execute(
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close, "
      "last_fetched_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, CAST(strftime('%s','now') AS INTEGER)) "
      "ON CONFLICT(security_id) DO UPDATE SET ts = excluded.ts, last = excluded.last, bid = excluded.bid, "
      "ask = excluded.ask, day_change = excluded.day_change, source = excluded.source, "
      "previous_close = COALESCE(excluded.previous_close, quotes_live.previous_close), "
      "last_fetched_at = CAST(strftime('%s','now') AS INTEGER) "
      "WHERE NOT (quotes_live.source = 'yahoo' AND excluded.source = 'snaptrade')",
      {q.security_id.str(), stored::timestamp_text(q.ts), q.last.to_string(),
       q.bid ? sql::Value(q.bid->to_string()) : sql::Value(),
       q.ask ? sql::Value(q.ask->to_string()) : sql::Value(), q.day_change.to_string(), q.source,
       q.previous_close ? sql::Value(q.previous_close->to_string()) : sql::Value()}));
  return vek::Unit{};
}

RepoResult<vek::Unit> upsert_quote(const SqliteRepository& repo, const core::Quote& quote) {
  VEK_TRY(auto conn, repo.connection());
  return upsert_quote_on(*conn, quote);
}

// Brings the quote in line with the newest holding snapshot. For example, a newest snapshot of
// 2024-03-05 with value 120.50 gives last 120.50, day change 0 and ts 2024-03-05 00:00 UTC.
RepoResult<vek::Unit> write_snapshot_price_on(sql::Connection& conn, const core::SecurityId& security_id) {
  VEK_TRY(auto latest,
          conn.query_row(
              "SELECT as_of, value FROM holding_snapshots WHERE security_id = ? ORDER BY as_of DESC LIMIT 1",
              {security_id.str()}));
  std::optional<std::string> value;
  std::string as_of;
  if (latest.has_value()) {
    RowReader r(*latest);
    as_of = r.text("as_of");
    value = r.optional_text("value");
    VEK_TRY(r.status());
  }
  // Reached without any snapshot and also when the newest one has a NULL value; an older snapshot
  // that has a value is not used instead. The source condition in the delete spares a quote that
  // came from elsewhere.
  if (!value) {
    VEK_TRY(conn.execute("DELETE FROM quotes_live WHERE security_id = ? AND source = 'snapshot'",
                         {security_id.str()}));
    return vek::Unit{};
  }
  auto day = core::parse_date(as_of);
  if (!day) return Err(stored::Error::decode("bad snapshot as_of: " + day.error().message));
  VEK_TRY(auto last, stored::parse_decimal(*value));
  core::Quote q;
  q.security_id = security_id;
  q.ts = std::chrono::sys_days(*day);
  q.last = last;
  q.day_change = core::Decimal();
  q.source = "snapshot";
  return upsert_quote_on(conn, q);
}

// Writes only if the price is strictly later than both the newest market bar and the stored quote;
// a tie counts as already known. With ts 2024-03-05 00:00 and a market bar at 2024-03-05 21:00 it
// returns false and writes nothing.
RepoResult<bool> write_statement_price_on(sql::Connection& conn, const core::SecurityId& security_id,
                                          core::Instant ts, const core::Decimal& price) {
  // A bar the market closed at or after it is the later price.
  VEK_TRY(const auto bar, newest_market_bar_ts(conn, security_id));
  if (bar && *bar >= ts) return false;
  VEK_TRY(auto stored,
          conn.query_row("SELECT ts FROM quotes_live WHERE security_id = ?", {security_id.str()}));
  if (stored.has_value()) {
    RowReader r(*stored);
    const std::string text = r.text("ts");
    VEK_TRY(r.status());
    // An empty ts belongs to a placeholder made by a marker write, which holds no price to
    // protect.
    if (!text.empty()) {
      auto at = stored::parse_instant(text);
      // A stored ts that does not parse does not block the write; the row is overwritten below.
      if (at && *at >= ts) return false;
    }
  }
  // Bid, ask and previous close are reset so that none from an older quote stands beside the new
  // price. last_fetched_at is left out, so a statement price does not count as a fetch.
  VEK_TRY(conn.execute(
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) "
      "VALUES (?, ?, ?, NULL, NULL, '0', 'statement', NULL) "
      "ON CONFLICT(security_id) DO UPDATE SET ts = excluded.ts, last = excluded.last, bid = NULL, ask = "
      "NULL, "
      "day_change = '0', source = 'statement', previous_close = NULL",
      {security_id.str(), stored::timestamp_text(ts), price.to_string()}));
  return true;
}

// On an existing row only the marker changes, so the last known price survives. The '0' price of a
// new placeholder is never listed, because its ts is empty.
RepoResult<vek::Unit> mark_quote_unavailable(const SqliteRepository& repo,
                                             const core::SecurityId& security_id) {
  VEK_TRY(pooled_execute(
      repo,
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, last_unavailable_at) "
      "VALUES (?, '', '0', NULL, NULL, '0', 'history-unavailable', CAST(strftime('%s','now') AS INTEGER)) "
      "ON CONFLICT(security_id) DO UPDATE SET last_unavailable_at = CAST(strftime('%s','now') AS INTEGER)",
      {security_id.str()}));
  return vek::Unit{};
}

// The start only ever moves earlier. With 1700000000 stored, 1600000000 replaces it and 1800000000
// does not; COALESCE lets the first value in, since MIN with a NULL argument would give NULL.
RepoResult<vek::Unit> record_history_start(const SqliteRepository& repo, const core::SecurityId& security_id,
                                           int64_t earliest_unix_seconds) {
  VEK_TRY(pooled_execute(
      repo,
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, history_start_ts) "
      "VALUES (?1, '', '0', NULL, NULL, '0', 'history-start', ?2) "
      "ON CONFLICT(security_id) DO UPDATE SET history_start_ts = MIN(COALESCE(history_start_ts, ?2), ?2)",
      {security_id.str(), earliest_unix_seconds}));
  return vek::Unit{};
}

// A plain update: a security without a row gets none, and that is still success.
RepoResult<vek::Unit> clear_quote_unavailable(const SqliteRepository& repo,
                                              const core::SecurityId& security_id) {
  VEK_TRY(pooled_execute(repo, "UPDATE quotes_live SET last_unavailable_at = NULL WHERE security_id = ?1",
                         {security_id.str()}));
  return vek::Unit{};
}

RepoResult<std::map<std::string, int64_t>> load_last_fetch_map(const SqliteRepository& repo) {
  return marker_map(repo,
                    "SELECT security_id, last_fetched_at FROM quotes_live WHERE last_fetched_at IS NOT NULL",
                    "last_fetched_at");
}

RepoResult<std::map<std::string, int64_t>> load_history_start_map(const SqliteRepository& repo) {
  return marker_map(
      repo, "SELECT security_id, history_start_ts FROM quotes_live WHERE history_start_ts IS NOT NULL",
      "history_start_ts");
}

RepoResult<std::set<std::string>> load_unavailable_ids(const SqliteRepository& repo) {
  VEK_TRY(auto rows,
          pooled_query(repo, "SELECT security_id FROM quotes_live WHERE last_unavailable_at IS NOT NULL"));
  std::set<std::string> out;
  for (const auto& row : rows) {
    RowReader r(row);
    std::string id = r.text("security_id");
    VEK_TRY(r.status());
    out.insert(std::move(id));
  }
  return out;
}

// The status is checked once after all columns are read, so a bad one gives an error instead of a
// partly filled quote. The query must select all eight columns by these names.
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
  VEK_TRY(r.status());
  return q;
}

namespace {

// The cached value hangs on the ledger table because the splits are derived from it. Callers share
// one const object, so nobody can alter the cached splits.
RepoResult<std::shared_ptr<const core::split_day::SplitDays>> kept_split_days(const SqliteRepository& repo) {
  return repo.read_cache().get<core::split_day::SplitDays>("split_days", CountedTable::Ledger,
                                                           [&]() -> RepoResult<core::split_day::SplitDays> {
                                                             VEK_TRY(const auto rows, list_splits(repo));
                                                             return core::split_day::split_days(rows);
                                                           });
}

}  // namespace

RepoResult<core::split_day::SplitDays> list_split_days(const SqliteRepository& repo) {
  VEK_TRY(const auto days, kept_split_days(repo));
  return *days;
}

RepoResult<std::vector<core::Quote>> list_live_quotes(const SqliteRepository& repo) {
  // The rows and the splits are each kept while their table is unchanged: the kept answers,
  // audit rows and settings the start writes read neither again.
  VEK_TRY(
      auto quotes,
      cached_copy(repo, "live_quotes", CountedTable::Quotes, [&]() -> RepoResult<std::vector<core::Quote>> {
        // The ts filter keeps marker placeholders, with their price of '0', from appearing as
        // quotes.
        VEK_TRY(auto rows, pooled_query(repo,
                                        "SELECT security_id, ts, last, bid, ask, "
                                        "day_change, source, previous_close "
                                        "FROM quotes_live WHERE ts != ''"));
        return decode_rows(rows, quote_from_row);
      }));
  // Splits are applied after the cached read, not inside it: the cached quotes follow only the
  // quotes table, so adjusted ones would go stale when a split is added to the ledger.
  VEK_TRY(const auto splits, kept_split_days(repo));
  if (!splits->empty())
    for (core::Quote& q : quotes) q = core::split_day::on_split_day(std::move(q), *splits);
  return quotes;
}

}  // namespace vek::data::repo
