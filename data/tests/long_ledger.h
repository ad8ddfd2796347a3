#pragma once
// A ledger longer than the 50,000 transactions a list shows: 60,000 over two accounts and
// two securities, where the 10,000 buys that opened every position are the oldest rows,
// so the newest 50,000 hold sells without their buys. With the securities' daily bars
// over the whole span (fewer than 2,000 each), today's holdings and live quotes, all in
// dollars. The same rows every time.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::testing {

struct LongLedger {
  std::vector<core::Account> accounts;
  std::vector<core::Security> securities;
  std::vector<core::Transaction> transactions;  // newest first, as the database orders them
  std::vector<core::Holding> holdings;
  std::vector<core::PriceBar> bars;  // per security, oldest first
  std::vector<core::Quote> quotes;
  core::Date today{};
};

inline constexpr size_t kLongLedgerRows = 60'000;
inline constexpr size_t kLongLedgerOpeningBuys = 10'000;

const LongLedger& long_ledger();

// Writes all of it: accounts, securities, transactions (one database transaction),
// holdings, bars and quotes. Fails the calling test on an error.
void write_long_ledger(SqliteRepository& repo, const LongLedger& ledger);

// The ledger's vek.db copied into the folder `to`. Writing the ledger takes most of a case,
// so a process writes it once for each `name`: `ready` makes vek.db at the path it is given
// as the fixture makes a fresh one (and closes it), write_long_ledger fills it, and every
// case copies that file.
void copy_long_ledger_db(std::string_view name,
                         const std::function<void(const std::filesystem::path&)>& ready,
                         const std::filesystem::path& to);

}  // namespace vek::data::testing
