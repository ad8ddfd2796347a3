#pragma once
// A ledger longer than the 50,000 transactions a list shows: 60,000 over two accounts and
// two securities, where the 10,000 buys that opened every position are the oldest rows,
// so the newest 50,000 hold sells without their buys. With the securities' daily bars
// over the whole span (fewer than 2,000 each), today's holdings and live quotes, all in
// dollars. The same rows every time.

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

}  // namespace vek::data::testing
