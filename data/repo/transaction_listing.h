#pragma once
// The transactions page's listing: filtered, sorted and paged by the database, with the
// number of all matching rows. One builder of the WHERE clause serves the page, its
// count and the page's totals query, so all three apply the same conditions.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/records.h"
#include "data/repo/query_builder.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// The sort column. Every order ends with the newest trade date, then the descending id.
// Amount orders by the amount's currency code first, both in the sort's direction, so an
// amount is ranked among its own currency's only. The quantity, price and amount sorts put
// the rows that show no figure ("—") after every row that shows one, in either direction.
enum class TransactionSort : uint8_t { Date, Account, Kind, Symbol, Name, Quantity, Price, Amount };

struct TransactionQuery {
  core::TransactionFilter filter;
  uint64_t offset = 0;
  uint64_t limit = 0;  // 0 reads as 1; at most 5000
  TransactionSort sort = TransactionSort::Date;
  bool sort_desc = true;

  friend bool operator==(const TransactionQuery&, const TransactionQuery&) = default;
};

struct AccountCount {
  std::string account_id;
  uint64_t count = 0;
  friend bool operator==(const AccountCount&, const AccountCount&) = default;
};

struct TransactionPage {
  std::vector<core::Transaction> rows;
  uint64_t total_count = 0;  // all matching rows, ignoring the page bounds
  uint64_t offset = 0;       // the request's, echoed
  // All matching rows of each account the page shows (not of the others), in the order
  // the accounts first appear: what a group of the page stands for.
  std::vector<AccountCount> account_counts;
};

inline constexpr uint64_t kMaxTransactionPage = 5000;

// Appends " WHERE 1=1" and one " AND ..." per set criterion to a statement that ends in
// its FROM clause over `transactions t` (other tables may be joined). Every value is
// bound; amount and quantity bounds compare as doubles. An amount bound keeps only rows
// that show an amount: not a split, nor a transfer of shares of a known security outside
// `cash_like_ids` (cash_like_security_ids; a filter without amount bounds needs none).
void push_transaction_filters(QueryBuilder& q, const core::TransactionFilter& filter,
                              std::span<const std::string> cash_like_ids);

// The statements list_transactions_page runs: the page in its order and bounds, and the
// number of all rows the filter keeps. `along_date_index` reads a date sort's page along
// the index in its order, testing each row against the filter, instead of leaving SQLite
// to gather the matching rows through a filter's index and sort them; the rows are the same.
// An amount sort's page reads two runs, each along its own order: the rows that show an
// amount (this query, in the amount's order), then those that show none, newest first
// (amount_none_page_query). A row shows none when it is a split, or a transfer of shares
// of a security whose units are not cash: one of the securities table, `cash_like_ids`
// excepted (core::sweep::is_cash_like_security; a transfer of those moves money).
QueryBuilder transaction_page_query(const TransactionQuery& query, bool along_date_index = false,
                                    std::span<const std::string> cash_like_ids = {});
QueryBuilder amount_none_page_query(const TransactionQuery& query,
                                    std::span<const std::string> cash_like_ids);
QueryBuilder amount_none_count_query(const core::TransactionFilter& filter,
                                     std::span<const std::string> cash_like_ids);
QueryBuilder transaction_count_query(const core::TransactionFilter& filter,
                                     std::span<const std::string> cash_like_ids);

// The ids of the securities whose units are cash (core::sweep::is_cash_like_security).
RepoResult<std::vector<std::string>> cash_like_security_ids(const SqliteRepository& repo);

// The page and the count, two statements on the pool. Present but empty security ids
// match nothing and run no statement.
RepoResult<TransactionPage> list_transactions_page(const SqliteRepository& repo,
                                                   const TransactionQuery& query);

}  // namespace vek::data::repo
