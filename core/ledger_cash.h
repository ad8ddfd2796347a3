#pragma once
// Whose cash the record follows, and the cash an account's own rows leave where no balance
// states it: the one rule behind the window's cash figures and the agent's answers.
//
// An account kept by hand or by statements, with no stated balance, holds the cash its rows
// leave; a cash-like fund it holds (a money-market fund) holds part of that cash, so the
// account's own cash is what the rows leave beyond the fund's cost, never below zero. With deposit or
// withdrawal rows whose sum with the rest is not below zero, the rows follow its cash: the cash is that sum,
// in whatever order they were recorded (a buy a day before the deposit that paid for it). Otherwise its rows
// are walked oldest first from nothing: a row that spends more than the cash held then (a buy in a statement
// with no deposit rows) is paid with money from elsewhere, money the person put in on the row's day, so a
// sale's proceeds and income stay as cash. The account holds cash in its cash currency only: a row in another
// currency moves money from and to elsewhere (a buy put in, a sale's proceeds and income taken out).

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/fx_rates.h"
#include "core/records.h"
#include "core/valuation.h"

namespace vek::core::ledger_cash {

// True when the transaction changes the amount of cash held: not a split, not shares moved
// in or out, not a trade of a cash-like security (cash changing its form).
bool moves_cash(const Transaction& t, const valuation::SecurityMap& securities);

// The ids of a map's cash-like securities, as views of its keys (which must outlive them):
// told once, since telling one reads its name and ticker, too slow for every row of a ledger.
struct CashLikeIds {
  std::unordered_set<std::string_view> ids;
};
CashLikeIds cash_like_ids(const valuation::SecurityMap& securities);
// moves_cash over the securities those ids were told from.
bool moves_cash(const Transaction& t, const CashLikeIds& cash_like);

// The order of the walk: by day, and within a day money in before money out, so a deposit
// and the buy it pays for on one day need no money from elsewhere. `amount` is money in
// positive.
bool walks_before(Date a_day, const Decimal& a_amount, Date b_day, const Decimal& b_amount);

// Shares an account holds beyond what its rows give (a statement's or a sync's position
// with no buy behind it): moved in on the day the position first came, as a transfer in of
// shares would be, so the history holds them from then and their value that day is money
// put in.
struct Arrival {
  std::string account_id;
  SecurityId security_id;
  Decimal quantity;  // in the shares of `day`, before any later split
  Date day{};
  // Their value that day in the base currency (value_arrivals); none before it is found or
  // without a price or a rate.
  std::optional<Decimal> value_in_base;
  friend bool operator==(const Arrival&, const Arrival&) = default;
};

// A snapshot-kept account's value on a day its dated positions show it from nothing (none
// the day before): money put in then, as the account's own index takes it as its base. Its
// later moves are its gain.
struct Appearance {
  std::string account_id;
  Date day{};
  Decimal value_in_base;
  friend bool operator==(const Appearance&, const Appearance&) = default;
};

// Money the accounts' rows say came from or went to elsewhere, besides deposits and
// withdrawals: the person's contributions as the performance figures count them.
struct OutsideMoney {
  // Accounts whose cash the record does not follow: a linked or stated zero balance, no
  // cash-like holding, no deposit or withdrawal. Every trade, income and fee of theirs is
  // money from or to elsewhere, and their value holds no cash.
  std::set<std::string> accounts;
  // Transaction id → the part of its cash effect that came from or went to elsewhere on its
  // day, in the row's currency: positive, put in (what the cash held did not pay); negative,
  // taken out (cash in another currency than the account's). The account's cash moved by a
  // row is its cash effect (money in positive) plus this part.
  std::map<std::string, Decimal> rows;
  // By account and security, of the accounts kept as a ledger.
  std::vector<Arrival> arrivals;
  // Of the accounts kept by snapshots, from their dated positions.
  std::vector<Appearance> appeared;
  friend bool operator==(const OutsideMoney&, const OutsideMoney&) = default;
};

// The arrivals of the holdings (securities not cash-like, accounts kept as a ledger, linked
// to a brokerage or not): each position's shares beyond what its rows leave, dated the day
// it first came (its `as_of` for a row that does not know it).
std::vector<Arrival> arrivals(std::span<const Account> accounts, std::span<const Holding> holdings,
                              std::span<const Transaction> transactions,
                              const valuation::SecurityMap& securities);
// Each arrival's value on its day (valuation::transfer_value_in_base, at the close standing
// then), in `base`.
void value_arrivals(std::vector<Arrival>& arrivals, const valuation::SecurityMap& securities,
                    const valuation::SeriesMap& bars, const FxRates& fx, Currency base);
// The arrivals as the rows the history walks: shares moved in on their day, at no price.
std::vector<Transaction> arrival_rows(std::span<const Arrival> arrivals);

// The accounts whose cash comes from their own rows: kept by hand or by statements, not
// linked to a brokerage, no balance. Only their rows matter to
// `with_ledger_cash`, so a reader may fetch just those.
std::vector<AccountId> row_cash_candidates(std::span<const Account> accounts);

// What each account's cash-like funds hold, by account id, at the cost the window values them
// at and in the account's cash currency: the part of its rows' cash that sits in a fund. A
// reader that keeps `ledger_cash`'s answer keys it by these as well as by the rows.
std::map<std::string, Decimal> held_in_funds(std::span<const Account> accounts,
                                             std::span<const Holding> holdings,
                                             const valuation::SecurityMap& securities);

struct LedgerCash {
  std::vector<Account> accounts;  // with the cash their rows leave
  OutsideMoney outside;
};

// The accounts with the cash their own rows leave, in their cash currency, for each
// candidate above, less what its cash-like funds in that currency hold at cost; every other
// account as stored, so a stated balance is never counted twice. `accounts` and
// `transactions` as stored.
LedgerCash ledger_cash(std::span<const Account> accounts, std::span<const Holding> holdings,
                       std::span<const Transaction> transactions, const valuation::SecurityMap& securities);

// `ledger_cash(...).accounts`.
std::vector<Account> with_ledger_cash(std::span<const Account> accounts, std::span<const Holding> holdings,
                                      std::span<const Transaction> transactions,
                                      const valuation::SecurityMap& securities);

}  // namespace vek::core::ledger_cash
