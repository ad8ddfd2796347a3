#pragma once
// The active security set: the securities whose market data is fetched and kept. A
// security is active when it is pinned, held in a non-zero quantity, tagged or plotted on
// a chart, unless it is cash-like, or chart-only and neither tagged nor charted. The
// retention sweep deletes the prices, live quotes and intraday bars of every other
// security, and audit rows older than a given number of days.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "data/repo/repository.h"

namespace vek::data::repo {

using ActiveSet = std::set<std::string>;

// `keep`, when it names a stored security, is added without any test.
RepoResult<ActiveSet> list_active_security_ids_on(sql::Connection& conn,
                                                  const std::optional<std::string>& keep);
// In one read transaction on the pool, with nothing kept.
RepoResult<ActiveSet> list_active_security_ids(const SqliteRepository& repo);

struct PruneCounts {
  uint64_t prices_deleted = 0;
  uint64_t quotes_deleted = 0;
  uint64_t intraday_bars_deleted = 0;
  uint64_t audit_rows_deleted = 0;
  friend bool operator==(const PruneCounts&, const PruneCounts&) = default;
};

// In one transaction: deletes the market data of inactive securities and, when
// `audit_retention_days` is 1 or more, audit rows older than that; appends its own audit
// row ("custom:prune_orphans"); bumps the price generation when price rows went. Rolls
// everything back on any failure.
RepoResult<PruneCounts> prune_orphans(SqliteRepository& repo, const std::optional<std::string>& keep,
                                      int64_t audit_retention_days);

}  // namespace vek::data::repo
