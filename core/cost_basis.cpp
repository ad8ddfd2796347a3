#include "core/cost_basis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/checked_math.h"
#include "core/lots.h"
#include "core/position_key.h"
#include "log/log.h"

namespace vek::core::cost_basis {

namespace cost_basis_detail {
namespace {
constexpr std::string_view kLogTarget = "vek_core::cost_basis";
}  // namespace
}  // namespace cost_basis_detail

namespace cost_basis_detail {
namespace {

// Whether the transaction opens a lot with the cost it carries.
bool opens_lot(const Transaction& t) {
  return (t.kind == TransactionKind::Buy ||
          (t.kind == TransactionKind::Transfer && t.quantity.is_positive())) &&
         !t.amount.amount.is_zero();
}

// A position's lots twice: in its own currency and, when that is not the base, with each
// lot's cost and each sale's proceeds at its trade date's rate (the nearest earlier one), so
// a later rate never moves what was paid or what a sale brought.
class DatedLots {
 public:
  DatedLots(Currency currency, bool foreign, LotMethod method, std::span<const LotDisposal> disposals)
      : currency_(currency), foreign_(foreign), own_(method, disposals), dated_(method, disposals) {}

  enum class Applied : uint8_t {
    Yes,
    LeftOut,   // beyond the decimal range: both as they were before it
    Diverged,  // the own lots took it, the dated ones could not: no further figure of theirs holds
  };
  Applied apply(const Transaction& t, const FxRates& fx, Currency base) {
    if (!own_.apply(t)) return Applied::LeftOut;
    if (!foreign_) return Applied::Yes;
    bool applied = false;
    if (opens_lot(t) || (t.kind == TransactionKind::Sell && !t.amount.amount.is_zero())) {
      const std::optional<Decimal> rate = fx.cross_rate_on(currency_, base, t.trade_date);
      const std::optional<Decimal> paid = rate ? t.amount.amount.checked_mul(*rate) : std::nullopt;
      // Into the row kept for it: its texts' room is taken again rather than made per row.
      in_base_ = t;
      if (paid) in_base_.amount.amount = *paid;
      applied = paid && dated_.apply(in_base_);
    } else {
      applied = dated_.apply(t);
    }
    return applied ? Applied::Yes : Applied::Diverged;
  }
  const lots::LotRunner& own() const { return own_; }
  const lots::LotRunner& in_base() const { return foreign_ ? dated_ : own_; }
  Currency currency() const { return currency_; }
  bool foreign() const { return foreign_; }

 private:
  Currency currency_;
  bool foreign_;
  lots::LotRunner own_, dated_;
  Transaction in_base_;  // the row at its trade date's rate, for the dated lots
};

}  // namespace
}  // namespace cost_basis_detail

PositionChanges position_changes(std::span<const Transaction> transactions, const FxRates& fx,
                                 Currency base) {
  using cost_basis_detail::DatedLots;
  PositionChanges out;
  const std::vector<const Transaction*> order = lots::transaction_order(transactions);
  // Each account's position keeps its own lots, its cost in its own currency; a position in
  // another currency keeps the same lots a second time with each cost at its trade date's
  // rate, so a later rate never moves what was paid. One without any rate is left out.
  // Each position's rows and, once walked, its lots. A row's group is found once by its
  // key and kept beside it, so the walk below hashes no ids again; what the walk asks of a
  // group at every row comes first, in the node's first cache line.
  struct Group {
    bool walked = false;  // its lots are kept: a currency with a rate to the base
    bool beyond = false;  // as its WalkedPosition's, read here at each row
    uint32_t index = 0;   // into out.positions
    std::vector<const Transaction*> rows;
    std::optional<DatedLots> lots;
  };
  std::unordered_map<PositionKey, Group, PositionKeyHash> rows;
  std::vector<Group*> group_of(order.size(), nullptr);
  for (size_t i = 0; i < order.size(); ++i) {
    const Transaction* t = order[i];
    if (!lots::moves_shares(*t)) continue;
    Group& g = rows[position_key(t->account_id, t->security_id)];
    g.rows.push_back(t);
    group_of[i] = &g;
  }
  // A row that moves no shares belongs to the position its others open, where there is one.
  for (size_t i = 0; i < order.size(); ++i)
    if (!group_of[i])
      if (auto it = rows.find(position_key(order[i]->account_id, order[i]->security_id)); it != rows.end())
        group_of[i] = &it->second;
  for (auto& [key, group] : rows) {
    const std::vector<const Transaction*>& own = group.rows;
    const std::optional<Currency> currency = lots::cost_currency(own);
    const bool foreign = currency && *currency != base;
    if (foreign && !fx.cross_rate(*currency, base)) continue;
    WalkedPosition walked;
    walked.account_id = own.front()->account_id;
    walked.security_id = own.front()->security_id;
    walked.currency = currency.value_or(base);
    group.walked = true;
    group.index = static_cast<uint32_t>(out.positions.size());
    out.positions.push_back(std::move(walked));
    group.lots.emplace(currency.value_or(base), foreign, LotMethod::Fifo, std::span<const LotDisposal>());
  }
  // The rows take their positions in turn, each a node of its own: the one a few rows on is
  // asked for ahead, so that its line is at hand when its row comes.
  constexpr size_t kAhead = 4;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + kAhead < order.size() && group_of[i + kAhead]) __builtin_prefetch(group_of[i + kAhead]);
    Group* g = group_of[i];
    if (!g || !g->walked) continue;
    const Transaction* t = order[i];
    const auto row = static_cast<uint32_t>(t - transactions.data());
    try {
      if (g->beyond) throw checked::Overflow{};
      const DatedLots::Applied applied = g->lots->apply(*t, fx, base);
      if (applied == DatedLots::Applied::Diverged) g->beyond = true;
      if (applied != DatedLots::Applied::Yes) throw checked::Overflow{};
      const std::optional<Decimal> dated_cost = g->lots->in_base().open_cost();
      const std::optional<Decimal> held = g->lots->own().held();
      if (!dated_cost || !held) {
        g->beyond = true;
        throw checked::Overflow{};
      }
      out.changes.push_back({*dated_cost, *held, t->security_id, t->trade_date, g->index, row});
    } catch (const checked::Overflow&) {
      if (out.left_out++ == 0) out.first_left_out = row;
    }
  }
  for (const auto& [key, group] : rows) {
    if (!group.walked) continue;
    WalkedPosition& walked = out.positions[group.index];
    walked.beyond = group.beyond;
    if (walked.beyond) continue;
    const DatedLots& lots = *group.lots;
    walked.own = lots.own().open_cost().value_or(Decimal());
    if (lots.foreign())
      for (const Lot& lot : lots.own().book().lots)
        if (!fx.rated_on(walked.currency, lot.trade_date) || !fx.rated_on(base, lot.trade_date))
          walked.before_rates = true;
  }
  return out;
}

