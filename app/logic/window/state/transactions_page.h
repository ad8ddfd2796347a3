#pragma once
// One page of the transactions listing with the totals over every match.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/datetime.h"
#include "core/records.h"

namespace vek::app::state {

// Sums over the matches in one currency; `net` adds every signed amount.
struct CurrencyTotals {
  core::Currency currency = core::Currency::USD;
  core::Decimal bought;
  core::Decimal sold;
  core::Decimal income;
  core::Decimal fees;
  core::Decimal other;
  core::Decimal net;
  uint64_t buy_count = 0;  // the counts of this currency's matches
  uint64_t sell_count = 0;
  uint64_t income_count = 0;
  friend bool operator==(const CurrencyTotals&, const CurrencyTotals&) = default;
};

// Over every transaction the filter keeps, not only the page.
struct TransactionTotals {
  uint64_t count = 0;
  uint64_t buy_count = 0;
  uint64_t sell_count = 0;
  uint64_t income_count = 0;
  std::optional<core::Date> first_date;
  std::optional<core::Date> last_date;
  std::vector<CurrencyTotals> by_currency;  // in order of first occurrence, oldest first
  friend bool operator==(const TransactionTotals&, const TransactionTotals&) = default;
};

// One page of the transactions listing and the sequence number of the query it answers.
struct TransactionsPageResult {
  uint64_t sequence = 0;
  std::vector<TransactionRow> rows;
  uint64_t total = 0;
  TransactionTotals totals{};
  uint64_t offset = 0;                             // of the first row among the matches
  std::map<std::string, uint64_t> account_counts;  // all matches per account id
  friend bool operator==(const TransactionsPageResult&, const TransactionsPageResult&) = default;
};

}  // namespace vek::app::state
