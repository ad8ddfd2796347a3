#pragma once
// Whose cash the record follows, and the cash an account's own rows leave where no balance
// states it: the one rule behind the window's cash figures and the agent's answers.

#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/valuation.h"

namespace vek::core::ledger_cash {

// True when the transaction changes the amount of cash held: not a split, not shares moved
// in or out, not a trade of a cash-like security (cash changing its form).
bool moves_cash(const Transaction& t, const valuation::SecurityMap& securities);

// The accounts among `accounts` whose cash the record does not follow: no cash on hand today
// (no balance, no cash-like holding) and no deposit or withdrawal in their transactions. What
// their trades, income and fees move is money from and to elsewhere: their value holds no
// cash, and those moves are the person's contributions and withdrawals.
std::set<std::string> cash_untracked_accounts(std::span<const Account* const> accounts,
                                              std::span<const Holding> holdings,
                                              std::span<const Transaction* const> transactions,
                                              const valuation::SecurityMap& securities);

// The accounts whose cash may come from their own rows: kept by hand or by statements, not
// linked to a brokerage, no balance and no cash-like holding. Only their rows matter to
// `with_ledger_cash`, so a reader may fetch just those.
std::vector<AccountId> row_cash_candidates(std::span<const Account> accounts,
                                           std::span<const Holding> holdings,
                                           const valuation::SecurityMap& securities);

// The accounts with the cash their own rows leave, for each candidate above with a deposit
// or withdrawal among its rows (without one, its trades are funded from elsewhere). Its cash
// is the sum of the rows that move cash in its cash currency (money in positive), kept when
// above zero. Every other account is as stored, so a stated balance is never counted twice.
std::vector<Account> with_ledger_cash(std::span<const Account> accounts, std::span<const Holding> holdings,
                                      std::span<const Transaction> transactions,
                                      const valuation::SecurityMap& securities);

}  // namespace vek::core::ledger_cash