SummedPositions sum_positions(const PositionChanges& changes, std::span<const AccountId> accounts,
                              bool with_costs) {
  SummedPositions out;
  std::vector<bool> in_scope(changes.positions.size(), accounts.empty());
  for (size_t i = 0; i < changes.positions.size(); ++i)
    if (std::find(accounts.begin(), accounts.end(), changes.positions[i].account_id) != accounts.end())
      in_scope[i] = true;
  // Each position as it was last counted into its security's sums: a change the sums could
  // not take leaves it as it was, so the next change is counted against what they hold.
  std::vector<PositionBasis> counted(changes.positions.size());
  std::unordered_map<SecurityId, PositionBasis> running;
  for (const PositionChange& c : changes.changes) {
    if (!in_scope[c.position]) continue;
    PositionBasis& p = counted[c.position];
    if (c.cost == p.cost_basis && c.held == p.quantity) continue;
    try {
      PositionBasis& s = running[c.security_id];
      const PositionBasis next{checked::add(checked::sub(s.cost_basis, p.cost_basis), c.cost),
                               checked::add(checked::sub(s.quantity, p.quantity), c.held)};
      s = next;
      p = {c.cost, c.held};
      out.basis.history[c.security_id].push_back({c.trade_date, s.cost_basis, s.quantity});
    } catch (const checked::Overflow&) {
      if (out.left_out++ == 0) out.first_left_out = c.row;
    }
  }
  if (!with_costs) return out;
  for (size_t i = 0; i < changes.positions.size(); ++i) {
    const WalkedPosition& w = changes.positions[i];
    if (!in_scope[i] || w.beyond) continue;
    out.basis.positions.insert_or_assign(
        {w.account_id, w.security_id},
        PositionCost{w.currency, w.own, counted[i].cost_basis, w.before_rates});
  }
  return out;
}

namespace cost_basis_detail {
namespace {

LedgerBasis walk(std::span<const Transaction> transactions, const FxRates& fx, Currency base,
                 bool with_costs) {
  const PositionChanges changes = position_changes(transactions, fx, base);
  SummedPositions summed = sum_positions(changes, {}, with_costs);
  // Once per computation: a ledger of such rows would otherwise log a line per row per call.
  if (const size_t left_out = changes.left_out + summed.left_out; left_out > 0) {
    const uint32_t first =
        std::min(changes.first_left_out.value_or(UINT32_MAX), summed.first_left_out.value_or(UINT32_MAX));
    log::warn(kLogTarget, "transactions left out of the cost basis: beyond the decimal range",
              {{"count", std::to_string(left_out)}, {"first", transactions[first].id.str()}});
  }
  return std::move(summed.basis);
}

}  // namespace
}  // namespace cost_basis_detail

History position_lots(std::span<const Transaction> transactions, const FxRates& fx, Currency base) {
  return cost_basis_detail::walk(transactions, fx, base, false).history;
}

PositionCosts position_costs(std::span<const Transaction> transactions, const FxRates& fx, Currency base) {
  return cost_basis_detail::walk(transactions, fx, base, true).positions;
}

LedgerBasis ledger_basis(std::span<const Transaction> transactions, const FxRates& fx, Currency base) {
  return cost_basis_detail::walk(transactions, fx, base, true);
}

