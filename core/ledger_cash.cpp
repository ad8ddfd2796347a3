#include "core/ledger_cash.h"

#include <algorithm>
#include <unordered_map>

#include "core/lots.h"
#include "core/position_key.h"

namespace vek::core::ledger_cash {

namespace {

bool holds_cash_like(const Holding& h, const valuation::SecurityMap& securities) {
  const auto s = securities.find(h.security_id);
  return s != securities.end() && sweep::is_cash_like_security(s->second);
}

bool is_deposit_kind(TransactionKind kind) {
  return kind == TransactionKind::Transfer || kind == TransactionKind::Other;
}

struct Move {
  const Transaction* row;
  Decimal amount;  // money in positive
};

}  // namespace

namespace {

bool moves_cash_of(const Transaction& t, bool cash_like) {
  switch (t.kind) {
    case TransactionKind::Buy:
    case TransactionKind::Sell: return !cash_like;
    case TransactionKind::Transfer:
    case TransactionKind::Other: return cash_like || t.quantity.is_zero() || t.security_id.str().empty();
    default: return true;
  }
}

}  // namespace

bool moves_cash(const Transaction& t, const valuation::SecurityMap& securities) {
  if (t.kind == TransactionKind::Split || t.amount.amount.is_zero()) return false;
  const auto s = securities.find(t.security_id);
  return moves_cash_of(t, s != securities.end() && sweep::is_cash_like_security(s->second));
}

CashLikeIds cash_like_ids(const valuation::SecurityMap& securities) {
  CashLikeIds out;
  for (const auto& [id, s] : securities)
    if (sweep::is_cash_like_security(s)) out.ids.insert(id.str());
  return out;
}

bool moves_cash(const Transaction& t, const CashLikeIds& cash_like) {
  if (t.kind == TransactionKind::Split || t.amount.amount.is_zero()) return false;
  return moves_cash_of(t, !cash_like.ids.empty() && cash_like.ids.count(t.security_id.str()) > 0);
}

bool walks_before(Date a_day, const Decimal& a_amount, Date b_day, const Decimal& b_amount) {
  if (a_day != b_day) return a_day < b_day;
  return a_amount.is_positive() && !b_amount.is_positive();
}

// The holdings play no part: a cash-like fund holds a part of the rows' cash, it does not
// stand for all of it.
std::vector<AccountId> row_cash_candidates(std::span<const Account> accounts) {
  std::vector<AccountId> out;
  for (const Account& a : accounts)
    if (a.tracking == Tracking::Ledger && a.linked_via == LinkSource::Manual && a.cash_balance.is_zero())
      out.push_back(a.id);
  return out;
}

std::map<std::string, Decimal> held_in_funds(std::span<const Account> accounts,
                                             std::span<const Holding> holdings,
                                             const valuation::SecurityMap& securities) {
  std::map<std::string, Currency> cash_currency;
  for (const Account& a : accounts) cash_currency.emplace(a.id.str(), a.cash_currency);
  std::map<std::string, Decimal> out;
  for (const Holding& h : holdings) {
    const auto own = cash_currency.find(h.account_id.str());
    if (own == cash_currency.end() || !holds_cash_like(h, securities)) continue;
    // A fund in another currency is money of its own, as a row in another currency is.
    if (h.cost_basis.currency != own->second || !h.cost_basis.amount.is_positive()) continue;
    Decimal& sum = out[own->first];
    sum = sum.checked_add(h.cost_basis.amount).value_or(sum);
  }
  return out;
}

LedgerCash ledger_cash(std::span<const Account> accounts, std::span<const Holding> holdings,
                       std::span<const Transaction> transactions, const valuation::SecurityMap& securities) {
  LedgerCash out;
  out.accounts.assign(accounts.begin(), accounts.end());

  // Untracked: a ledger account with no balance, no cash-like holding and no deposit or
  // withdrawal, whose cash is not walked from its rows (a linked one states its own).
  std::set<std::string> candidates;
  for (const AccountId& id : row_cash_candidates(accounts)) candidates.insert(id.str());
  for (const Account& a : accounts)
    if (a.tracking == Tracking::Ledger && a.cash_balance.is_zero() && !candidates.count(a.id.str()))
      out.outside.accounts.insert(a.id.str());
  for (const Holding& h : holdings)
    if (holds_cash_like(h, securities)) out.outside.accounts.erase(h.account_id.str());

  // By candidate: its cash currency, its rows in that currency and whether it has deposit
  // rows; keyed by views of the accounts' ids, one look-up a row.
  struct Walked {
    Currency currency;
    std::vector<Move> moves;
    bool deposits = false;
  };
  std::unordered_map<std::string_view, Walked> walked;
  for (const Account& a : accounts)
    if (candidates.count(a.id.str())) walked.emplace(a.id.str(), Walked{a.cash_currency, {}, false});
  const std::map<std::string, Decimal> in_funds = held_in_funds(accounts, holdings, securities);
  const CashLikeIds cash_like = cash_like_ids(securities);
  for (const Transaction& t : transactions) {
    if (!moves_cash(t, cash_like)) continue;
    const auto own = walked.find(t.account_id.str());
    if (is_deposit_kind(t.kind)) {
      if (!out.outside.accounts.empty()) out.outside.accounts.erase(t.account_id.str());
      if (own != walked.end()) own->second.deposits = true;
    }
    if (own == walked.end()) continue;
    const Decimal amount = transaction::listing_amount(t.kind, t.amount.amount);
    if (t.amount.currency == own->second.currency)
      own->second.moves.push_back({&t, amount});
    else
      out.outside.rows.insert_or_assign(t.id.str(), -amount);
  }

  for (Account& a : out.accounts) {
    auto it = walked.find(a.id.str());
    if (it == walked.end() || it->second.moves.empty()) continue;
    std::vector<Move>& list = it->second.moves;
    std::stable_sort(list.begin(), list.end(), [](const Move& x, const Move& y) {
      return walks_before(x.row->trade_date, x.amount, y.row->trade_date, y.amount);
    });
    Decimal cash;
    bool followed = false;
    if (it->second.deposits) {
      // Deposits recorded: the rows follow the cash, so a buy before the deposit that paid
      // it (settled a day later) is the account briefly short, not money put in twice. Only
      // rows that spend more than ever came in are walked for what came from elsewhere.
      Decimal sum;
      for (const Move& m : list) sum = sum.checked_add(m.amount).value_or(sum);
      if (!sum.is_negative()) {
        cash = sum;
        followed = true;
      }
    }
    for (const Move& m : list) {
      if (followed) break;
      const Decimal next = cash.checked_add(m.amount).value_or(cash);
      if (next.is_negative()) {
        out.outside.rows.insert_or_assign(m.row->id.str(), next.abs());
        cash = Decimal();
      } else {
        cash = next;
      }
    }
    // A fund that holds more than the rows left was filled from elsewhere: no cash beside it.
    const auto fund = in_funds.find(a.id.str());
    if (fund != in_funds.end()) cash = std::max(cash.checked_sub(fund->second).value_or(cash), Decimal());
    a.cash_balance = cash;
  }
  out.outside.arrivals = arrivals(accounts, holdings, transactions, securities);
  return out;
}

std::vector<Arrival> arrivals(std::span<const Account> accounts, std::span<const Holding> holdings,
                              std::span<const Transaction> transactions,
                              const valuation::SecurityMap& securities) {
  std::set<std::string> kept;
  for (const Account& a : accounts)
    if (a.tracking == Tracking::Ledger) kept.insert(a.id.str());
  // Views of the holdings' own ids: a ledger has many rows, and none is copied to be looked up.
  using Key = PositionKey;  // account, security
  std::map<Key, const Holding*> held;
  for (const Holding& h : holdings) {
    if (!kept.count(h.account_id.str()) || !h.quantity.is_positive()) continue;
    const auto s = securities.find(h.security_id);
    if (s == securities.end() || sweep::is_cash_like_security(s->second)) continue;
    held.emplace(Key{h.account_id.str(), h.security_id.str()}, &h);
  }
  std::vector<Arrival> out;
  if (held.empty()) return out;
  // Each position's rows, gathered through a hashed look-up a row.
  std::unordered_map<Key, std::vector<const Transaction*>, PositionKeyHash> rows;
  rows.reserve(held.size());
  for (const auto& [key, h] : held) rows.emplace(key, std::vector<const Transaction*>{});
  for (const Transaction& t : transactions)
    if (const auto it = rows.find(position_key(t.account_id, t.security_id)); it != rows.end())
      it->second.push_back(&t);
  for (const auto& [key, h] : held) {
    std::vector<const Transaction*> own;
    if (auto& found = rows.at(key); !found.empty()) own = lots::transaction_order(found);
    const Date day = calendar_date(h->arrived_at.value_or(h->as_of));
    // What the rows leave, as the holdings the ledger keeps count it (lots::ledger_position),
    // and the splits after the day, which the shares then had not had.
    Decimal left;
    Decimal split_after(1);
    bool overflow = false;
    for (const Transaction* t : own) {
      if (!lots::moves_shares(*t)) continue;
      std::optional<Decimal> next = left;
      switch (t->kind) {
        case TransactionKind::Buy: next = left.checked_add(t->quantity.abs()); break;
        case TransactionKind::Sell: next = left.checked_sub(std::min(left, t->quantity.abs())); break;
        case TransactionKind::Split:
          if (!t->quantity.is_positive()) break;
          next = left.checked_mul(t->quantity);
          if (t->trade_date > day)
            if (auto f = split_after.checked_mul(t->quantity)) split_after = *f;
          break;
        case TransactionKind::Transfer:
          next = t->quantity.is_positive() ? left.checked_add(t->quantity)
                                           : left.checked_sub(std::min(left, t->quantity.abs()));
          break;
        default: break;
      }
      if (!next) {
        overflow = true;
        break;
      }
      left = *next;
    }
    if (overflow) continue;
    const std::optional<Decimal> beyond = h->quantity.checked_sub(left);
    if (!beyond || !beyond->is_positive()) continue;
    const std::optional<Decimal> then = beyond->checked_div(split_after);
    if (!then || !then->is_positive()) continue;
    out.push_back({std::string(key.first), h->security_id, *then, day, std::nullopt});
  }
  return out;
}

void value_arrivals(std::vector<Arrival>& arrivals, const valuation::SecurityMap& securities,
                    const valuation::SeriesMap& bars, const FxRates& fx, Currency base) {
  const std::vector<Transaction> rows = arrival_rows(arrivals);
  for (size_t i = 0; i < arrivals.size(); ++i) {
    const auto s = securities.find(arrivals[i].security_id);
    const auto b = bars.find(arrivals[i].security_id);
    arrivals[i].value_in_base =
        valuation::transfer_value_in_base(rows[i], b == bars.end() ? nullptr : &b->second,
                                          s == securities.end() ? base : s->second.currency, fx, base);
  }
}

std::vector<Transaction> arrival_rows(std::span<const Arrival> arrivals) {
  std::vector<Transaction> out;
  out.reserve(arrivals.size());
  for (const Arrival& a : arrivals) {
    Transaction t;
    t.id = TransactionId("arrival:" + a.account_id + "-" + a.security_id.str());
    t.account_id = AccountId(a.account_id);
    t.security_id = a.security_id;
    t.kind = TransactionKind::Transfer;
    t.quantity = a.quantity;
    t.trade_date = a.day;
    t.source = "arrival";
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<Account> with_ledger_cash(std::span<const Account> accounts, std::span<const Holding> holdings,
                                      std::span<const Transaction> transactions,
                                      const valuation::SecurityMap& securities) {
  return ledger_cash(accounts, holdings, transactions, securities).accounts;
}

}  // namespace vek::core::ledger_cash
