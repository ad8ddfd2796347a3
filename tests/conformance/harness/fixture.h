#pragma once
// The harness's portfolio: a small, fixed set of rows written once into a fresh vek.db.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "agent/tests/seed/company_facts.h"
#include "core/overview.h"
#include "core/result.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::agent::harness {

// Opens (creating and migrating) vek.db in the folder and seeds it when it holds no
// account yet: two ledger accounts (one nicknamed "IRA 123456789") and one tracked by
// snapshots with its dated rows, five securities (one priced in GBX, one cash-like, one
// in CHF, which has no rate, and one without a quote), holdings, quotes, transactions
// over two years with a split, weekly bars of the held securities and of the benchmark
// SPY, exchange rates, two tags, two
// notes, audit rows of the sync, import and user actors, the stored fundamentals,
// filing index and bars of SNOW from a real SEC company-facts answer, and three stored
// company overviews, aged from the moment of seeding: AAPL an hour old with every part,
// VOD.L three days old, NESN a payload that does not decode; and a peer set for the
// comparison tool: ORCL, CRM and ADBE stored fresh with four fiscal years each, SHLL
// without operating figures, and the tag "Software" holding CRM, ADBE and SHLL. The SEC
// answer is read from `test_data` (the agent tests' data folder).
vek::Result<std::shared_ptr<vek::data::SqliteRepository>, SeedError> open_seeded(
    const std::filesystem::path& data_dir, const std::filesystem::path& test_data);

// A company overview as the harness's source gives it: the name, the next report
// `report_in_days` from the fetch's day (none: no earnings on file) and the fetch time.
vek::core::CompanyOverview harness_overview(const std::string& symbol, const std::string& name,
                                            std::optional<int> report_in_days, vek::core::Instant fetched_at);

}  // namespace vek::agent::harness
