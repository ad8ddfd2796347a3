#include "core/cost_basis.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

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

History position_lots(std::span<const Transaction> transactions, const FxRates& fx, Currency base) {
  History history;
  const std::vector<const Transaction*> order = lots::transaction_order(transactions);
  // Each account's position keeps its own lots, its cost in its own currency, valued in
  // the base at the latest rate as the holdings' cost is; one without a rate is left out.
  struct Position {
    lots::LotRunner lots{LotMethod::Fifo, {}};
    std::optional<Decimal> rate;  // none: the base's own currency
    Decimal cost, held;           // as last counted, the cost in the base
    bool beyond = false;          // its sums left the decimal range: it takes no further part
  };
  std::unordered_map<PositionKey, std::vector<const Transaction*>, PositionKeyHash> rows;
  for (const Transaction* t : order)
    if (lots::moves_shares(*t)) rows[position_key(t->account_id, t->security_id)].push_back(t);
  std::unordered_map<PositionKey, Position, PositionKeyHash> positions;
  for (const auto& [key, own] : rows) {
    const std::optional<Currency> currency = lots::cost_currency(own);
    Position p;
    if (currency && *currency != base) {
      p.rate = fx.cross_rate(*currency, base);
      if (!p.rate) continue;
    }
    positions.emplace(key, std::move(p));
  }
  std::unordered_map<SecurityId, PositionBasis> running;
  size_t left_out = 0;
  const Transaction* first_left_out = nullptr;
  for (const Transaction* t : order) {
    auto found = positions.find(position_key(t->account_id, t->security_id));
    if (found == positions.end()) continue;
    Position& p = found->second;
    try {
      if (p.beyond || !p.lots.apply(*t)) throw checked::Overflow{};
      const std::optional<Decimal> own_cost = p.lots.open_cost();
      const std::optional<Decimal> held = p.lots.held();
      if (!own_cost || !held) {
        p.beyond = true;
        throw checked::Overflow{};
      }
      const Decimal cost = p.rate ? checked::mul(*own_cost, *p.rate) : *own_cost;
      if (cost == p.cost && *held == p.held) continue;
      PositionBasis& s = running[t->security_id];
      const PositionBasis next{checked::add(checked::sub(s.cost_basis, p.cost), cost),
                               checked::add(checked::sub(s.quantity, p.held), *held)};
      s = next;
      p.cost = cost;
      p.held = *held;
      history[t->security_id].push_back({t->trade_date, s.cost_basis, s.quantity});
    } catch (const checked::Overflow&) {
      if (left_out++ == 0) first_left_out = t;
    }
  }
  // Once per computation: a ledger of such rows would otherwise log a line per row per call.
  if (left_out > 0)
    log::warn(cost_basis_detail::kLogTarget,
              "transactions left out of the cost basis: beyond the decimal range",
              {{"count", std::to_string(left_out)}, {"first", first_left_out->id.str()}});
  return history;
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
