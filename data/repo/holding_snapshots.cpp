/*
 * Keeps dated positions and derives from them the rows other readers use. The batch write stores
 * each position, turns each value into a price bar and then refreshes the quotes of the value-only
 * securities. Materializing copies the latest position of each security into the account's
 * holdings and deletes the rest. The writes run on the connection passed in and open no
 * transaction here, so a caller that needs all or nothing must hold one around them.
 */
#include "data/repo/holding_snapshots.h"

#include <chrono>
#include <set>

#include "data/repo/holdings.h"
#include "data/repo/prices.h"
#include "data/repo/query_builder.h"
#include "data/repo/quotes.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/securities.h"

namespace vek::data::repo {

namespace {

constexpr std::string_view kSnapshotColumns =
    "account_id, security_id, as_of, quantity, cost_basis, currency, value, source";

// Builds the securities row for a value-only id. Its currency is that of the first row in the
// batch with this id, as later rows do not reach this call.
core::Security value_security(const HoldingSnapshot& row) {
  core::Security s;
  s.id = row.security_id;
  s.name = "Account value";
  s.security_type = core::SecurityType::Other;
  s.currency = row.currency;
  s.source = "manual";
  s.kind = core::SecurityKind::Held;
  return s;
}

// Midnight UTC of the day; none for a day outside the years an instant holds.
std::optional<core::Instant> start_of_utc_day(core::Date day) {
  if (!core::in_time_range(day)) return std::nullopt;
  return core::Instant(std::chrono::sys_days(day));
}

}  // namespace

bool is_value_only_security(std::string_view security_id) {
  // The suffix alone decides, case included: "a1:VALUE" passes, and so does a bare ":VALUE", but
  // "a1:value" does not.
  return security_id.size() >= kValueSuffix.size() && security_id.ends_with(kValueSuffix);
}

RepoResult<uint64_t> upsert_holding_snapshots(const SqliteRepository& repo, sql::Connection& conn,
                                              std::span<const HoldingSnapshot> rows) {
  // Taken once, so the rows a batch inserts share one created_at.
  const std::string created_at = stored::now_rfc3339();
  std::set<std::string> pseudo;
  uint64_t count = 0;
  for (const auto& row : rows) {
    // Holdings and price bars carry the day as an instant, which only these years can hold.
    if (!core::in_time_range(row.as_of))
      return Err(stored::Error(core::CoreError::invalid_input(
          "snapshot date " + core::format_date(row.as_of) + " is outside the years " +
          std::to_string(core::kFirstTimeYear) + " to " + std::to_string(core::kLastTimeYear))));
    // The set insert comes second in the test, so only value-only ids enter the set. It succeeds
    // once per id: three rows of one pseudo-security write its securities row once, ahead of the
    // first position that names it.
    if (is_value_only_security(row.security_id.str()) && pseudo.insert(row.security_id.str()).second) {
      VEK_TRY(upsert_security_on(repo, conn, value_security(row)));
    }
    VEK_TRY(conn.execute(
        "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
        "value, "
        "source, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(account_id, security_id, as_of) DO UPDATE SET quantity = excluded.quantity, "
        "cost_basis = excluded.cost_basis, currency = excluded.currency, value = excluded.value, "
        "source = excluded.source",
        {row.account_id.str(), row.security_id.str(), core::format_date(row.as_of), row.quantity.to_string(),
         row.cost_basis.to_string(), std::string(code(row.currency)),
         row.value ? sql::Value(row.value->to_string()) : sql::Value(), row.source, created_at}));
    // Counts the rows handled, replaced ones included: two rows for the same account, security and
    // day count as 2.
    ++count;
    if (row.value) {
      VEK_TRY(write_snapshot_bar_on(conn, row.security_id, row.as_of, *row.value));
    }
  }
  // Waits until the batch's bars are all written, because the quote follows the latest dated
  // value. Refreshed inside the loop, it would be worked out from a part of the batch.
  for (const auto& id : pseudo) {
    VEK_TRY(write_snapshot_price_on(conn, core::SecurityId(id)));
  }
  return count;
}

RepoResult<vek::Unit> delete_holding_snapshot_on(sql::Connection& conn, const core::AccountId& account_id,
                                                 const core::SecurityId& security_id, core::Date as_of) {
  VEK_TRY(conn.execute("DELETE FROM holding_snapshots WHERE account_id = ? AND security_id = ? AND as_of = ?",
                       {account_id.str(), security_id.str(), core::format_date(as_of)}));
  // The price rows of an ordinary security are not the snapshots' to delete, so for it only the
  // dated position goes.
  if (!is_value_only_security(security_id.str())) return vek::Unit{};
  // The bar write_snapshot_bar_on wrote for the day; a day no instant holds has none.
  if (const auto day = start_of_utc_day(as_of))
    VEK_TRY(conn.execute("DELETE FROM prices WHERE security_id = ? AND ts = ?",
                         {security_id.str(), stored::timestamp_text(*day)}));
  // Must follow both deletes, so that the removed day no longer counts when the latest value is
  // looked for.
  return write_snapshot_price_on(conn, security_id);
}

RepoResult<HoldingSnapshot> holding_snapshot_from_row(const sql::Row& row) {
  RowReader r(row);
  HoldingSnapshot s;
  // Currency and value are read as text first and converted further down, so a failure to read
  // either is reported ahead of a bad as_of.
  const std::string currency = r.text("currency");
  const std::optional<std::string> value = r.optional_text("value");
  s.account_id = core::AccountId(r.text("account_id"));
  s.security_id = core::SecurityId(r.text("security_id"));
  const std::string as_of = r.text("as_of");
  if (r.ok()) {
    auto day = core::parse_date(as_of);
    if (day)
      s.as_of = *day;
    else
      r.fail(stored::Error::decode("bad snapshot as_of: " + day.error().message));
  }
  s.quantity = r.decimal("quantity");
  s.cost_basis = r.decimal("cost_basis");
  if (r.ok()) s.currency = stored::parse_stored_currency(currency);
  if (r.ok() && value) {
    core::Decimal v = r.decimal_of(*value);
    // A second test, because decimal_of hands back a decimal even when the text is bad, and that
    // must not pass for a stored value.
    if (r.ok()) s.value = v;
  }
  s.source = r.text("source");
  VEK_TRY(r.status());
  return s;
}

RepoResult<vek::Unit> materialize_snapshot_holdings(const SqliteRepository&, sql::Connection& conn,
                                                    const core::AccountId& account_id) {
  // The latest day is found for each security on its own. With A dated 1 and 5 March and B dated 2
  // March, the rows are A of 5 March and B of 2 March. A latest position with quantity zero is
  // still the latest and becomes a holding.
  VEK_TRY(auto rows, conn.query("SELECT " + std::string(kSnapshotColumns) +
                                    " FROM holding_snapshots hs WHERE account_id = ? AND as_of = ( SELECT "
                                    "MAX(as_of) FROM holding_snapshots "
                                    "WHERE account_id = hs.account_id AND security_id = hs.security_id)",
                                {account_id.str()}));
  std::vector<std::string> kept;
  kept.reserve(rows.size());
  for (const auto& row : rows) {
    VEK_TRY(auto snap, holding_snapshot_from_row(row));
    kept.push_back(snap.security_id.str());
    core::Holding h;
    // Derived from account and security, so a rerun updates the same holding instead of adding a
    // second one.
    h.id = core::holding_id(snap.account_id, snap.security_id);
    h.account_id = snap.account_id;
    h.security_id = snap.security_id;
    h.quantity = snap.quantity;
    h.cost_basis = core::Money{snap.cost_basis, snap.currency};
    const auto day = start_of_utc_day(snap.as_of);
    if (!day)
      return Err(stored::Error::decode("snapshot as_of out of range: " + core::format_date(snap.as_of)));
    h.as_of = *day;
    h.source = "snapshot";
    VEK_TRY(upsert_holding_on(conn, h));
  }
  QueryBuilder q("DELETE FROM holdings WHERE account_id = ");
  q.push_bind(account_id.str());
  // With no dated position the exclusion is left out, and the statement deletes all holdings of
  // the account.
  if (!kept.empty()) {
    q.push(" AND security_id NOT IN (");
    q.push_bind_list(kept, [](const std::string& id) { return sql::Value(id); });
    q.push(")");
  }
  VEK_TRY(conn.execute(q.sql(), q.params()));
  return vek::Unit{};
}

RepoResult<std::vector<HoldingSnapshot>> list_holding_snapshots(const SqliteRepository& repo) {
  return cached_copy(repo, "holding_snapshots", [&]() -> RepoResult<std::vector<HoldingSnapshot>> {
    VEK_TRY(auto rows,
            pooled_query(repo, "SELECT " + std::string(kSnapshotColumns) +
                                   " FROM holding_snapshots ORDER BY as_of, account_id, security_id"));
    return decode_rows(rows, holding_snapshot_from_row);
  });
}

}  // namespace vek::data::repo
