#include "core/lots.h"

#include <algorithm>

#include "core/checked_math.h"
#include "log/log.h"

namespace vek::core {

namespace lots_detail {
namespace {

constexpr std::string_view kLogTarget = "vek_core::lots";

// Takes up to `remaining` from the lots in visiting order; returns what is left.
template <class It>
Decimal take_in_order(It first, It last, Decimal remaining) {
  for (It it = first; it != last; ++it) {
    if (remaining.signum() <= 0) break;
    const Decimal take = std::min(remaining, it->quantity);
    if (!lots::close_part(*it, take)) throw checked::Overflow{};
    remaining = checked::sub(remaining, take);
  }
  return remaining;
}

void take_specific(std::vector<Lot>& open, const Transaction& sell, const Decimal& quantity,
                   std::span<const LotDisposal> disposals) {
  std::vector<const LotDisposal*> rows;
  for (const LotDisposal& d : disposals)
    if (d.sell_txn_id == sell.id) rows.push_back(&d);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LotDisposal* a, const LotDisposal* b) { return a->lot_txn_id < b->lot_txn_id; });
  // Rows are advisory: together they never take more than the sell's quantity.
  Decimal remaining = quantity;
  for (const LotDisposal* row : rows) {
    if (remaining.signum() <= 0) break;
    auto lot = std::find_if(open.begin(), open.end(), [&](const Lot& l) { return l.id == row->lot_txn_id; });
    if (lot == open.end()) continue;
    const Decimal take = std::min({row->quantity, lot->quantity, remaining});
    if (take.signum() <= 0) continue;
    if (!lots::close_part(*lot, take)) throw checked::Overflow{};
    remaining = checked::sub(remaining, take);
  }
  if (remaining.is_positive()) take_in_order(open.begin(), open.end(), remaining);
}

struct Totals {
  Decimal cost, quantity;
};

Totals totals(const std::vector<Lot>& open) {
  Totals t;
  for (const Lot& l : open) {
    t.cost = checked::add(t.cost, l.cost_basis);
    t.quantity = checked::add(t.quantity, l.quantity);
  }
  return t;
}

// What one sell or transfer out took from the lots.
struct Removed {
  Decimal cost, quantity;
  Decimal unmatched;  // shares beyond the open lots: no known cost
};

// Takes the shares out of a copy of the lots; the caller keeps the copy only on success.
Removed take_shares(std::vector<Lot>& open, const Transaction& t, LotMethod method,
                    std::span<const LotDisposal> disposals) {
  const Decimal quantity = t.quantity.abs();
  const Totals before = totals(open);
  switch (method) {
    case LotMethod::Fifo: take_in_order(open.begin(), open.end(), quantity); break;
    case LotMethod::Lifo: take_in_order(open.rbegin(), open.rend(), quantity); break;
    case LotMethod::SpecificId: take_specific(open, t, quantity, disposals); break;
  }
  const Totals after = totals(open);
  const Decimal qty_removed = checked::sub(before.quantity, after.quantity);
  return {checked::sub(before.cost, after.cost), qty_removed, checked::sub(quantity, qty_removed)};
}

// The gain of the shares that came out of lots. Shares sold beyond them have no known
// cost, so they give no gain figure; the caller counts them apart.
Decimal sell_gain(const Transaction& sell, const Removed& removed) {
  const Decimal price_each = checked::div(sell.amount.amount.abs(), sell.quantity.abs());
  return checked::sub(checked::mul(removed.quantity, price_each), removed.cost);
}

}  // namespace
}  // namespace lots_detail

namespace lots {

int kind_rank(TransactionKind kind) {
  switch (kind) {
    case TransactionKind::Buy: return 0;
    case TransactionKind::Split: return 1;
    case TransactionKind::Sell: return 2;
    default: return 3;
  }
}

std::vector<const Transaction*> transaction_order(std::span<const Transaction> transactions) {
  std::vector<const Transaction*> order;
  order.reserve(transactions.size());
  for (const Transaction& t : transactions) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(), [](const Transaction* a, const Transaction* b) {
    if (a->trade_date != b->trade_date) return a->trade_date < b->trade_date;
    return kind_rank(a->kind) < kind_rank(b->kind);
  });
  return order;
}

bool close_part(Lot& lot, const Decimal& take) {
  if (take < lot.quantity) {
    auto part = lot.cost_basis.checked_mul(take);
    if (!part) return false;
    auto share = part->checked_div(lot.quantity);
    if (!share) return false;
    auto cost = lot.cost_basis.checked_sub(*share);
    auto quantity = lot.quantity.checked_sub(take);
    if (!cost || !quantity) return false;
    lot.cost_basis = *cost;
    lot.quantity = *quantity;
  } else {
    lot.quantity = Decimal(0);
    lot.cost_basis = Decimal(0);
  }
  return true;
}

LotBook build_lots(std::span<const Transaction> transactions, LotMethod method,
                   std::span<const LotDisposal> disposals) {
  std::vector<Lot> open;  // opening order
  Decimal realized;
  Decimal without_basis;
  for (const Transaction* t : transaction_order(transactions)) {
    try {
      switch (t->kind) {
        case TransactionKind::Buy:
          if (t->quantity.is_zero() && t->amount.amount.is_zero()) break;
          open.push_back(Lot{LotId(t->id.str()), t->trade_date, t->quantity.abs(), t->amount.amount.abs()});
          break;
        case TransactionKind::Split: {
          if (!t->quantity.is_positive()) break;
          std::vector<Lot> next = open;
          for (Lot& l : next) l.quantity = checked::mul(l.quantity, t->quantity);
          open = std::move(next);
          break;
        }
        case TransactionKind::Sell: {
          if (t->quantity.is_zero()) break;
          std::vector<Lot> next = open;
          const lots_detail::Removed removed = lots_detail::take_shares(next, *t, method, disposals);
          const Decimal gain = checked::add(realized, lots_detail::sell_gain(*t, removed));
          const Decimal without = checked::add(without_basis, removed.unmatched);
          open = std::move(next);
          realized = gain;
          without_basis = without;
          break;
        }
        case TransactionKind::Transfer:
          // Shares moved in open a lot at the cost they carry; without one their cost is
          // unknown and they open none. Shares moved out leave the lots with no gain.
          if (t->quantity.is_positive()) {
            if (!t->amount.amount.is_zero())
              open.push_back(Lot{LotId(t->id.str()), t->trade_date, t->quantity, t->amount.amount.abs()});
          } else if (t->quantity.is_negative()) {
            std::vector<Lot> next = open;
            lots_detail::take_shares(next, *t, method, disposals);
            open = std::move(next);
          }
          break;
        default: break;
      }
    } catch (const checked::Overflow&) {
      log::warn(lots_detail::kLogTarget, "transaction left out of the tax lots: beyond the decimal range",
                {{"transaction", t->id.str()}});
    }
  }
  LotBook book;
  book.realized_gain = realized;
  book.shares_without_basis = without_basis;
  for (Lot& l : open)
    if (l.quantity.is_positive()) book.lots.push_back(std::move(l));
  std::stable_sort(book.lots.begin(), book.lots.end(), [](const Lot& a, const Lot& b) {
    if (a.trade_date != b.trade_date) return a.trade_date < b.trade_date;
    return a.id < b.id;
  });
  return book;
}

}  // namespace lots
}  // namespace vek::core
