#pragma once
// Company research for a generated portfolio's securities, seeded like the rest: an
// overview per security (profile, statistics, earnings, analyst estimates, ownership with
// holders and insiders, short interest, related securities from the same universe), its
// fundamental periods of both frequencies and both sources, its filing index, and older
// holder and short-interest snapshots that make their histories. One held security takes
// its periods from the real company-facts document when the writer is given it; see
// bench/README.md.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"

namespace vek::bench {

// One row of a company's filing index.
struct FilingRow {
  std::string symbol;
  std::string accession;
  uint64_t cik = 0;
  std::string form;
  core::Date filing_date{};
  std::optional<core::Date> report_date;
  std::string primary_document;
  std::optional<std::string> description;
};

struct Research {
  std::vector<core::CompanyOverview> overviews;  // one per security, the latest fetch
  // Earlier fetches, oldest first: only their holders and short interest differ, so the
  // stored snapshot tables hold a history.
  std::vector<core::CompanyOverview> earlier;
  std::vector<core::FundamentalPeriod> periods;  // by symbol, then annual before quarterly, oldest first
  std::vector<FilingRow> filings;                // by symbol, newest filing date first
  core::Instant fetched_at{};
  // The held security whose periods and CIK come from the company-facts document.
  std::string facts_symbol;
  uint64_t facts_cik = 1640147;
};

struct Portfolio;

// What the generator adds to a portfolio; the same seed gives the same research.
Research research_for(const Portfolio& p, uint64_t seed);

}  // namespace vek::bench
