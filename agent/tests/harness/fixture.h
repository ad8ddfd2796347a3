#pragma once
// The harness's portfolio: a small, fixed set of rows written once into a fresh vek.db.

#include <filesystem>
#include <memory>
#include <string>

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
// notes, audit rows of the sync, import and user actors, and the stored fundamentals,
// filing index and bars of SNOW from a real SEC company-facts answer.
vek::Result<std::shared_ptr<vek::data::SqliteRepository>, std::string> open_seeded(
    const std::filesystem::path& data_dir);

}  // namespace vek::agent::harness
