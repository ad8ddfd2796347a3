#pragma once
// Stored fundamentals: the per-symbol fetch marker that drives the staleness sweep (and
// caches "no statements" for funds), the reported periods, and the SEC filing index.
// The sync merges periods and filings itself; these are the marker's write and the
// readers, whose row decoders the agent's read-only access shares.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/fundamentals/period.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

struct FundamentalsMeta {
  std::string symbol;
  std::string coverage;  // "full", "partial" or "none", as stored
  core::Instant fetched_at{};
  friend bool operator==(const FundamentalsMeta&, const FundamentalsMeta&) = default;
};

struct Filing {
  std::string symbol;
  std::string accession;
  uint64_t cik = 0;
  std::string form;
  core::Date filing_date{};
  std::optional<core::Date> report_date;
  std::string primary_document;
  std::optional<std::string> description;
  friend bool operator==(const Filing&, const Filing&) = default;
};

// The symbol upper-cased (ASCII letters); a second upsert replaces time and coverage.
RepoResult<vek::Unit> upsert_fundamentals_meta(const SqliteRepository& repo, std::string_view symbol,
                                               std::string_view coverage, core::Instant fetched_at);
// Every row; a row whose fetched_at is not a timestamp is left out with a warning.
RepoResult<std::vector<FundamentalsMeta>> list_fundamentals_meta(const SqliteRepository& repo);

// The symbol's periods of that frequency, oldest first; one bad row fails the listing.
RepoResult<std::vector<core::FundamentalPeriod>> list_fundamental_periods_on(sql::Connection& conn,
                                                                             std::string_view symbol,
                                                                             core::PeriodFreq freq);
RepoResult<std::vector<core::FundamentalPeriod>> list_fundamental_periods(const SqliteRepository& repo,
                                                                          std::string_view symbol,
                                                                          core::PeriodFreq freq);
// The symbol's filings, newest first, then by accession descending.
RepoResult<std::vector<Filing>> list_filings_on(sql::Connection& conn, std::string_view symbol);
RepoResult<std::vector<Filing>> list_filings(const SqliteRepository& repo, std::string_view symbol);

// Columns are read in a fixed order, so the first bad column decides the error.
RepoResult<core::FundamentalPeriod> fundamental_period_from_row(const sql::Row& row);
RepoResult<Filing> filing_from_row(const sql::Row& row);
// NULL reads as none; any text must be a decimal.
RepoResult<std::optional<core::Decimal>> optional_decimal_column(const sql::Row& row,
                                                                 std::string_view column);

}  // namespace vek::data::repo