std::optional<BaseCost> base_cost(const AccountId& account_id, const SecurityId& security_id,
                                  const Money& cost, Date as_of, const PositionCosts& positions,
                                  const FxRates& fx, Currency base) {
  if (cost.currency == base || cost.amount.is_zero()) return BaseCost{cost.amount, CostRate::TradeDate};
  const auto it = positions.find({account_id, security_id});
  if (it != positions.end() && it->second.currency == cost.currency && !it->second.own.is_zero()) {
    const PositionCost& p = it->second;
    const CostRate rate = p.before_rates ? CostRate::EarliestRate : CostRate::TradeDate;
    if (p.own == cost.amount) return BaseCost{p.base, rate};
    const std::optional<Decimal> scaled = cost.amount.checked_mul(p.base);
    if (const auto blended = scaled ? scaled->checked_div(p.own) : std::nullopt)
      return BaseCost{*blended, rate};
  }
  if (fx.rated_on(cost.currency, as_of) && fx.rated_on(base, as_of))
    if (const auto rate = fx.cross_rate_on(cost.currency, base, as_of))
      if (const auto paid = cost.amount.checked_mul(*rate)) return BaseCost{*paid, CostRate::AsOf};
  const std::optional<Decimal> today = fx.convert(base, cost.amount, cost.currency);
  if (!today) return std::nullopt;
  return BaseCost{*today, CostRate::Today};
}

PositionGain realized_gain(std::span<const Transaction* const> rows, LotMethod method,
                           std::span<const LotDisposal> disposals, const FxRates& fx, Currency base) {
  using cost_basis_detail::DatedLots;
  const std::vector<const Transaction*> order = lots::transaction_order(rows);
  PositionGain out;
  out.currency = lots::cost_currency(order).value_or(base);
  const bool foreign = out.currency != base;
  const bool rated = !foreign || fx.cross_rate(out.currency, base).has_value();
  DatedLots lots(out.currency, foreign && rated, method, disposals);
  bool diverged = false;
  size_t left_out = 0;
  const Transaction* first_left_out = nullptr;
  for (const Transaction* t : order) {
    const DatedLots::Applied applied = lots.apply(*t, fx, base);
    if (applied == DatedLots::Applied::Yes) continue;
    diverged = diverged || applied == DatedLots::Applied::Diverged;
    if (left_out++ == 0) first_left_out = t;
  }
  if (left_out > 0)
    log::warn(cost_basis_detail::kLogTarget,
              "transactions left out of the realized gain: beyond the decimal range",
              {{"count", std::to_string(left_out)}, {"first", first_left_out->id.str()}});
  const LotBook own = lots.own().book();
  out.own = own.realized_gain;
  out.sold_without_basis = own.shares_without_basis.is_positive();
  if (rated && !diverged) out.base = lots.in_base().book().realized_gain;
  return out;
}

namespace cost_basis_detail {
namespace {

// The last point of `security_id` over one position's transactions, or none.
std::optional<PositionBasis> last_point(const SecurityId& security_id, std::span<const Transaction> selected,
                                        const FxRates& fx, Currency base) {
  if (selected.empty()) return std::nullopt;
  const History history = position_lots(selected, fx, base);
  auto it = history.find(security_id);
  if (it == history.end() || it->second.empty()) return std::nullopt;
  return PositionBasis{it->second.back().cost_basis, it->second.back().quantity};
}

}  // namespace
}  // namespace cost_basis_detail

std::optional<PositionBasis> lots_for_position(const AccountId& account_id, const SecurityId& security_id,
                                               std::span<const Transaction> transactions, const FxRates& fx,
                                               Currency base) {
  std::vector<Transaction> selected;
  for (const Transaction& t : transactions)
    if (t.account_id == account_id && t.security_id == security_id) selected.push_back(t);
  return cost_basis_detail::last_point(security_id, selected, fx, base);
}

std::vector<QuantityMismatch> quantity_mismatches(std::span<const Holding> holdings,
                                                  std::span<const Transaction> transactions,
                                                  const FxRates& fx, Currency base) {
  // Each held position's transactions gathered in one pass over the ledger, in ledger order:
  // a pass per holding took seconds at thousands of holdings.
  std::map<PositionKey, std::vector<Transaction>> by_position;
  for (const Holding& h : holdings) by_position.try_emplace(position_key(h.account_id, h.security_id));
  for (const Transaction& t : transactions)
    if (auto it = by_position.find(position_key(t.account_id, t.security_id)); it != by_position.end())
      it->second.push_back(t);
  std::vector<QuantityMismatch> out;
  for (const Holding& h : holdings) {
    const auto& selected = by_position.at(position_key(h.account_id, h.security_id));
    auto ledger = cost_basis_detail::last_point(h.security_id, selected, fx, base);
    const Decimal ledger_qty = ledger ? ledger->quantity : Decimal(0);
    if (ledger_qty != h.quantity) out.push_back({h.account_id, h.security_id, h.quantity, ledger_qty});
  }
  return out;
}

}  // namespace vek::core::cost_basis
