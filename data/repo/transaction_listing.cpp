#include "data/repo/transaction_listing.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "core/unicode.h"
#include "data/repo/row_reader.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"

namespace vek::data::repo {

namespace {

// Money texts are read through json_valid, so a text that is not JSON reads as no value
// instead of failing the statement. Both expressions are written exactly as the sort
// indexes are, so that the sorts and the amount filters read those indexes.

// Money in positive: buys and fees as money out, sells, dividends and interest as money in,
// splits as zero, and transfers and other kinds as the stored amount negated (stored
// amounts are positive when cash leaves the account).
constexpr std::string_view kSignedAmount =
    "CASE WHEN t.kind IN ('buy','fee') "
    "THEN -ABS(CAST(json_extract(CASE WHEN json_valid(t.amount) THEN t.amount END, '$.amount') AS REAL)) "
    "WHEN t.kind IN ('sell','dividend','interest') "
    "THEN ABS(CAST(json_extract(CASE WHEN json_valid(t.amount) THEN t.amount END, '$.amount') AS REAL)) "
    "WHEN t.kind = 'split' THEN 0 "
    "ELSE -CAST(json_extract(CASE WHEN json_valid(t.amount) THEN t.amount END, '$.amount') AS REAL) END";

// The amount's currency code, which the amount sort orders by first: amounts of different
// currencies are not ranked by their raw numbers.
constexpr std::string_view kAmountCurrency =
    "json_extract(CASE WHEN json_valid(t.amount) THEN t.amount END, '$.currency')";

constexpr std::string_view kPrice =
    "CAST(json_extract(CASE WHEN json_valid(t.price) THEN t.price END, '$.amount') AS REAL)";

std::string_view sort_expression(TransactionSort sort) {
  switch (sort) {
    case TransactionSort::Date: return "t.trade_date";
    case TransactionSort::Account:
      return "LOWER(COALESCE(NULLIF(a.display_name,''), NULLIF(a.nickname,''), t.account_id))";
    case TransactionSort::Kind: return "t.kind";
    case TransactionSort::Symbol: return "LOWER(COALESCE(NULLIF(s.ticker,''), s.name, t.security_id))";
    case TransactionSort::Name: return "LOWER(COALESCE(NULLIF(s.name,''), s.ticker, t.security_id))";
    case TransactionSort::Quantity: return "CAST(t.quantity AS REAL)";
    case TransactionSort::Price: return kPrice;
    case TransactionSort::Amount: return kSignedAmount;
  }
  return "t.trade_date";
}

// The rows of a quantity or price sort that show no figure (zero, or no stored value), which
// follow every row that shows one in either direction; written exactly as the sort indexes
// are. None for the other sorts: the amount sort reads its two runs apart.
std::optional<std::string_view> no_figure_expression(TransactionSort sort) {
  if (sort == TransactionSort::Quantity) return "CAST(t.quantity AS REAL) = 0";
  if (sort == TransactionSort::Price)
    return "COALESCE(CAST(json_extract(CASE WHEN json_valid(t.price) THEN t.price END, '$.amount') AS REAL), "
           "0) "
           "= 0";
  return std::nullopt;
}

// The rows whose amount the table shows as none ("—"): a split, which moves no cash, and a
// transfer of shares of a security whose units are not cash (core::performance::
// moves_held_shares), whose stored amount is the cost they carry, not money. A security
// missing from its table is taken as cash there too. Which securities are cash is not on
// the transaction's row, so no index holds this: the amount sort reads the rows that show
// an amount along its index, and these few after them along the date or kind index.
void push_amount_none(QueryBuilder& q, std::span<const std::string> cash_like_ids) {
  q.push(
      "(t.kind = 'split' OR (t.kind = 'transfer' AND CAST(t.quantity AS REAL) <> 0 AND t.security_id IN "
      "(SELECT id FROM securities)");
  if (!cash_like_ids.empty()) {
    q.push(" AND t.security_id NOT IN (");
    q.push_bind_list(cash_like_ids, [](const std::string& id) { return sql::Value(id); });
    q.push(")");
  }
  q.push("))");
}

// The account, symbol and name sorts order by another table's text, which no index on the
// transactions holds. From this many matching rows on, their page is read group by group
// of ids sharing a sort text, each group newest first from its id's index, rather than by
// sorting every matching row; the rows are the same either way.
constexpr uint64_t kSortByGroupsFrom = 5000;

// A sort by another table's text: the transactions' column that names the row, that
// column's index, the other table, and the sort text over it (`o`) and the id (`d.x`),
// exactly as the page query's sort expression reads.
struct GroupSort {
  std::string_view column;
  std::string_view index;
  std::string_view table;
  std::string_view key;
};

std::optional<GroupSort> group_sort(TransactionSort sort) {
  switch (sort) {
    case TransactionSort::Account:
      return GroupSort{"account_id", "idx_transactions_account_date", "accounts",
                       "LOWER(COALESCE(NULLIF(o.display_name,''), NULLIF(o.nickname,''), d.x))"};
    case TransactionSort::Symbol:
      return GroupSort{"security_id", "idx_transactions_security_date", "securities",
                       "LOWER(COALESCE(NULLIF(o.ticker,''), o.name, d.x))"};
    case TransactionSort::Name:
      return GroupSort{"security_id", "idx_transactions_security_date", "securities",
                       "LOWER(COALESCE(NULLIF(o.name,''), o.ticker, d.x))"};
    default: return std::nullopt;
  }
}

constexpr std::string_view kPageColumns =
    "SELECT t.id, t.account_id, t.security_id, t.kind, t.quantity, t.price, t.amount, t.trade_date, "
    "t.settle_date, t.source, t.fees, t.subtype, t.iso_currency_code, t.memo FROM transactions t";

// The page in the order of the page query: the ids the transactions name (one index seek
// each) in the order of their sort text, equal texts in one group; each group's matching
// rows newest first, skipping whole groups by their counts up to the offset.
RepoResult<std::vector<core::Transaction>> page_by_groups(const SqliteRepository& repo,
                                                          const TransactionQuery& query, const GroupSort& g,
                                                          uint64_t limit, uint64_t offset,
                                                          std::span<const std::string> cash_like_ids) {
  const std::string col(g.column);
  VEK_TRY(auto keyed,
          pooled_query(repo, "WITH RECURSIVE d(x) AS (SELECT MIN(" + col +
                                 ") FROM transactions UNION ALL SELECT (SELECT MIN(" + col +
                                 ") FROM transactions WHERE " + col +
                                 " > d.x) FROM d WHERE d.x IS NOT NULL) SELECT d.x, " + std::string(g.key) +
                                 " AS k FROM d LEFT JOIN " + std::string(g.table) +
                                 " o ON o.id = d.x WHERE d.x IS NOT NULL ORDER BY k" +
                                 (query.sort_desc ? " DESC" : " ASC")));
  std::vector<std::vector<std::string>> groups;
  std::string last_key;
  for (const auto& row : keyed) {
    RowReader r(row, "transactions");
    std::string id = r.text("x"), key = r.text("k");
    VEK_TRY(r.status());
    if (groups.empty() || key != last_key) groups.emplace_back();
    groups.back().push_back(std::move(id));
    last_key = std::move(key);
  }

  std::unordered_map<std::string, uint64_t> counts;
  if (offset > 0) {
    QueryBuilder q("SELECT t." + col + " AS x, COUNT(*) AS n FROM transactions t");
    push_transaction_filters(q, query.filter, cash_like_ids);
    q.push(" GROUP BY t." + col);
    VEK_TRY(auto rows, pooled_query(repo, q.sql(), q.params()));
    for (const auto& row : rows) {
      RowReader r(row, "transactions");
      std::string id = r.text("x");
      const int64_t n = r.integer("n");
      VEK_TRY(r.status());
      counts[id] = n < 0 ? 0 : static_cast<uint64_t>(n);
    }
  }

  std::vector<core::Transaction> out;
  for (const auto& ids : groups) {
    if (out.size() >= limit) break;
    if (offset > 0) {
      uint64_t n = 0;
      for (const auto& id : ids)
        if (auto c = counts.find(id); c != counts.end()) n += c->second;
      if (offset >= n) {
        offset -= n;
        continue;
      }
    }
    QueryBuilder q(kPageColumns);
    q.push(" INDEXED BY ").push(g.index);
    push_transaction_filters(q, query.filter, cash_like_ids);
    q.push(" AND t." + col + " IN (");
    q.push_bind_list(ids, [](const std::string& id) { return sql::Value(id); });
    q.push(") ORDER BY t.trade_date DESC, t.id DESC LIMIT ")
        .push_bind(static_cast<int64_t>(limit - out.size()));
    q.push(" OFFSET ").push_bind(static_cast<int64_t>(offset));
    offset = 0;
    VEK_TRY(auto conn, repo.connection());
    VEK_TRY(auto decoded, decode_transactions_on(*conn, q.sql(), q.params()));
    for (auto& t : decoded) out.push_back(std::move(t));
  }
  return out;
}

// The LIKE pattern of a search text: lower-cased, %, _ and backslash escaped, wrapped.
std::string like_pattern(std::string_view trimmed) {
  const std::string lower = core::unicode::to_lower(trimmed);
  std::string out = "%";
  for (char c : lower) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  out += '%';
  return out;
}

// Without statistics SQLite takes a filter's index to be selective: for two kinds, an
// amount range or hidden sweeps, which most rows pass, it gathers every matching row
// through that index and sorts them all for one page. Read along the date index instead,
// a page ends after about (offset + limit) * rows / matches rows; that is taken when
// SQLite would sort and it is fewer than the matching rows the sort reads (the rows are
// counted by the largest rowid, which is near enough). Either way the rows are the same.
bool page_along_date_index(const SqliteRepository& repo, const TransactionQuery& query, uint64_t matches,
                           std::span<const std::string> cash_like_ids) {
  if (query.sort != TransactionSort::Date || matches == 0 || query.filter.is_empty()) return false;
  const QueryBuilder page = transaction_page_query(query, false, cash_like_ids);
  auto plan = pooled_query(repo, "EXPLAIN QUERY PLAN " + page.sql(), page.params());
  if (!plan) return false;
  const bool sorts = std::any_of(plan->begin(), plan->end(), [](const sql::Row& row) {
    const auto detail = row.get<std::string>("detail");
    return detail.ok() && detail->find("TEMP B-TREE FOR ORDER BY") != std::string::npos;
  });
  if (!sorts) return false;
  auto rows = pooled_query(repo, "SELECT MAX(rowid) AS n FROM transactions");
  if (!rows || rows->empty()) return false;
  const auto n = rows->front().get<int64_t>("n");
  if (!n.ok() || *n <= 0) return false;
  const uint64_t limit = query.limit == 0 ? 1 : std::min(query.limit, kMaxTransactionPage);
  const double end = static_cast<double>(query.offset) + static_cast<double>(limit);
  return end * static_cast<double>(*n) / static_cast<double>(matches) < static_cast<double>(matches);
}

}  // namespace

void push_transaction_filters(QueryBuilder& q, const core::TransactionFilter& f,
                              std::span<const std::string> cash_like_ids) {
  q.push(" WHERE 1=1");
  if (!f.account_ids.empty()) {
    q.push(" AND t.account_id IN (");
    q.push_bind_list(f.account_ids, [](const core::AccountId& id) { return sql::Value(id.str()); });
    q.push(")");
  }
  if (!f.kinds.empty()) {
    q.push(" AND t.kind IN (");
    q.push_bind_list(f.kinds, [](core::TransactionKind k) { return sql::Value(core::key(k)); });
    q.push(")");
  }
  if (f.date_from) q.push(" AND t.trade_date >= ").push_bind(core::format_date(*f.date_from));
  if (f.date_to) q.push(" AND t.trade_date <= ").push_bind(core::format_date(*f.date_to));
  if (f.search) {
    const std::string_view trimmed = core::unicode::trim(*f.search);
    if (!trimmed.empty()) {
      const std::string pattern = like_pattern(trimmed);
      // The few matching securities first, then their rows through the security index;
      // a row whose security is missing matches no search either way.
      q.push(" AND t.security_id IN (SELECT id FROM securities WHERE LOWER(COALESCE(ticker,'')) LIKE ")
          .push_bind(pattern);
      q.push(" ESCAPE '\\' OR LOWER(COALESCE(name,'')) LIKE ").push_bind(pattern).push(" ESCAPE '\\')");
    }
  }
  if (f.security_ids && !f.security_ids->empty()) {
    q.push(" AND t.security_id IN (");
    q.push_bind_list(*f.security_ids, [](const core::SecurityId& id) { return sql::Value(id.str()); });
    q.push(")");
  }
  if (f.amount_min) q.push(" AND ").push(kSignedAmount).push(" >= ").push_bind(f.amount_min->to_double());
  if (f.amount_max) q.push(" AND ").push(kSignedAmount).push(" <= ").push_bind(f.amount_max->to_double());
  // A row that shows no amount is no amount within the bounds, whatever it was stored with.
  if (f.amount_min || f.amount_max) {
    q.push(" AND NOT ");
    push_amount_none(q, cash_like_ids);
  }
  if (f.quantity_min) q.push(" AND CAST(t.quantity AS REAL) >= ").push_bind(f.quantity_min->to_double());
  if (f.quantity_max) q.push(" AND CAST(t.quantity AS REAL) <= ").push_bind(f.quantity_max->to_double());
  if (f.hide_sweeps) q.push(" AND NOT (t.kind = 'other' AND UPPER(COALESCE(t.subtype,'')) LIKE '%SWEEP%')");
}

QueryBuilder transaction_page_query(const TransactionQuery& query, bool along_date_index,
                                    std::span<const std::string> cash_like_ids) {
  const uint64_t limit = query.limit == 0 ? 1 : std::min(query.limit, kMaxTransactionPage);
  const uint64_t max_offset = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const int64_t offset = static_cast<int64_t>(std::min(query.offset, max_offset));

  QueryBuilder q{std::string(kPageColumns)};
  if (along_date_index && query.sort == TransactionSort::Date)
    q.push(query.sort_desc ? " INDEXED BY idx_transactions_trade_date"
                           : " INDEXED BY idx_transactions_trade_date_asc");
  q.push(" LEFT JOIN securities s ON s.id = t.security_id LEFT JOIN accounts a ON a.id = t.account_id");
  push_transaction_filters(q, query.filter, cash_like_ids);
  if (query.sort == TransactionSort::Amount) {
    q.push(" AND NOT ");
    push_amount_none(q, cash_like_ids);
  }
  const std::string_view direction = query.sort_desc ? " DESC" : " ASC";
  q.push(" ORDER BY ");
  if (query.sort == TransactionSort::Amount) q.push(kAmountCurrency).push(direction).push(", ");
  if (const auto no_figure = no_figure_expression(query.sort)) q.push(*no_figure).push(", ");
  q.push(sort_expression(query.sort)).push(direction);
  // The date sort names the trade date once: a second term would have SQLite sort each
  // day's rows again instead of reading the page, and skipping to it, from a date index.
  if (query.sort != TransactionSort::Date) q.push(", t.trade_date DESC");
  q.push(", t.id DESC LIMIT ").push_bind(static_cast<int64_t>(limit));
  q.push(" OFFSET ").push_bind(offset);
  return q;
}

QueryBuilder amount_none_page_query(const TransactionQuery& query,
                                    std::span<const std::string> cash_like_ids) {
  const uint64_t limit = query.limit == 0 ? 1 : std::min(query.limit, kMaxTransactionPage);
  const uint64_t max_offset = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  QueryBuilder q{std::string(kPageColumns)};
  push_transaction_filters(q, query.filter, cash_like_ids);
  q.push(" AND ");
  push_amount_none(q, cash_like_ids);
  q.push(" ORDER BY t.trade_date DESC, t.id DESC LIMIT ").push_bind(static_cast<int64_t>(limit));
  q.push(" OFFSET ").push_bind(static_cast<int64_t>(std::min(query.offset, max_offset)));
  return q;
}

QueryBuilder amount_none_count_query(const core::TransactionFilter& filter,
                                     std::span<const std::string> cash_like_ids) {
  QueryBuilder q = transaction_count_query(filter, cash_like_ids);
  q.push(" AND ");
  push_amount_none(q, cash_like_ids);
  return q;
}

RepoResult<std::vector<std::string>> cash_like_security_ids(const SqliteRepository& repo) {
  // The kept list: read again only once the securities' table changed.
  VEK_TRY(const auto securities, list_securities(repo));
  std::vector<std::string> out;
  for (const core::Security& security : securities)
    if (core::sweep::is_cash_like_security(security)) out.push_back(security.id.str());
  return out;
}

QueryBuilder transaction_count_query(const core::TransactionFilter& filter,
                                     std::span<const std::string> cash_like_ids) {
  // No join: the filters read the transactions alone, and a join on the securities' key
  // neither adds nor drops a row but costs a lookup per row.
  QueryBuilder q("SELECT COUNT(*) FROM transactions t");
  push_transaction_filters(q, filter, cash_like_ids);
  return q;
}

namespace {

RepoResult<uint64_t> count_of(const SqliteRepository& repo, const QueryBuilder& count_q) {
  VEK_TRY(auto count, pooled_query(repo, count_q.sql(), count_q.params()));
  if (count.empty() || count.front().size() == 0 || !count.front().at(0).integer())
    return Err(stored::Error::decode("transaction count is not an integer"));
  const int64_t n = *count.front().at(0).integer();
  return n < 0 ? uint64_t{0} : static_cast<uint64_t>(n);
}

RepoResult<uint64_t> count_matches(const SqliteRepository& repo, const core::TransactionFilter& filter,
                                   std::span<const std::string> cash_like_ids) {
  return count_of(repo, transaction_count_query(filter, cash_like_ids));
}

// An amount sort's page: the rows that show an amount, then those that show none, the
// page's bounds running across the two.
RepoResult<std::vector<core::Transaction>> amount_page(const SqliteRepository& repo,
                                                       const TransactionQuery& query, uint64_t total,
                                                       std::span<const std::string> cash_like) {
  VEK_TRY(const uint64_t none, count_of(repo, amount_none_count_query(query.filter, cash_like)));
  const uint64_t shown = total > none ? total - none : 0;
  const uint64_t limit = query.limit == 0 ? 1 : std::min(query.limit, kMaxTransactionPage);
  std::vector<core::Transaction> out;
  VEK_TRY(auto conn, repo.connection());
  if (query.offset < shown) {
    const QueryBuilder q = transaction_page_query(query, false, cash_like);
    VEK_TRY(out, decode_transactions_on(*conn, q.sql(), q.params()));
  }
  if (out.size() < limit && none > 0 && query.offset < total) {
    TransactionQuery rest = query;
    rest.offset = query.offset > shown ? query.offset - shown : 0;
    rest.limit = limit - out.size();
    const QueryBuilder q = amount_none_page_query(rest, cash_like);
    VEK_TRY(auto tail, decode_transactions_on(*conn, q.sql(), q.params()));
    for (auto& t : tail) out.push_back(std::move(t));
  }
  return out;
}

// All matches of each account on the page, in the order the accounts first appear. A page
// that holds every match counts its own rows; otherwise one count per account, each along
// that account's index range rather than one grouped pass over the whole table.
RepoResult<std::vector<AccountCount>> count_accounts_of_page(const SqliteRepository& repo,
                                                             const core::TransactionFilter& filter,
                                                             const TransactionPage& page,
                                                             std::span<const std::string> cash_like_ids) {
  std::vector<AccountCount> out;
  for (const core::Transaction& t : page.rows) {
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const AccountCount& c) { return c.account_id == t.account_id.str(); });
    if (it == out.end())
      out.push_back({t.account_id.str(), 1});
    else
      ++it->count;
  }
  if (page.offset == 0 && page.rows.size() == page.total_count) return out;
  if (out.size() == 1 && filter.account_ids.size() == 1) {
    out.front().count = page.total_count;
    return out;
  }
  for (AccountCount& c : out) {
    core::TransactionFilter one = filter;
    one.account_ids = {core::AccountId(c.account_id)};
    VEK_TRY(c.count, count_matches(repo, one, cash_like_ids));
  }
  return out;
}

}  // namespace

