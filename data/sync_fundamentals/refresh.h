#pragma once
// Refreshing one ticker's stored fundamentals: the fetch, then the periods in one
// transaction, the filings in a second when EDGAR had anything, and the ticker's marker in
// `fundamentals_meta` last. The marker is what the staleness sweeps read, so it is only
// written once the rows it vouches for are in; a ticker that cannot name a security gets a
// "none" marker and no request, which caches the refusal.
//
// An answer is merged into what is stored, never put in its place: the services send only
// their latest years and filings, and the older ones a person already has stay.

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

// What one refresh does to a symbol's stored periods. A period of the answer stands for
// every stored period of its frequency that names the same fiscal period; when the answer's
// is Yahoo's and the stored one EDGAR's, EDGAR's figures, date and accession win and the
// answer only fills its gaps. Stored periods no answer period names are left alone.
struct PeriodMerge {
  std::vector<core::FundamentalPeriod> write;  // in the answer's order
  std::vector<core::FundamentalPeriod> drop;   // stored rows under another date of the same period
};
PeriodMerge merge_into_stored(const std::vector<core::FundamentalPeriod>& stored,
                              std::vector<core::FundamentalPeriod> answer);

// The symbol's periods merged with `periods` (absent values as NULL), in one transaction;
// the filings upserted by accession, the stored ones the answer lacks kept.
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
