#include "data/repo/holding_snapshots.h"

#include <chrono>
#include <set>

#include "data/repo/holdings.h"
#include "data/repo/prices.h"
#include "data/repo/query_builder.h"
#include "data/repo/quotes.h"
#include "data/repo/row_reader.h"
#include "data/repo/securities.h"

namespace vek::data::repo {

namespace holding_snapshots_detail {

constexpr std::string_view kColumns =
    "account_id, security_id, as_of, quantity, cost_basis, currency, value, source";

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

}  // namespace holding_snapshots_detail

bool is_value_only_security(std::string_view security_id) {
  return security_id.size() >= kValueSuffix.size() && security_id.ends_with(kValueSuffix);
}

RepoResult<uint64_t> upsert_holding_snapshots(const SqliteRepository& repo, sql::Connection& conn,
                                              std::span<const HoldingSnapshot> rows) {
  const std::string created_at = now_rfc3339();
  std::set<std::string> pseudo;
  uint64_t count = 0;
  for (const auto& row : rows) {
    if (is_value_only_security(row.security_id.str()) && pseudo.insert(row.security_id.str()).second) {
      if (auto r = upsert_security_on(repo, conn, holding_snapshots_detail::value_security(row)); !r)
        return Err(std::move(r).error());
    }
    auto r = conn.execute(
        "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, value, "
        "source, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(account_id, security_id, as_of) DO UPDATE SET quantity = excluded.quantity, "
        "cost_basis = excluded.cost_basis, currency = excluded.currency, value = excluded.value, "
        "source = excluded.source",
        {row.account_id.str(), row.security_id.str(), core::format_date(row.as_of), row.quantity.to_string(),
         row.cost_basis.to_string(), std::string(code(row.currency)),
         row.value ? sql::Value(row.value->to_string()) : sql::Value(), row.source, created_at});
    if (!r) return Err(db_error(r.error()));
    ++count;
    if (row.value) {
      if (auto b = write_snapshot_bar_on(conn, row.security_id, row.as_of, *row.value); !b)
        return Err(std::move(b).error());
    }
  }
  for (const auto& id : pseudo) {
    if (auto q = write_snapshot_price_on(conn, core::SecurityId(id)); !q) return Err(std::move(q).error());
  }
  return count;
}

RepoResult<HoldingSnapshot> holding_snapshot_from_row(const sql::Row& row) {
  RowReader r(row);
  HoldingSnapshot s;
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
      r.fail(core::CoreError::invalid_input("bad snapshot as_of: " + day.error()));
  }
  s.quantity = r.decimal("quantity");
  s.cost_basis = r.decimal("cost_basis");
  if (r.ok()) s.currency = parse_stored_currency(currency);
  if (r.ok() && value) {
    core::Decimal v = r.decimal_of(*value);
    if (r.ok()) s.value = v;
  }
  s.source = r.text("source");
  if (!r.ok()) return Err(std::move(r).error());
  return s;
}

RepoResult<vek::Unit> materialize_snapshot_holdings(const SqliteRepository&, sql::Connection& conn,
                                                    const core::AccountId& account_id) {
  auto rows = conn.query(
      "SELECT " + std::string(holding_snapshots_detail::kColumns) +
          " FROM holding_snapshots hs WHERE account_id = ? AND as_of = ( SELECT MAX(as_of) FROM holding_snapshots "
          "WHERE account_id = hs.account_id AND security_id = hs.security_id)",
      {account_id.str()});
  if (!rows) return Err(db_error(rows.error()));
  std::vector<std::string> kept;
  kept.reserve(rows->size());
  for (const auto& row : *rows) {
    auto snap = holding_snapshot_from_row(row);
    if (!snap) return Err(std::move(snap).error());
    kept.push_back(snap->security_id.str());
    core::Holding h;
    h.id = core::holding_id(snap->account_id, snap->security_id);
    h.account_id = snap->account_id;
    h.security_id = snap->security_id;
    h.quantity = snap->quantity;
    h.cost_basis = core::Money{snap->cost_basis, snap->currency};
    h.as_of = std::chrono::sys_days(snap->as_of);
    h.source = "snapshot";
    if (auto w = upsert_holding_on(conn, h); !w) return Err(std::move(w).error());
  }
  QueryBuilder q("DELETE FROM holdings WHERE account_id = ");
  q.push_bind(account_id.str());
  if (!kept.empty()) {
    q.push(" AND security_id NOT IN (");
    q.push_bind_list(kept, [](const std::string& id) { return sql::Value(id); });
    q.push(")");
  }
  if (auto d = conn.execute(q.sql(), q.params()); !d) return Err(db_error(d.error()));
  return vek::Unit{};
}

RepoResult<std::vector<HoldingSnapshot>> list_holding_snapshots(const SqliteRepository& repo) {
  auto rows = pooled_query(repo, "SELECT " + std::string(holding_snapshots_detail::kColumns) +
                                     " FROM holding_snapshots ORDER BY as_of, account_id, security_id");
  if (!rows) return Err(std::move(rows).error());
  return decode_rows(*rows, holding_snapshot_from_row);
}

}  // namespace vek::data::repo
