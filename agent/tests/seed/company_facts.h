#pragma once
// A company with stored fundamentals for the financials tools: the periods the XBRL reader
// makes of a real SEC company-facts answer, one filing per accession they cite, a sweep
// marker, and daily bars across the periods.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/fundamentals/period.h"
#include "core/result.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::agent::harness {

// Why seeding stopped: the file or the store that refused, and its reason.
struct SeedError {
  std::string message;
};

// The periods as the fundamentals sync stores them, fetched at `as_of`.
vek::Result<vek::Unit, SeedError> store_periods(vek::data::SqliteRepository& repo,
                                                const std::vector<vek::core::FundamentalPeriod>& periods,
                                                vek::core::Instant as_of);

// Stored under `ticker` (its security id too); the marker and the last bar are dated `as_of`.
vek::Result<vek::Unit, SeedError> seed_company_facts(vek::data::SqliteRepository& repo,
                                                     const std::filesystem::path& company_facts,
                                                     const std::string& ticker, uint64_t cik,
                                                     vek::core::Instant as_of);

}  // namespace vek::agent::harness
