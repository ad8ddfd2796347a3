#include "core/ledger_cash.h"

#include <map>

namespace vek::core::ledger_cash {

namespace {

bool holds_cash_like(const Holding& h, const valuation::SecurityMap& securities) {
  const auto s = securities.find(h.security_id);
  return s != securities.end() && sweep::is_cash_like_security(s->second);
}

}  // namespace

bool moves_cash(const Transaction& t, const valuation::SecurityMap& securities) {
  if (t.kind == TransactionKind::Split || t.amount.amount.is_zero()) return false;
  const auto s = securities.find(t.security_id);
  const bool cash_like = s != securities.end() && sweep::is_cash_like_security(s->second);
  switch (t.kind) {
    case TransactionKind::Buy:
    case TransactionKind::Sell: return !cash_like;
    case TransactionKind::Transfer:
    case TransactionKind::Other: return cash_like || t.quantity.is_zero() || t.security_id.str().empty();
    default: return true;
  }
}

std::set<std::string> cash_untracked_accounts(std::span<const Account* const> accounts,
                                              std::span<const Holding> holdings,
                                              std::span<const Transaction* const> transactions,
                                              const valuation::SecurityMap& securities) {
  std::set<std::string> out;
  for (const Account* a : accounts)
    if (a->cash_balance.is_zero()) out.insert(a->id.str());
  for (const Holding& h : holdings)
    if (holds_cash_like(h, securities)) out.erase(h.account_id.str());
  for (const Transaction* t : transactions) {
    const bool deposit = t->kind == TransactionKind::Transfer || t->kind == TransactionKind::Other;
    if (deposit && moves_cash(*t, securities)) out.erase(t->account_id.str());
  }
  return out;
}

std::vector<AccountId> row_cash_candidates(std::span<const Account> accounts,
                                           std::span<const Holding> holdings,
                                           const valuation::SecurityMap& securities) {
  std::set<std::string> with_cash_like;
  for (const Holding& h : holdings)
    if (holds_cash_like(h, securities)) with_cash_like.insert(h.account_id.str());
  std::vector<AccountId> out;
  for (const Account& a : accounts)
    if (a.tracking == Tracking::Ledger && a.linked_via == LinkSource::Manual && a.cash_balance.is_zero() &&
        !with_cash_like.count(a.id.str()))
      out.push_back(a.id);
  return out;
}

std::vector<Account> with_ledger_cash(std::span<const Account> accounts, std::span<const Holding> holdings,
                                      std::span<const Transaction> transactions,
                                      const valuation::SecurityMap& securities) {
  std::vector<Account> out(accounts.begin(), accounts.end());
  struct Held {
    Currency currency;
    Decimal sum;
    bool deposit = false;  // a deposit or withdrawal says the rows follow its cash
  };
  std::map<std::string, Held> cash;
  for (const AccountId& id : row_cash_candidates(accounts, holdings, securities))
    for (const Account& a : out)
      if (a.id == id) cash[id.str()] = {a.cash_currency, {}};
  if (cash.empty()) return out;
  for (const Transaction& t : transactions) {
    auto it = cash.find(t.account_id.str());
    if (it == cash.end() || !moves_cash(t, securities)) continue;
    if (t.kind == TransactionKind::Transfer || t.kind == TransactionKind::Other) it->second.deposit = true;
    if (t.amount.currency != it->second.currency) continue;
    if (auto next = it->second.sum.checked_add(transaction::listing_amount(t.kind, t.amount.amount)))
      it->second.sum = *next;
  }
  for (Account& a : out)
    if (auto it = cash.find(a.id.str());
        it != cash.end() && it->second.deposit && it->second.sum.is_positive())
      a.cash_balance = it->second.sum;
  return out;
}

}  // namespace vek::core::ledger_cash
