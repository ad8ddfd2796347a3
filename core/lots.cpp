#include "core/lots.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/checked_math.h"
#include "log/log.h"

namespace vek::core {

namespace lots_detail {
namespace {

constexpr std::string_view kLogTarget = "vek_core::lots";

using OpenLots = std::deque<Lot>;  // opening order

// What one sell or transfer out took from the lots.
struct Removed {
  Decimal cost, quantity;
  Decimal unmatched;  // shares beyond the open lots: no known cost
};

// The lots one sell or transfer out changed, as they were, so that arithmetic leaving the
// decimal range part-way puts them back and the transaction is left out whole.
class Journal {
 public:
  const Lot& save(Lot& lot) {
    saved_.emplace_back(&lot, lot);
    return saved_.back().second;
  }
  void restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) *it->first = std::move(it->second);
    saved_.clear();
  }

 private:
  std::vector<std::pair<Lot*, Lot>> saved_;
};

// Takes `take` out of one lot and adds what left it to `removed`.
void take_from(Lot& lot, const Decimal& take, Removed& removed, Journal& journal) {
  const Lot& before = journal.save(lot);
  if (!lots::close_part(lot, take)) throw checked::Overflow{};
  removed.cost = checked::add(removed.cost, checked::sub(before.cost_basis, lot.cost_basis));
  removed.quantity = checked::add(removed.quantity, checked::sub(before.quantity, lot.quantity));
}

// Takes up to `remaining` from the lots in visiting order; returns what is left.
template <class It>
Decimal take_in_order(It first, It last, Decimal remaining, Removed& removed, Journal& journal) {
  for (It it = first; it != last; ++it) {
    if (remaining.signum() <= 0) break;
    const Decimal take = std::min(remaining, it->quantity);
    take_from(*it, take, removed, journal);
    remaining = checked::sub(remaining, take);
  }
  return remaining;
}

// A sell's lot choices, by sell, each sell's rows in their given order.
using DisposalIndex = std::unordered_map<TransactionId, std::vector<const LotDisposal*>>;

DisposalIndex index_disposals(std::span<const LotDisposal> disposals) {
  DisposalIndex index;
  for (const LotDisposal& d : disposals) index[d.sell_txn_id].push_back(&d);
  return index;
}

void take_specific(OpenLots& open, const Transaction& sell, const Decimal& quantity,
                   const DisposalIndex& disposals, Removed& removed, Journal& journal) {
  std::vector<const LotDisposal*> rows;
  if (auto it = disposals.find(sell.id); it != disposals.end()) rows = it->second;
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
    take_from(*lot, take, removed, journal);
    remaining = checked::sub(remaining, take);
  }
  if (remaining.is_positive()) take_in_order(open.begin(), open.end(), remaining, removed, journal);
}

// Takes the shares out of the lots. Lots a take emptied are left in place; the caller
// drops them once the whole transaction has gone through.
Removed take_shares(OpenLots& open, const Transaction& t, LotMethod method, const DisposalIndex& disposals,
                    Journal& journal) {
  const Decimal quantity = t.quantity.abs();
  Removed removed;
  switch (method) {
    case LotMethod::Fifo: take_in_order(open.begin(), open.end(), quantity, removed, journal); break;
    case LotMethod::Lifo: take_in_order(open.rbegin(), open.rend(), quantity, removed, journal); break;
    case LotMethod::SpecificId: take_specific(open, t, quantity, disposals, removed, journal); break;
  }
  removed.unmatched = checked::sub(quantity, removed.quantity);
  return removed;
}

// An emptied lot (no shares, no cost) plays no further part: dropping it at the end a
// take reached keeps every later take from walking over it again.
bool emptied(const Lot& l) { return l.quantity.is_zero() && l.cost_basis.is_zero(); }

