#pragma once
// Tax lots of one position: its open lots and the realised gain of its sells under
// first in first out, last in first out, or the user's specific lot choices.

#include <cstdint>
#include <span>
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
// Takes `take` out of the lot, cost in proportion; take at or above the quantity closes it.
// False, with the lot unchanged, when the arithmetic would leave the decimal range.
bool close_part(Lot& lot, const Decimal& take);

// Reads id, kind, quantity, the amount's decimal and trade date; fees play no part and
// the signs of buys and sells are ignored. A transfer's quantity sign says whether the
// shares came in or went out. A transaction whose arithmetic would leave the decimal
// range is left out, with the lots as they were before it.
LotBook build_lots(std::span<const Transaction> transactions, LotMethod method,
                   std::span<const LotDisposal> disposals);

}  // namespace lots
}  // namespace vek::core
