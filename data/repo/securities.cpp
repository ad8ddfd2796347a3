/*
 * Writes securities with an upsert that merges on the id, and reads them back through one row
 * decoder shared by the single lookup and the full list. A write checks the id, runs the merge and
 * then refreshes the search document on the same connection. The chart-only path looks for a
 * stored row first and builds a minimal record for the same upsert when it finds none. The list
 * goes through the read cache, the lookup by id straight to the database.
 */
#include "data/repo/securities.h"

#include <string>

#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/search_refresh.h"

namespace vek::data::repo {

namespace {

// The source column is missing from the update list, which is how the first origin stays. Name,
// ticker, CUSIP and currency are taken from the new record even when it has no ticker or CUSIP, so
// a caller must deliver those complete. A stored 'stock' gives way to a more specific type, but
// not the other way round.
constexpr std::string_view kUpsertSql =
    "INSERT INTO securities (id, ticker, cusip, name, security_type, currency, source, kind, region) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET ticker = excluded.ticker, cusip = excluded.cusip, name = excluded.name, "
    "security_type = CASE WHEN excluded.security_type = 'stock' AND securities.security_type != 'stock' "
    "THEN securities.security_type ELSE excluded.security_type END, "
    "currency = excluded.currency, "
    "kind = CASE WHEN securities.kind = 'chart_only' AND excluded.kind = 'held' THEN 'held' "
    "ELSE securities.kind END, "
    "region = COALESCE(excluded.region, securities.region)";

// The columns named here are the ones security_from_row asks for by name; a field added there
// needs its column here. The lookup by id appends its WHERE clause to this text.
constexpr std::string_view kSelectSql =
    "SELECT id, ticker, cusip, name, security_type, currency, source, kind, region FROM securities";

}  // namespace

RepoResult<vek::Unit> require_security_id(const core::SecurityId& id) {
  if (id.str().empty())
    return Err(stored::Error(core::CoreError::invalid_input("a security needs an id; the id is empty")));
  return vek::Unit{};
}

RepoResult<vek::Unit> upsert_security_on(const SqliteRepository& repo, sql::Connection& conn,
                                         const core::Security& s) {
  VEK_TRY(require_security_id(s.id));
  // The values are bound by position, so their order must stay that of the column list in
  // kUpsertSql.
  const sql::Params params{s.id.str(),
                           s.ticker,
                           s.cusip,
                           s.name,
                           std::string(core::key(s.security_type)),
                           std::string(code(s.currency)),
                           s.source,
                           std::string(core::key(s.kind)),
                           s.region};
  VEK_TRY(conn.execute(kUpsertSql, params));
  // Comes after the write and is handed the caller's connection, on which the new row is visible
  // even while a transaction is still open.
  refresh_security_document(repo, conn, s);
  return vek::Unit{};
}

RepoResult<vek::Unit> upsert_security(const SqliteRepository& repo, const core::Security& security) {
  VEK_TRY(auto conn, repo.connection());
  return upsert_security_on(repo, *conn, security);
}

RepoResult<vek::Unit> add_chart_only_security(const SqliteRepository& repo, const core::SecurityId& id,
                                              std::string_view symbol) {
  // The first test asks whether the read worked, the second whether it found a row; both must hold
  // for the row to be left alone.
  if (auto stored = get_security(repo, id); stored && *stored) return vek::Unit{};
  core::Security row;
  row.id = id;
  // For an empty symbol the id stands in, so the row has a ticker in either case and the
  // dereference on the next line is valid.
  row.ticker = symbol.empty() ? id.str() : std::string(symbol);
  row.name = *row.ticker;
  row.security_type = core::SecurityType::Stock;
  row.source = "yahoo";
  row.kind = core::SecurityKind::ChartOnly;
  row.currency = core::Currency::USD;
  return upsert_security(repo, row);
}

RepoResult<core::Security> security_from_row(const sql::Row& row) {
  // The reader remembers a failed column, so the fields are filled one after another and the
  // outcome is checked once at the end.
  RowReader r(row);
  core::Security s;
  s.id = core::SecurityId(r.text("id"));
  s.ticker = r.optional_text("ticker");
  s.cusip = r.optional_text("cusip");
  s.name = r.text("name");
  s.security_type = stored::parse_security_type(r.text("security_type"));
  const std::string currency = r.text("currency");
  // Parsed only while the reads so far have succeeded; otherwise the text is no stored value and
  // the status check below returns the failure.
  if (r.ok()) s.currency = stored::parse_stored_currency(currency);
  s.source = r.text("source");
  s.kind = core::security_kind_from_key(r.text("kind"));
  s.region = r.optional_text("region");
  VEK_TRY(r.status());
  return s;
}

RepoResult<std::optional<core::Security>> get_security(const SqliteRepository& repo,
                                                       const core::SecurityId& id) {
  VEK_TRY(auto rows, pooled_query(repo, std::string(kSelectSql) + " WHERE id = ?", {id.str()}));
  // No row is a successful answer with nothing in it, distinct from the error a failed query
  // returns.
  if (rows.empty()) return std::optional<core::Security>();
  VEK_TRY(auto s, security_from_row(rows.front()));
  return std::optional<core::Security>(std::move(s));
}

RepoResult<std::vector<core::Security>> list_securities(const SqliteRepository& repo) {
  return cached_copy(repo, "securities", CountedTable::Securities,
                     [&]() -> RepoResult<std::vector<core::Security>> {
                       VEK_TRY(auto rows, pooled_query(repo, kSelectSql));
                       return decode_rows(rows, security_from_row);
                     });
}

}  // namespace vek::data::repo