void drop_emptied(OpenLots& open, LotMethod method) {
  switch (method) {
    case LotMethod::Fifo:
      while (!open.empty() && emptied(open.front())) open.pop_front();
      break;
    case LotMethod::Lifo:
      while (!open.empty() && emptied(open.back())) open.pop_back();
      break;
    case LotMethod::SpecificId:
      open.erase(std::remove_if(open.begin(), open.end(), emptied), open.end());
      break;
  }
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

int day_rank(const Transaction& t) {
  switch (t.kind) {
    case TransactionKind::Buy: return 0;
    case TransactionKind::Split: return 1;
    case TransactionKind::Sell: return 3;
    case TransactionKind::Transfer:
      if (t.quantity.is_positive()) return 2;
      if (t.quantity.is_negative()) return 4;
      return 5;
    default: return 5;
  }
}

std::vector<const Transaction*> transaction_order(std::span<const Transaction> transactions) {
  std::vector<const Transaction*> order;
  order.reserve(transactions.size());
  for (const Transaction& t : transactions) order.push_back(&t);
  return transaction_order(order);
}

std::vector<const Transaction*> transaction_order(std::span<const Transaction* const> transactions) {
  std::vector<const Transaction*> order(transactions.begin(), transactions.end());
  // Ties of one day and rank go by id, so a position's lots and cost are the same whatever
  // order its rows were read in.
  auto before = [](const Transaction* a, const Transaction* b) {
    if (a->trade_date != b->trade_date) return a->trade_date < b->trade_date;
    const int ra = day_rank(*a), rb = day_rank(*b);
    if (ra != rb) return ra < rb;
    return a->id.str() < b->id.str();
  };
  // A ledger comes dated newest or oldest first: then only each day's rows are sorted, its
  // days taken in date order, which is what sorting the whole stably gives.
  const auto by_date = [](const Transaction* a, const Transaction* b) {
    return a->trade_date < b->trade_date;
  };
  const auto later_first = [](const Transaction* a, const Transaction* b) {
    return b->trade_date < a->trade_date;
  };
  const bool oldest_first = std::is_sorted(order.begin(), order.end(), by_date);
  if (!oldest_first && !std::is_sorted(order.begin(), order.end(), later_first)) {
    std::stable_sort(order.begin(), order.end(), before);
    return order;
  }
  std::vector<const Transaction*> out;
  out.reserve(order.size());
  auto take_day = [&](auto from, auto to) {
    const auto at = out.insert(out.end(), from, to);
    std::stable_sort(at, out.end(), before);
  };
  if (oldest_first) {
    for (auto day = order.begin(); day != order.end();) {
      const auto next = std::upper_bound(day, order.end(), *day, by_date);
      take_day(day, next);
      day = next;
    }
  } else {
    for (auto end = order.end(); end != order.begin();) {
      const auto day = std::lower_bound(order.begin(), end, *(end - 1), later_first);
      take_day(day, end);
      end = day;
    }
  }
  return out;
}

bool moves_shares(const Transaction& t) {
  switch (t.kind) {
    case TransactionKind::Buy:
    case TransactionKind::Sell:
    case TransactionKind::Split: return true;
    case TransactionKind::Transfer: return !t.quantity.is_zero();
    default: return false;
  }
}

std::optional<Currency> cost_currency(std::span<const Transaction* const> in_order) {
  std::optional<Currency> out;
  for (const Transaction* t : in_order) {
    if (!moves_shares(*t)) continue;
    if (!t->amount.amount.is_zero())
      out = t->amount.currency;
    else if (!out)
      out = t->price.currency;
  }
  return out;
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

LotRunner::LotRunner(LotMethod method, std::span<const LotDisposal> disposals)
    : method_(method),
      by_sell_(method == LotMethod::SpecificId ? lots_detail::index_disposals(disposals)
                                               : lots_detail::DisposalIndex{}) {}

bool LotRunner::apply(const Transaction& t) {
  lots_detail::Journal journal;
  // A lot opened at the end extends the kept sums; every other change of the lots or of
  // the shares held without a cost sums them again when next asked.
  const auto opened = [&](Lot lot) {
    if (cost_.known && cost_.value && lot.quantity.is_positive())
      cost_.value = cost_.value->checked_add(lot.cost_basis);
    if (held_.known && held_.value) held_.value = held_.value->checked_add(lot.quantity);
    open_.push_back(std::move(lot));
  };
  const auto changed = [&] { cost_.known = held_.known = false; };
  // Shares taken beyond the lots come out of those held without a cost, as far as they go.
  const auto unheld = [&](const Decimal& unmatched) {
    return checked::sub(held_without_, std::min(unmatched, held_without_));
  };
  try {
    switch (t.kind) {
      case TransactionKind::Buy:
        if (t.quantity.is_zero() && t.amount.amount.is_zero()) break;
        opened(Lot{LotId(t.id.str()), t.trade_date, t.quantity.abs(), t.amount.amount.abs()});
        break;
      case TransactionKind::Split: {
        if (!t.quantity.is_positive()) break;
        changed();
        const Decimal held = checked::mul(held_without_, t.quantity);
        for (Lot& l : open_) l.quantity = checked::mul(journal.save(l).quantity, t.quantity);
        held_without_ = held;
        break;
      }
      case TransactionKind::Sell: {
        if (t.quantity.is_zero()) break;
        changed();
        const lots_detail::Removed removed = lots_detail::take_shares(open_, t, method_, by_sell_, journal);
        const Decimal gain = checked::add(realized_, lots_detail::sell_gain(t, removed));
        const Decimal without = checked::add(without_basis_, removed.unmatched);
        const Decimal held = unheld(removed.unmatched);
        realized_ = gain;
        without_basis_ = without;
        held_without_ = held;
        lots_detail::drop_emptied(open_, method_);
        break;
      }
      case TransactionKind::Transfer:
        // Shares moved in open a lot at the cost they carry; without one their cost is
        // unknown: they open none and are counted apart. Shares moved out leave the lots
        // with no gain.
        if (t.quantity.is_positive()) {
          if (!t.amount.amount.is_zero()) {
            opened(Lot{LotId(t.id.str()), t.trade_date, t.quantity, t.amount.amount.abs()});
          } else {
            held_.known = false;
            held_without_ = checked::add(held_without_, t.quantity);
          }
        } else if (t.quantity.is_negative()) {
          changed();
          const lots_detail::Removed removed = lots_detail::take_shares(open_, t, method_, by_sell_, journal);
          held_without_ = unheld(removed.unmatched);
          lots_detail::drop_emptied(open_, method_);
        }
        break;
      default: break;
    }
  } catch (const checked::Overflow&) {
    journal.restore();
    changed();
    return false;
  }
  return true;
}

std::optional<Decimal> LotRunner::open_cost() const {
  if (cost_.known) return cost_.value;
  cost_ = {true, Decimal()};
  for (const Lot& l : open_) {
    if (!l.quantity.is_positive()) continue;
    cost_.value = cost_.value->checked_add(l.cost_basis);
    if (!cost_.value) break;
  }
  return cost_.value;
}

std::optional<Decimal> LotRunner::held() const {
  if (held_.known) return held_.value;
  held_ = {true, held_without_};
  for (const Lot& l : open_) {
    held_.value = held_.value->checked_add(l.quantity);
    if (!held_.value) break;
  }
  return held_.value;
}

LotBook LotRunner::book() const {
  LotBook book;
  book.realized_gain = realized_;
  book.shares_without_basis = without_basis_;
  book.held_without_basis = held_without_;
  for (const Lot& l : open_)
    if (l.quantity.is_positive()) book.lots.push_back(l);
  std::stable_sort(book.lots.begin(), book.lots.end(), [](const Lot& a, const Lot& b) {
    if (a.trade_date != b.trade_date) return a.trade_date < b.trade_date;
    return a.id < b.id;
  });
  return book;
}

LotBook build_lots(std::span<const Transaction> transactions, LotMethod method,
                   std::span<const LotDisposal> disposals) {
  LotRunner runner(method, disposals);
  size_t left_out = 0;
  const Transaction* first_left_out = nullptr;
  for (const Transaction* t : transaction_order(transactions))
    if (!runner.apply(*t) && left_out++ == 0) first_left_out = t;
  // Once per computation, with the count: never a line per row.
  if (left_out > 0)
    log::warn(lots_detail::kLogTarget, "transactions left out of the tax lots: beyond the decimal range",
              {{"count", std::to_string(left_out)}, {"first", first_left_out->id.str()}});
  LotBook book = runner.book();
  book.left_out = left_out;
  return book;
}

LedgerPosition ledger_position(std::span<const Transaction> transactions) {
  Decimal quantity;
  bool complete = true;
  // Takes shares out, never below zero; taking more than are held means a part is missing.
  auto take = [&](const Decimal& shares) {
    if (shares > quantity) complete = false;
    quantity = checked::sub(quantity, std::min(quantity, shares));
  };
  for (const Transaction* t : transaction_order(transactions)) {
    if (!moves_shares(*t)) continue;
    try {
      switch (t->kind) {
        case TransactionKind::Buy: quantity = checked::add(quantity, t->quantity.abs()); break;
        case TransactionKind::Sell: take(t->quantity.abs()); break;
        case TransactionKind::Split:
          if (t->quantity.is_positive()) quantity = checked::mul(quantity, t->quantity);
          break;
        case TransactionKind::Transfer:
          if (t->quantity.is_positive())
            quantity = checked::add(quantity, t->quantity);
          else
            take(t->quantity.abs());
          break;
        default: break;
      }
    } catch (const checked::Overflow&) {
      log::warn(lots_detail::kLogTarget, "transaction left out of its position: beyond the decimal range",
                {{"transaction", t->id.str()}});
    }
  }
  const LotBook book = build_lots(transactions, LotMethod::Fifo, {});
  Decimal cost;
  for (const Lot& lot : book.lots)
    if (auto sum = cost.checked_add(lot.cost_basis)) cost = *sum;
  return LedgerPosition{quantity, cost, std::min(book.held_without_basis, quantity), complete};
}

}  // namespace lots
}  // namespace vek::core
