#include "data/repo/overviews.h"

#include "core/unicode.h"
#include "data/repo/log_target.h"
#include "log/log.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/sector_profiles.h"

namespace vek::data::repo {

namespace overviews_detail {


std::optional<std::string> decimal_text(const std::optional<core::Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_string();
}

std::optional<std::string> count_text(const std::optional<uint64_t>& n) {
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

RepoResult<vek::Unit> write_snapshots(sql::Connection& conn, const std::string& key, const core::CompanyOverview& o) {
  const std::pair<const char*, const std::vector<core::HolderRow>*> lists[] = {{"institution", &o.institutions},
                                                                               {"fund", &o.funds}};
  for (const auto& [kind, rows] : lists) {
    for (const core::HolderRow& h : *rows) {
      if (!h.report_date) continue;
      auto ins = conn.execute(
          "INSERT OR REPLACE INTO holder_snapshots (symbol, kind, holder, report_date, shares, pct_held, value) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          {key, kind, h.holder, core::format_date(*h.report_date), count_text(h.shares), decimal_text(h.pct_held),
           decimal_text(h.value)});
      if (!ins) return Err(db_error(ins.error()));
    }
  }
  if (o.short_interest && o.short_interest->as_of) {
    auto ins = conn.execute(
        "INSERT OR REPLACE INTO short_interest_snapshots (symbol, as_of, shares_short, pct_float) VALUES (?, ?, ?, ?)",
        {key, core::format_date(*o.short_interest->as_of), count_text(o.short_interest->shares_short),
         decimal_text(o.short_interest->pct_float)});
    if (!ins) return Err(db_error(ins.error()));
  }
  return vek::Unit{};
}

}  // namespace overviews_detail

RepoResult<vek::Unit> store_overview(const SqliteRepository& repo, const core::CompanyOverview& overview,
                                     const RegionForExchange& region_for_exchange) {
  const std::string fetched_at = timestamp_text(overview.fetched_at);
  const std::string payload = core::overview::to_json(overview);
  const std::string key = core::unicode::ascii_upper(overview.symbol);
  auto up = pooled_execute(
      repo,
      "INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES (?, ?, ?) "
      "ON CONFLICT(symbol) DO UPDATE SET fetched_at = excluded.fetched_at, payload_json = excluded.payload_json",
      {key, fetched_at, payload});
  if (!up) return Err(std::move(up).error());
  if (overview.exchange && region_for_exchange)
    if (auto region = region_for_exchange(*overview.exchange))
      if (auto r = set_security_region(repo, key, *region); !r) return r;

  auto snapshots = repo.with_transaction(
      [&](sql::Connection& conn) { return overviews_detail::write_snapshots(conn, key, overview); });
  if (!snapshots)
    log::warn(kLogTarget, "ownership snapshot write failed, overview kept: " + snapshots.error().fmt());
  return vek::Unit{};
}

RepoResult<std::optional<core::CompanyOverview>> get_overview(const SqliteRepository& repo, std::string_view symbol) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  auto row = (*conn)->query_row("SELECT payload_json FROM security_overview WHERE symbol = ?",
                                {core::unicode::ascii_upper(symbol)});
  if (!row) return Err(db_error(row.error()));
  if (!*row) return std::optional<core::CompanyOverview>();
  auto payload = (*row)->get<std::string>("payload_json");
  if (!payload) return Err(decode_error(payload.error()));
  auto overview = core::overview::from_json(*payload);
  if (!overview) {
    log::warn(kLogTarget, "security overview parse: " + overview.error().message);
    return std::optional<core::CompanyOverview>();
  }
  return std::optional<core::CompanyOverview>(std::move(*overview));
}

}  // namespace vek::data::repo
