#include "core/cost_basis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

PositionChanges position_changes(std::span<const Transaction> transactions, const FxRates& fx,
                                 Currency base) {
  PositionChanges out;
  const std::vector<const Transaction*> order = lots::transaction_order(transactions);
  // Each account's position keeps its own lots, its cost in its own currency, valued in
  // the base at the latest rate as the holdings' cost is; one without a rate is left out.
  struct Position {
    lots::LotRunner lots{LotMethod::Fifo, {}};
    std::optional<Decimal> rate;  // none: the base's own currency
    uint32_t account = 0;
    bool beyond = false;  // its lots left the decimal range: it takes no further part
  };
  std::unordered_map<PositionKey, std::vector<const Transaction*>, PositionKeyHash> rows;
  for (const Transaction* t : order)
    if (lots::moves_shares(*t)) rows[position_key(t->account_id, t->security_id)].push_back(t);
  std::unordered_map<AccountId, uint32_t> account_index;
  std::unordered_map<PositionKey, Position, PositionKeyHash> positions;
  for (const auto& [key, own] : rows) {
    const std::optional<Currency> currency = lots::cost_currency(own);
    Position p;
    if (currency && *currency != base) {
      p.rate = fx.cross_rate(*currency, base);
      if (!p.rate) continue;
    }
    const AccountId& account = own.front()->account_id;
    auto [at, added] = account_index.try_emplace(account, static_cast<uint32_t>(out.accounts.size()));
    if (added) out.accounts.push_back(account);
    p.account = at->second;
    positions.emplace(key, std::move(p));
  }
  for (const Transaction* t : order) {
    auto found = positions.find(position_key(t->account_id, t->security_id));
    if (found == positions.end()) continue;
    Position& p = found->second;
    const auto row = static_cast<uint32_t>(t - transactions.data());
    try {
      if (p.beyond || !p.lots.apply(*t)) throw checked::Overflow{};
      const std::optional<Decimal> own_cost = p.lots.open_cost();
      const std::optional<Decimal> held = p.lots.held();
      if (!own_cost || !held) {
        p.beyond = true;
        throw checked::Overflow{};
      }
      const Decimal cost = p.rate ? checked::mul(*own_cost, *p.rate) : *own_cost;
      out.changes.push_back({cost, *held, t->security_id, t->trade_date, p.account, row});
    } catch (const checked::Overflow&) {
      if (out.left_out++ == 0) out.first_left_out = row;
    }
  }
  return out;
}

SummedPositions sum_positions(const PositionChanges& changes, std::span<const AccountId> accounts) {
  SummedPositions out;
  std::vector<bool> in_scope(changes.accounts.size(), accounts.empty());
  for (size_t i = 0; i < changes.accounts.size(); ++i)
    if (std::find(accounts.begin(), accounts.end(), changes.accounts[i]) != accounts.end())
      in_scope[i] = true;
  // Each position as it was last counted into its security's sums: a change the sums could
  // not take leaves it as it was, so the next change is counted against what they hold.
  std::unordered_map<PositionKey, PositionBasis, PositionKeyHash> counted;
  std::unordered_map<SecurityId, PositionBasis> running;
  for (const PositionChange& c : changes.changes) {
    if (!in_scope[c.account]) continue;
    PositionBasis& p = counted[position_key(changes.accounts[c.account], c.security_id)];
    if (c.cost == p.cost_basis && c.held == p.quantity) continue;
    try {
      PositionBasis& s = running[c.security_id];
      const PositionBasis next{checked::add(checked::sub(s.cost_basis, p.cost_basis), c.cost),
                               checked::add(checked::sub(s.quantity, p.quantity), c.held)};
      s = next;
      p = {c.cost, c.held};
      out.history[c.security_id].push_back({c.trade_date, s.cost_basis, s.quantity});
    } catch (const checked::Overflow&) {
      if (out.left_out++ == 0) out.first_left_out = c.row;
    }
  }
  return out;
}

History position_lots(std::span<const Transaction> transactions, const FxRates& fx, Currency base) {
  const PositionChanges changes = position_changes(transactions, fx, base);
  SummedPositions summed = sum_positions(changes);
  // Once per computation: a ledger of such rows would otherwise log a line per row per call.
  if (const size_t left_out = changes.left_out + summed.left_out; left_out > 0) {
    const uint32_t first =
        std::min(changes.first_left_out.value_or(UINT32_MAX), summed.first_left_out.value_or(UINT32_MAX));
    log::warn(cost_basis_detail::kLogTarget,
              "transactions left out of the cost basis: beyond the decimal range",
              {{"count", std::to_string(left_out)}, {"first", transactions[first].id.str()}});
  }
  return std::move(summed.history);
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
