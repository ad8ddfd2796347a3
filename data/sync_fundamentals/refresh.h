#pragma once
// Refreshing one ticker's stored fundamentals: the fetch, then the periods in one
// transaction, the filings in a second when EDGAR had anything, and the ticker's marker in
// `fundamentals_meta` last. The marker is what the staleness sweeps read, so it is only
// written once the rows it vouches for are in; a ticker that cannot name a security gets a
// "none" marker and no request, which caches the refusal.

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/fundamentals/period.h"
#include "core/result.h"
#include "data/repo/fundamentals.h"
#include "data/repo/repository.h"
#include "data/stored/error.h"
#include "data/sync_fundamentals/fetch.h"

namespace vek::data::sync_fundamentals {

// The symbol's stored periods replaced by `periods` (absent values as NULL), in one
// transaction; the same for its filing index.
stored::Result<vek::Unit> write_periods(const SqliteRepository& repo, const std::string& symbol,
                                        const std::vector<core::FundamentalPeriod>& periods,
                                        const std::string& fetched_at);
stored::Result<vek::Unit> write_filings(const SqliteRepository& repo, const std::string& symbol,
                                        const std::vector<repo::Filing>& filings);

// Non-empty, and only ASCII letters, digits and "-", ".", "=", "^".
bool valid_ticker(std::string_view ticker);

// The coverage recorded. A fetch failure is returned as the fetch gave it and writes
// nothing; a database failure is InvalidInput with the database's text, and what earlier
// steps committed stays (without the marker, so the ticker is refreshed again later).
vek::Result<core::FundamentalsCoverage, core::CoreError> refresh_symbol(const SqliteRepository& repo,
                                                                        const FundamentalsSources& sources,
                                                                        std::string_view ticker);

}  // namespace vek::data::sync_fundamentals
