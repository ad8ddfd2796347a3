#include "agent/tools/transactions.h"

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/cursor/cursor.h"
#include "agent/log_text.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tools/record.h"
#include "core/money.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {
namespace transactions_detail {

constexpr cursor::PageSizes kPageSizes{50, 200};

AgentResult<std::set<vek::core::TransactionKind>> parse_kinds(const std::vector<std::string>& words) {
  std::set<vek::core::TransactionKind> kinds;
  for (const std::string& word : words) {
    const std::string lower = vek::core::unicode::ascii_lower(word);
    bool known = false;
    for (vek::core::TransactionKind k : vek::core::all_transaction_kinds()) {
      if (vek::core::key(k) != lower) continue;
      kinds.insert(k);
      known = true;
      break;
    }
    if (!known)
      return Err(AgentError::invalid_params("invalid kind '" + log_text(word) +
                                            "', expected one of "
                                            "buy,sell,dividend,split,interest,fee,transfer,other"));
  }
  return kinds;
}

AgentResult<std::optional<vek::core::Date>> parse_bound(const std::optional<std::string>& text) {
  if (!text) return std::optional<vek::core::Date>{};
  auto date = vek::core::parse_date(*text);
  if (!date)
    return Err(AgentError::invalid_params("invalid date '" + log_text(*text) + "', expected YYYY-MM-DD"));
  return std::optional<vek::core::Date>(*date);
}

cursor::Pair key_of(const vek::core::Transaction* t) {
  return {record::date_text(t->trade_date), t->id.str()};
}

dto::TransactionDto to_dto(const vek::core::Transaction& t,
                           const std::unordered_map<std::string, std::string>& tickers,
                           std::unordered_map<std::string, std::string>& aliases) {
  dto::TransactionDto d;
  d.id = t.id.str();
  auto alias = aliases.find(t.account_id.str());
  if (alias == aliases.end())
    alias = aliases.emplace(t.account_id.str(), alias::account_alias(t.account_id.str())).first;
  d.account_id = alias->second;
  d.security_id = t.security_id.str();
  if (auto ticker = tickers.find(t.security_id.str()); ticker != tickers.end()) d.ticker = ticker->second;
  d.kind.text = std::string(vek::core::key(t.kind));
  d.quantity = record::decimal_text(t.quantity);
  d.price = record::decimal_text(t.price.amount);
  d.amount = record::decimal_text(t.amount.amount);
  if (t.fees) d.fees = record::decimal_text(t.fees->amount);
  d.currency = std::string(vek::core::code(t.amount.currency));
  d.trade_date = record::date_text(t.trade_date);
  if (t.settle_date) d.settle_date = record::date_text(*t.settle_date);
  d.source = t.source;
  return d;
}

dto::TransactionsPageDto page_dto(const cursor::Page<const vek::core::Transaction*>& page,
                                  const std::unordered_map<std::string, std::string>& tickers) {
  dto::TransactionsPageDto out;
  out.transactions.reserve(page.items.size());
  std::unordered_map<std::string, std::string> aliases;
  for (const vek::core::Transaction* t : page.items) out.transactions.push_back(to_dto(*t, tickers, aliases));
  out.page = page.meta;
  return out;
}

}  // namespace transactions_detail
}  // namespace

AgentResult<dto::TransactionsPageDto> list_transactions_body(const readonly::ReadOnlyPool& pool,
                                                             const ListTransactionsParams& params) {
  using namespace transactions_detail;
  std::optional<vek::core::AccountId> account;
  if (params.account_id) {
    VEK_TRY(account, alias::resolve_account(pool, *params.account_id));
  }
  std::optional<std::set<vek::core::TransactionKind>> kinds;
  if (params.kinds) {
    VEK_TRY(kinds, parse_kinds(*params.kinds));
  }
  VEK_TRY(const auto start, parse_bound(params.start));
  VEK_TRY(const auto end, parse_bound(params.end));

  VEK_TRY(const auto securities, readonly::list_securities(pool));
  std::unordered_map<std::string, std::string> tickers;
  for (const auto& s : securities)
    if (s.ticker) tickers.emplace(s.id.str(), *s.ticker);
  std::optional<std::string> security;
  if (params.ticker) {
    auto found = readonly::find_security_by_ticker(securities, *params.ticker);
    if (!found)
      return Err(AgentError::not_found("no security with ticker '" + log_text(*params.ticker) + "'"));
    security = found->id.str();
  }

  std::vector<const vek::core::Transaction*> kept;
  std::optional<cursor::Pair> after;
  if (params.cursor) {
    VEK_TRY(after, cursor::decode_pair(*params.cursor));
  }
  // The newest page without filters is read alone, one row past it telling whether more
  // follow: it need not wait for the whole ledger, whose first read at a large portfolio
  // (a start's warm-up) takes a while.
  if (!after && !account && !security && !kinds && !start && !end) {
    VEK_TRY(const auto newest,
            readonly::list_transactions(pool, cursor::page_size(params.limit, kPageSizes) + 1));
    for (const auto& t : newest) kept.push_back(&t);
    VEK_TRY(const auto page, cursor::paginate(std::span<const vek::core::Transaction* const>(kept), &key_of,
                                              after, params.limit, kPageSizes));
    return page_dto(page, tickers);
  }

  VEK_TRY(const auto ledger, readonly::whole_ledger(pool));
  auto keeps = [&](const vek::core::Transaction& t) {
    return (!account || t.account_id == *account) && (!security || t.security_id.str() == *security) &&
           (!kinds || kinds->count(t.kind)) && (!start || t.trade_date >= *start) &&
           (!end || t.trade_date <= *end);
  };
  const size_t window = static_cast<size_t>(std::min<uint64_t>(ledger->size(), kLedgerWindow));
  for (size_t i = 0; i < window; ++i)
    if (keeps((*ledger)[i])) kept.push_back(&(*ledger)[i]);

  VEK_TRY(auto page, cursor::paginate(std::span<const vek::core::Transaction* const>(kept), &key_of, after,
                                      params.limit, kPageSizes));
  // The last page of the window: older transactions the filters keep were cut.
  if (!page.meta.next_cursor)
    page.meta.truncated =
        std::any_of(ledger->begin() + static_cast<std::ptrdiff_t>(window), ledger->end(), keeps);
  return page_dto(page, tickers);
}

}  // namespace vek::agent::tools
