#pragma once
// A company with stored fundamentals for the financials tools: the periods the XBRL reader
// makes of a real SEC company-facts answer, one filing per accession they cite, a sweep
// marker, and daily bars across the periods.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/datetime.h"
#include "core/result.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::agent::harness {

// Stored under `ticker` (its security id too); the marker and the last bar are dated `as_of`.
vek::Result<vek::Unit, std::string> seed_company_facts(vek::data::SqliteRepository& repo,
                                                       const std::filesystem::path& company_facts,
                                                       const std::string& ticker, uint64_t cik,
                                                       vek::core::Instant as_of);

}  // namespace vek::agent::harness
