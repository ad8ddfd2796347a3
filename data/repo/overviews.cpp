/*
 * Keeps company overviews in the database and reads them back. Storing runs as separate steps, the
 * cache row, then the region, then the ownership history, so a later failure leaves the earlier
 * steps in place. Writer and reader fold the symbol to upper case in the same way, and that shared
 * key is what lets a lookup find the row. Reading treats a payload that does not decode as a miss,
 * while a database error goes back to the caller.
 */
#include "data/repo/overviews.h"

#include "core/unicode.h"
#include "data/repo/log_target.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/sector_profiles.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {

// An absent figure stays absent instead of turning into "0", which would read as a reported zero.
std::optional<std::string> decimal_text(const std::optional<core::Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_string();
}

std::optional<std::string> count_text(const std::optional<uint64_t>& n) {
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

// Stops at the first insert that fails, so it has to run inside the caller's transaction for the
// lists to be written together.
RepoResult<vek::Unit> write_snapshots(sql::Connection& conn, const std::string& key,
                                      const core::CompanyOverview& o) {
  const std::pair<const char*, const std::vector<core::HolderRow>*> lists[] = {
      {"institution", &o.institutions}, {"fund", &o.funds}};
  for (const auto& [kind, rows] : lists) {
    for (const core::HolderRow& h : *rows) {
      // The report date places a row in the history, so a holder without one is passed over and
      // the rest of the list is still written.
      if (!h.report_date) continue;
      VEK_TRY(
          conn.execute("INSERT OR REPLACE INTO holder_snapshots (symbol, kind, holder, report_date, shares, "
                       "pct_held, value) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {key, kind, h.holder, core::format_date(*h.report_date), count_text(h.shares),
                        decimal_text(h.pct_held), decimal_text(h.value)}));
    }
  }
  if (o.short_interest && o.short_interest->as_of) {
    VEK_TRY(conn.execute(
        "INSERT OR REPLACE INTO short_interest_snapshots (symbol, as_of, shares_short, pct_float) VALUES (?, "
        "?, ?, ?)",
        {key, core::format_date(*o.short_interest->as_of), count_text(o.short_interest->shares_short),
         decimal_text(o.short_interest->pct_float)}));
  }
  return vek::Unit{};
}

}  // namespace

RepoResult<vek::Unit> store_overview(const SqliteRepository& repo, const core::CompanyOverview& overview,
                                     const RegionForExchange& region_for_exchange) {
  const std::string fetched_at = stored::timestamp_text(overview.fetched_at);
  const std::string payload = core::overview::to_json(overview);
  // Only ASCII letters are folded: "brk.b" is stored under "BRK.B".
  const std::string key = core::unicode::ascii_upper(overview.symbol);
  // On a conflict both columns are replaced together, so the time belongs to the payload beside
  // it.
  VEK_TRY(pooled_execute(repo,
                         "INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES (?, ?, ?) "
                         "ON CONFLICT(symbol) DO UPDATE SET fetched_at = excluded.fetched_at, payload_json = "
                         "excluded.payload_json",
                         {key, fetched_at, payload}));
  // An empty std::function throws when called, hence the test before it. An exchange with no
  // region leaves the stored one alone; an error while setting it returns here, before any
  // snapshot is written.
  if (overview.exchange && region_for_exchange)
    if (auto region = region_for_exchange(*overview.exchange))
      VEK_TRY(set_security_region(repo, key, *region));

  // The result is held rather than passed through VEK_TRY, which would report an overview already
  // stored as failed.
  auto snapshots =
      repo.with_transaction([&](sql::Connection& conn) { return write_snapshots(conn, key, overview); });
  if (!snapshots)
    log::warn(kLogTarget, "ownership snapshot write failed, overview kept: " + snapshots.error().fmt());
  return vek::Unit{};
}

RepoResult<std::optional<core::CompanyOverview>> get_overview(const SqliteRepository& repo,
                                                              std::string_view symbol) {
  VEK_TRY(auto conn, repo.connection());
  // Prepared once per connection: the tags pages read hundreds of overviews in a row.
  VEK_TRY(sql::Statement * st, conn->cached("SELECT payload_json FROM security_overview WHERE symbol = ?"));
  VEK_TRY(auto row, st->query_row({core::unicode::ascii_upper(symbol)}));
  if (!row) return std::optional<core::CompanyOverview>();
  VEK_TRY(auto payload, row->get<std::string>("payload_json"));
  auto overview = core::overview::from_json(payload);
  if (!overview) {
    log::warn(kLogTarget, "security overview parse: " + overview.error().message);
    return std::optional<core::CompanyOverview>();
  }
  return std::optional<core::CompanyOverview>(std::move(*overview));
}

RepoResult<std::map<std::string, core::Instant>> overview_fetched_at(const SqliteRepository& repo) {
  VEK_TRY(auto rows, pooled_query(repo, "SELECT symbol, fetched_at FROM security_overview"));
  std::map<std::string, core::Instant> out;
  // A column that cannot be read as text fails the whole call, while a malformed time costs only
  // its own row.
  for (const sql::Row& row : rows) {
    VEK_TRY(auto symbol, row.get<std::string>("symbol"));
    VEK_TRY(auto fetched_at, row.get<std::string>("fetched_at"));
    auto at = core::parse_rfc3339(fetched_at);
    if (!at) {
      log::warn(kLogTarget,
                "security overview fetched_at parse: malformed datetime value " + fetched_at + ": " +
                    at.error().message,
                {{"symbol", symbol}});
      continue;
    }
    out.insert_or_assign(std::move(symbol), *at);
  }
  return out;
}

}  // namespace vek::data::repo
