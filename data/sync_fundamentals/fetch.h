#pragma once
// One company's fundamentals gathered from both services: Yahoo's time series always, the
// SEC's company facts and filings when there is an EDGAR client and the ticker has a CIK.
// EDGAR's figures win; a Yahoo period only fills the gaps of the EDGAR period it matches,
// and stands on its own where none matches. Nothing is written here.

#include <memory>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/fundamentals/period.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/edgar/client.h"
#include "data/repo/fundamentals.h"
#include "data/yahoo_fundamentals/client.h"

namespace vek::data::sync_fundamentals {

// Built once at start-up and shared read-only by every fetch.
struct FundamentalsSources {
  std::shared_ptr<const yahoo_fundamentals::YahooFundamentalsClient> yahoo;  // always present
  std::shared_ptr<const edgar::EdgarClient> edgar;  // null when it could not be built
  std::shared_ptr<const Clock> clock = SystemClock::shared();
};

struct FetchedFundamentals {
  std::vector<core::FundamentalPeriod> periods;  // annual first, then by period end
  std::vector<repo::Filing> filings;             // empty without EDGAR
  bool has_edgar_periods = false;
  core::FundamentalsCoverage coverage = core::FundamentalsCoverage::None;
};

// Period ends at most 16 days apart name the same fiscal period: the services date a
// year's close differently (the last Saturday against the month's end).
bool same_fiscal_period(core::Date a, core::Date b);

// The EDGAR periods in their order, each filled from the first Yahoo period of its
// frequency ending less than 17 days away; unmatched Yahoo periods appended; then sorted
// stably by frequency and period end.
std::vector<core::FundamentalPeriod> merge_periods(std::vector<core::FundamentalPeriod> edgar,
                                                   const std::vector<core::FundamentalPeriod>& yahoo);

// Full with two annual periods that have a revenue; otherwise Yahoo's coverage, raised to
// Partial when the merged list is not empty.
core::FundamentalsCoverage merged_coverage(const std::vector<core::FundamentalPeriod>& merged,
                                           core::FundamentalsCoverage yahoo);

// Yahoo, then company facts, then submissions, one after the other on the calling thread.
// Any failure ends the fetch with the request's own text; a 404 is no data, not a failure.
vek::Result<FetchedFundamentals, core::CoreError> fetch_fundamentals(const FundamentalsSources& sources,
                                                                     std::string_view ticker);

}  // namespace vek::data::sync_fundamentals
