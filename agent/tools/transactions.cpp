#include "agent/tools/transactions.h"

#include <set>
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
#include "core/perf_flows.h"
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

using SecuritiesById = std::unordered_map<std::string, const vek::core::Security*>;

dto::TransactionDto to_dto(const vek::core::Transaction& t, const SecuritiesById& securities,
                           std::unordered_map<std::string, std::string>& aliases) {
  dto::TransactionDto d;
  d.id = t.id.str();
  auto alias = aliases.find(t.account_id.str());
  if (alias == aliases.end())
    alias = aliases.emplace(t.account_id.str(), alias::account_alias(t.account_id.str())).first;
  d.account_id = alias->second;
  d.security_id = t.security_id.str();
  const auto found = securities.find(d.security_id);
  const vek::core::Security* security = found == securities.end() ? nullptr : found->second;
  if (security && security->ticker) d.ticker = *security->ticker;
  d.kind.text = std::string(vek::core::key(t.kind));
  // A dividend moves no shares at no price, a split no cash at no price: a zero there is no
  // figure, as the Transactions page shows none.
  if (!t.quantity.is_zero()) d.quantity = record::decimal_text(t.quantity);
  if (!t.price.amount.is_zero()) d.price = record::decimal_text(t.price.amount);
  // The cash effect as the window lists it, money in positive, at the stored scale up to the
  // currency's minor units (rounded there, as the listing writes it); none where the window
  // shows none: a split, and shares moved in or out whatever cost the row carries. The price
  // stays as stored: a per-share figure, not an amount.
  const vek::core::Decimal& stored = t.amount.amount;
  if (const auto effect = vek::core::performance::listed_amount(t, security))
    d.amount = record::decimal_text(
        vek::core::round_to_minor(effect->rescale(stored.scale()).value_or(*effect), t.amount.currency));
  // Fees are stored with their own currency, which may not be the amount's.
  if (t.fees) {
    d.fees = record::decimal_text(vek::core::round_to_minor(t.fees->amount, t.fees->currency));
    d.fees_currency = std::string(vek::core::code(t.fees->currency));
  }
  d.currency = std::string(vek::core::code(t.amount.currency));
  d.trade_date = record::date_text(t.trade_date);
  if (t.settle_date) d.settle_date = record::date_text(*t.settle_date);
  d.source = t.source;
  return d;
}

}  // namespace transactions_detail
}  // namespace

AgentResult<dto::TransactionsPageDto> list_transactions_body(const readonly::ReadOnlyPool& pool,
                                                             const ListTransactionsParams& params,
                                                             uint64_t window) {
  using namespace transactions_detail;
  vek::core::TransactionFilter filter;
  if (params.account_id) {
    VEK_TRY(const auto account, alias::resolve_account(pool, *params.account_id));
    filter.account_ids = {account};
  }
  std::optional<std::set<vek::core::TransactionKind>> kinds;
  if (params.kinds) {
    VEK_TRY(kinds, parse_kinds(*params.kinds));
    filter.kinds.assign(kinds->begin(), kinds->end());
  }
  VEK_TRY(filter.date_from, parse_bound(params.start));
  VEK_TRY(filter.date_to, parse_bound(params.end));

  VEK_TRY(const auto securities, readonly::list_securities(pool));
  transactions_detail::SecuritiesById by_id;
  for (const auto& s : securities) by_id.emplace(s.id.str(), &s);
  if (params.ticker) {
    auto found = readonly::find_security_by_ticker(securities, *params.ticker);
    if (!found)
      return Err(AgentError::not_found("no security with ticker '" + log_text(*params.ticker) + "'"));
    filter.security_ids = std::vector<vek::core::SecurityId>{found->id};
  }

  std::optional<cursor::Pair> after;
  if (params.cursor) {
    VEK_TRY(after, cursor::decode_pair(*params.cursor));
    VEK_TRY(const bool named, readonly::transaction_stored(pool, after->first, after->second));
    if (!named) return Err(AgentError::invalid_params(std::string(cursor::kCursorMismatch)));
  }
  dto::TransactionsPageDto out;
  // No kind at all keeps nothing, while the filter's empty list means every kind.
  if (kinds && kinds->empty()) return out;

  const size_t size = cursor::page_size(params.limit, kPageSizes);
  VEK_TRY(auto stretch, readonly::ledger_stretch(pool, filter, after, size + 1, window));
  if (stretch.kept.size() > size) {
    stretch.kept.resize(size);
    const auto& last = stretch.kept.back();
    out.page.next_cursor = cursor::encode_pair(record::date_text(last.trade_date), last.id.str());
  } else if (stretch.walked_to) {
    // Cut short by the window: the walk goes on after the last transaction it looked at.
    out.page.next_cursor = cursor::encode(*stretch.walked_to);
  }
  out.page.truncated = out.page.next_cursor.has_value();
  out.transactions.reserve(stretch.kept.size());
  std::unordered_map<std::string, std::string> aliases;
  for (const auto& t : stretch.kept) out.transactions.push_back(to_dto(t, by_id, aliases));
  return out;
}

}  // namespace vek::agent::tools
