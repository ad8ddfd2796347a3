#include "data/repo/active_set.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "core/records.h"
#include "core/unicode.h"
#include "data/repo/log_target.h"
#include "log/log.h"
#include "data/repo/audit.h"
#include "data/repo/chart_subjects.h"
#include "data/repo/row_reader.h"
#include "data/repo/securities.h"

namespace vek::data::repo {

namespace active_set_detail {

struct StoredSecurity {
  core::Security security;
  bool chart_only = false;
};

RepoResult<std::vector<sql::Row>> query(sql::Connection& conn, std::string_view sql) {
  auto rows = conn.query(sql);
  if (!rows) return Err(db_error(rows.error()));
  return std::move(*rows);
}

RepoResult<int64_t> execute(sql::Connection& conn, std::string_view sql, const sql::Params& params = {}) {
  auto n = conn.execute(sql, params);
  if (!n) return Err(db_error(n.error()));
  return *n;
}

// Far enough back that no stored row is older, near enough that the instant is
// representable.
constexpr int64_t kMaxRetentionDays = 100000;

}  // namespace active_set_detail

RepoResult<ActiveSet> list_active_security_ids_on(sql::Connection& conn, const std::optional<std::string>& keep) {
  using active_set_detail::StoredSecurity;
  std::map<std::string, StoredSecurity> securities;
  std::map<std::string, std::string> by_ticker;
  std::set<std::string> pinned, held, tagged, charted;

  auto rows = active_set_detail::query(
      conn, "SELECT id, ticker, cusip, name, security_type, currency, source, kind, region, is_pinned FROM securities");
  if (!rows) return Err(std::move(rows).error());
  for (const auto& row : *rows) {
    auto s = security_from_row(row);
    if (!s) return Err(std::move(s).error());
    auto pin = row.get<int64_t>("is_pinned");
    if (!pin) return Err(decode_error(pin.error()));
    const std::string id = s->id.str();
    if (s->ticker) by_ticker[core::unicode::ascii_upper(*s->ticker)] = id;
    if (*pin != 0) pinned.insert(id);
    const bool chart_only = s->kind == core::SecurityKind::ChartOnly;
    securities[id] = StoredSecurity{std::move(*s), chart_only};
  }

  rows = active_set_detail::query(conn, "SELECT DISTINCT security_id, quantity FROM holdings");
  if (!rows) return Err(std::move(rows).error());
  for (const auto& row : *rows) {
    RowReader r(row);
    std::string id = r.text("security_id");
    const std::string quantity = r.text("quantity");
    if (!r.ok()) return Err(std::move(r).error());
    // A quantity that does not read counts as zero.
    auto q = core::Decimal::parse(core::unicode::trim(quantity));
    if (q && !q->is_zero()) held.insert(std::move(id));
  }

  rows = active_set_detail::query(conn, "SELECT DISTINCT entity_id FROM tag_memberships WHERE entity_type = 'security'");
  if (!rows) return Err(std::move(rows).error());
  for (const auto& row : *rows) {
    RowReader r(row);
    std::string id = r.text("entity_id");
    if (!r.ok()) return Err(std::move(r).error());
    tagged.insert(std::move(id));
  }

  rows = active_set_detail::query(conn, "SELECT spec FROM chart_workspaces");
  if (!rows) return Err(std::move(rows).error());
  size_t unparseable = 0;
  for (const auto& row : *rows) {
    RowReader r(row);
    const std::string spec = r.text("spec");
    if (!r.ok()) return Err(std::move(r).error());
    auto tickers = chart_ticker_subjects(spec);
    if (!tickers) {
      ++unparseable;
      continue;
    }
    for (const auto& text : *tickers) {
      if (securities.contains(text)) {
        charted.insert(text);
      } else if (auto it = by_ticker.find(core::unicode::ascii_upper(text)); it != by_ticker.end()) {
        charted.insert(it->second);
      }
    }
  }
  if (unparseable != 0)
    log::warn(kLogTarget, "skipped unparseable chart workspace specs while computing the active set",
              {{"unparseable", std::to_string(unparseable)}, {"total", std::to_string(rows->size())}});

  ActiveSet active;
  auto consider = [&](const std::string& id) {
    auto it = securities.find(id);
    if (it == securities.end()) return;
    if (core::sweep::is_cash_like_security(it->second.security)) return;
    if (it->second.chart_only && !tagged.contains(id) && !charted.contains(id)) return;
    active.insert(id);
  };
  for (const auto* set : {&pinned, &held, &tagged, &charted})
    for (const auto& id : *set) consider(id);
  if (keep && securities.contains(*keep)) active.insert(*keep);
  return active;
}

RepoResult<ActiveSet> list_active_security_ids(const SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  auto tx = (*conn)->begin_deferred();
  if (!tx) return Err(db_error(tx.error()));
  auto active = list_active_security_ids_on(tx->conn(), std::nullopt);
  if (!active) return active;
  if (auto c = tx->commit(); !c) return Err(db_error(c.error()));
  return active;
}

RepoResult<PruneCounts> prune_orphans(SqliteRepository& repo, const std::optional<std::string>& keep,
                                      int64_t audit_retention_days) {
  using active_set_detail::execute;
  auto counts = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<PruneCounts> {
    auto active = list_active_security_ids_on(conn, keep);
    if (!active) return Err(std::move(active).error());
    if (auto r = execute(conn, "CREATE TEMP TABLE active_security_ids (id TEXT PRIMARY KEY) WITHOUT ROWID"); !r)
      return Err(std::move(r).error());
    for (const auto& id : *active)
      if (auto r = execute(conn, "INSERT INTO active_security_ids (id) VALUES (?)", {id}); !r)
        return Err(std::move(r).error());

    PruneCounts c;
    auto prices = execute(conn, "DELETE FROM prices WHERE security_id NOT IN (SELECT id FROM active_security_ids)");
    if (!prices) return Err(std::move(prices).error());
    c.prices_deleted = static_cast<uint64_t>(*prices);
    auto quotes =
        execute(conn, "DELETE FROM quotes_live WHERE security_id NOT IN (SELECT id FROM active_security_ids)");
    if (!quotes) return Err(std::move(quotes).error());
    c.quotes_deleted = static_cast<uint64_t>(*quotes);
    auto bars =
        execute(conn, "DELETE FROM intraday_bars WHERE security_id NOT IN (SELECT id FROM active_security_ids)");
    if (!bars) return Err(std::move(bars).error());
    c.intraday_bars_deleted = static_cast<uint64_t>(*bars);
    if (audit_retention_days >= 1) {
      const int64_t days = std::min(audit_retention_days, active_set_detail::kMaxRetentionDays);
      const core::Instant cutoff = core::now_utc() - std::chrono::days(days);
      auto audit = execute(conn, "DELETE FROM audit_log WHERE created_at < ?", {timestamp_text(cutoff)});
      if (!audit) return Err(std::move(audit).error());
      c.audit_rows_deleted = static_cast<uint64_t>(*audit);
    }
    if (auto r = execute(conn, "DROP TABLE active_security_ids"); !r) return Err(std::move(r).error());

    const std::string detail = "pruned " + std::to_string(c.prices_deleted) + " prices, " +
                               std::to_string(c.quotes_deleted) + " quotes, " +
                               std::to_string(c.intraday_bars_deleted) + " intraday_bars, " +
                               std::to_string(c.audit_rows_deleted) +
                               " audit rows; active_set_size=" + std::to_string(active->size());
    if (auto r = insert_audit_on(conn, AuditAction::custom("prune_orphans"), detail, AuditActor::User); !r)
      return Err(std::move(r).error());
    return c;
  });
  if (counts && counts->prices_deleted != 0) repo.bump_price_generation();
  return counts;
}

}  // namespace vek::data::repo
