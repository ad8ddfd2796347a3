#pragma once
// Tax lots of one position: its open lots and the realised gain of its sells under
// first in first out, last in first out, or the user's specific lot choices.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/decimal.h"
#include "core/records.h"

namespace vek::core {

enum class LotMethod : uint8_t { Fifo, Lifo, SpecificId };

struct Lot {
  LotId id;  // the Buy that opened it
  Date trade_date{};
  Decimal quantity;    // open quantity, above zero in a result
  Decimal cost_basis;  // cost still attached, in the currency of the amounts

  friend bool operator==(const Lot&, const Lot&) = default;
};

struct LotBook {
  std::vector<Lot> lots;  // by trade date, then id
  // Of the shares sold out of lots; shares sold without a known cost are left out.
  Decimal realized_gain;
  // Shares sold beyond the open lots (moved in without a cost, or never bought here).
  Decimal shares_without_basis;
  // Shares moved in without a cost and still held: no lot holds them, so the lots' cost
  // is that of the other shares alone. Shares sold or moved out beyond the lots leave them.
  Decimal held_without_basis;
  // Transactions left out because their arithmetic would leave the decimal range.
  uint64_t left_out = 0;

  friend bool operator==(const LotBook&, const LotBook&) = default;
};

namespace lots {

// Where a transaction falls within its day: Buy 0, Split 1, shares moved in 2, Sell 3,
// shares moved out 4, every other kind 5. Shares arrive before any leave, as buys come
// before sells, so shares moved in may be sold or moved on that day; moves come after the
// split, in its new units, so both sides of a move between accounts count the same shares.
int day_rank(const Transaction& t);
// The processing order: trade date, then day rank, then id.
std::vector<const Transaction*> transaction_order(std::span<const Transaction> transactions);
// The same for rows held elsewhere, given by address in any order.
std::vector<const Transaction*> transaction_order(std::span<const Transaction* const> transactions);
// Whether the transaction moves shares of its position: a buy, sell or split, or a transfer
// of shares.
bool moves_shares(const Transaction& t);
// The currency a position's cost is kept in: that of its latest transaction that moves
// shares with an amount, else the price's of its first; none without such a transaction.
std::optional<Currency> cost_currency(std::span<const Transaction* const> in_order);
// Takes `take` out of the lot, cost in proportion; take at or above the quantity closes it.
// False, with the lot unchanged, when the arithmetic would leave the decimal range.
bool close_part(Lot& lot, const Decimal& take);

// The lots of one position as its transactions come, one at a time in the processing
// order: build_lots is this over all of them.
class LotRunner {
 public:
  LotRunner(LotMethod method, std::span<const LotDisposal> disposals);
  // Applies one transaction; false when its arithmetic would leave the decimal range, the
  // lots then as they were before it.
  bool apply(const Transaction& t);
  // The cost of the lots holding shares, and the shares held, those without a cost among
  // them; none past the decimal range.
  std::optional<Decimal> open_cost() const;
  std::optional<Decimal> held() const;
  // The book as the transactions so far leave it.
  LotBook book() const;

 private:
  // A sum as open_cost or held gives it, kept while the lots stay as they are: a position
  // of thousands of lots was summed again at each of its rows, dividends included. A lot
  // opened adds to the kept sum as the sum over every lot would add it last.
  struct KeptSum {
    bool known = false;
    std::optional<Decimal> value;
  };

  LotMethod method_;
  std::unordered_map<TransactionId, std::vector<const LotDisposal*>> by_sell_;
  std::deque<Lot> open_;  // opening order
  Decimal realized_, without_basis_, held_without_;
  mutable KeptSum cost_, held_;
};

// Reads id, kind, quantity, the amount's decimal and trade date; fees play no part and
// the signs of buys and sells are ignored. A transfer's quantity sign says whether the
// shares came in or went out. A transaction whose arithmetic would leave the decimal
// range is left out, with the lots as they were before it.
LotBook build_lots(std::span<const Transaction> transactions, LotMethod method,
                   std::span<const LotDisposal> disposals);

// One position as its transactions leave it.
struct LedgerPosition {
  Decimal quantity;    // shares held, never below zero
  Decimal cost_basis;  // the open first-in-first-out lots' cost, in the amounts' currency
  // Of the shares held, those moved in without a cost: no lot holds them, so `cost_basis`
  // is the other shares' alone.
  Decimal shares_without_basis;
  bool complete = true;  // no sell or transfer out took more shares than were held

  friend bool operator==(const LedgerPosition&, const LedgerPosition&) = default;
};

// Over one (account, security) position's transactions, in the lots' processing order:
// buys add shares, sells and transfers out take them (never below zero), transfers in
// add them, splits multiply them. The cost is the one of the open lots, so the holding
// and its lots add up. A transaction beyond the decimal range is left out, as the lots do.
LedgerPosition ledger_position(std::span<const Transaction> transactions);

}  // namespace lots
}  // namespace vek::core