RepoResult<TransactionPage> list_transactions_page(const SqliteRepository& repo,
                                                   const TransactionQuery& query) {
  TransactionPage page;
  page.offset = query.offset;
  if (query.filter.security_ids && query.filter.security_ids->empty()) return page;

  // Which securities' transfers move money: what an amount bound and the amount sort read.
  std::vector<std::string> cash_like;
  if (query.filter.amount_min || query.filter.amount_max || query.sort == TransactionSort::Amount) {
    VEK_TRY(cash_like, cash_like_security_ids(repo));
  }
  VEK_TRY(page.total_count, count_matches(repo, query.filter, cash_like));

  if (const auto g = group_sort(query.sort); g && page.total_count >= kSortByGroupsFrom) {
    if (query.offset >= page.total_count) return page;
    const uint64_t limit = query.limit == 0 ? 1 : std::min(query.limit, kMaxTransactionPage);
    VEK_TRY(auto rows, page_by_groups(repo, query, *g, limit, query.offset, cash_like));
    page.rows = std::move(rows);
  } else if (query.sort == TransactionSort::Amount) {
    VEK_TRY(auto rows, amount_page(repo, query, page.total_count, cash_like));
    page.rows = std::move(rows);
  } else {
    const QueryBuilder rows_q = transaction_page_query(
        query, page_along_date_index(repo, query, page.total_count, cash_like), cash_like);
    VEK_TRY(auto conn, repo.connection());
    VEK_TRY(auto decoded, decode_transactions_on(*conn, rows_q.sql(), rows_q.params()));
    page.rows = std::move(decoded);
  }
  VEK_TRY(page.account_counts, count_accounts_of_page(repo, query.filter, page, cash_like));
  return page;
}

}  // namespace vek::data::repo
