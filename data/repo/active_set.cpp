#include "data/repo/active_set.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "core/records.h"
#include "core/unicode.h"
#include "data/repo/audit.h"
#include "data/repo/chart_subjects.h"
#include "data/repo/log_target.h"
#include "data/repo/row_reader.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {

struct StoredSecurity {
  core::Security security;
  bool chart_only = false;
};

// Far enough back that no stored row is older, near enough that the instant is
// representable.
constexpr int64_t kMaxRetentionDays = 100000;

}  // namespace

RepoResult<ActiveSet> list_active_security_ids_on(sql::Connection& conn,
                                                  const std::optional<std::string>& keep) {
  std::map<std::string, StoredSecurity> securities;
  std::map<std::string, std::string> by_ticker;
  std::set<std::string> pinned, held, tagged, charted;

  VEK_TRY(auto rows, conn.query("SELECT id, ticker, cusip, name, security_type, currency, source, kind, "
                                "region, is_pinned FROM securities"));
  for (const auto& row : rows) {
    VEK_TRY(auto s, security_from_row(row));
    VEK_TRY(auto pin, row.get<int64_t>("is_pinned"));
    const std::string id = s.id.str();
    if (s.ticker) by_ticker[core::unicode::ascii_upper(*s.ticker)] = id;
    if (pin != 0) pinned.insert(id);
    const bool chart_only = s.kind == core::SecurityKind::ChartOnly;
    securities[id] = StoredSecurity{std::move(s), chart_only};
  }

  VEK_TRY(rows, conn.query("SELECT DISTINCT security_id, quantity FROM holdings"));
  for (const auto& row : rows) {
    RowReader r(row);
    std::string id = r.text("security_id");
    const std::string quantity = r.text("quantity");
    VEK_TRY(r.status());
    // A quantity that does not read counts as zero.
    auto q = core::Decimal::parse(core::unicode::trim(quantity));
    if (q && !q->is_zero()) held.insert(std::move(id));
  }

  VEK_TRY(rows, conn.query("SELECT DISTINCT entity_id FROM tag_memberships WHERE entity_type = 'security'"));
  for (const auto& row : rows) {
    RowReader r(row);
    std::string id = r.text("entity_id");
    VEK_TRY(r.status());
    tagged.insert(std::move(id));
  }

  VEK_TRY(rows, conn.query("SELECT spec FROM chart_workspaces"));
  size_t unparseable = 0;
  for (const auto& row : rows) {
    RowReader r(row);
    const std::string spec = r.text("spec");
    VEK_TRY(r.status());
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
              {{"unparseable", std::to_string(unparseable)}, {"total", std::to_string(rows.size())}});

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
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto tx, conn->begin_deferred());
  VEK_TRY(ActiveSet active, list_active_security_ids_on(*tx, std::nullopt));
  VEK_TRY(tx.commit());
  return active;
}

RepoResult<PruneCounts> prune_orphans(SqliteRepository& repo, const std::optional<std::string>& keep,
                                      int64_t audit_retention_days) {
  auto counts = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<PruneCounts> {
    VEK_TRY(auto active, list_active_security_ids_on(conn, keep));
    VEK_TRY(conn.execute("CREATE TEMP TABLE active_security_ids (id TEXT PRIMARY KEY) WITHOUT ROWID"));
    for (const auto& id : active)
      VEK_TRY(conn.execute("INSERT INTO active_security_ids (id) VALUES (?)", {id}));

    PruneCounts c;
    VEK_TRY(auto prices,
            conn.execute("DELETE FROM prices WHERE security_id NOT IN (SELECT id FROM active_security_ids)"));
    c.prices_deleted = static_cast<uint64_t>(prices);
    VEK_TRY(auto quotes,
            conn.execute(
                "DELETE FROM quotes_live WHERE security_id NOT IN (SELECT id FROM active_security_ids)"));
    c.quotes_deleted = static_cast<uint64_t>(quotes);
    VEK_TRY(auto bars,
            conn.execute(
                "DELETE FROM intraday_bars WHERE security_id NOT IN (SELECT id FROM active_security_ids)"));
    c.intraday_bars_deleted = static_cast<uint64_t>(bars);
    if (audit_retention_days >= 1) {
      const int64_t days = std::min(audit_retention_days, kMaxRetentionDays);
      const core::Instant cutoff = core::now_utc() - std::chrono::days(days);
      VEK_TRY(auto audit,
              conn.execute("DELETE FROM audit_log WHERE created_at < ?", {stored::timestamp_text(cutoff)}));
      c.audit_rows_deleted = static_cast<uint64_t>(audit);
    }
    VEK_TRY(conn.execute("DROP TABLE active_security_ids"));

    const std::string detail = "pruned " + std::to_string(c.prices_deleted) + " prices, " +
                               std::to_string(c.quotes_deleted) + " quotes, " +
                               std::to_string(c.intraday_bars_deleted) + " intraday_bars, " +
                               std::to_string(c.audit_rows_deleted) +
                               " audit rows; active_set_size=" + std::to_string(active.size());
    VEK_TRY(stored::insert_audit_on(conn, stored::AuditAction::custom("prune_orphans"), detail,
                                    stored::AuditActor::User));
    return c;
  });
  if (counts && counts->prices_deleted != 0) repo.bump_price_generation();
  return counts;
}

}  // namespace vek::data::repo
