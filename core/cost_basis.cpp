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
  std::unordered_map<SecurityId, PositionBasis> running;
  // Each account's own shares: a split row is written per account holding the security, and
  // multiplies only that account's shares, never the whole security's once per account.
  std::unordered_map<PositionKey, Decimal, PositionKeyHash> held;
  size_t left_out = 0;
  const Transaction* first_left_out = nullptr;
  // Cost leaves in proportion to the shares that leave; nothing leaves a position not held.
  auto remove_shares = [&](const Transaction& t) {
    auto it = running.find(t.security_id);
    if (it == running.end() || it->second.quantity.signum() <= 0) return;
    PositionBasis& s = it->second;
    const Decimal new_qty = checked::sub(s.quantity, t.quantity.abs());
    PositionBasis next;  // sold out: both zero
    if (new_qty.is_positive())
      next = {checked::div(checked::mul(s.cost_basis, new_qty), s.quantity), new_qty};
    Decimal& in_account = held[position_key(t.account_id, t.security_id)];
    Decimal account_next = checked::sub(in_account, t.quantity.abs());
    if (!account_next.is_positive() || !new_qty.is_positive()) account_next = Decimal(0);
    s = next;
    in_account = account_next;
    history[t.security_id].push_back({t.trade_date, s.cost_basis, s.quantity});
  };
  for (const Transaction* t : lots::transaction_order(transactions)) {
    try {
      switch (t->kind) {
        case TransactionKind::Transfer:
          // Shares moved in count at the cost they carry, shares moved out leave as a sell
          // does: the tax lots and the ledger's positions count them the same way.
          if (t->quantity.is_negative()) {
            remove_shares(*t);
            break;
          }
          if (!t->quantity.is_positive()) break;
          [[fallthrough]];
        case TransactionKind::Buy: {
          Decimal cost = t->amount.amount.abs();
          if (t->amount.currency != base) {
            auto rate = fx.cross_rate_on(t->amount.currency, base, t->trade_date);
            if (!rate) break;
            cost = checked::mul(cost, *rate);
          }
          const Decimal qty = t->quantity.abs();
          if (cost.is_zero() && qty.is_zero()) break;
          PositionBasis& s = running[t->security_id];
          Decimal& in_account = held[position_key(t->account_id, t->security_id)];
          PositionBasis next{checked::add(s.cost_basis, cost), checked::add(s.quantity, qty)};
          const Decimal account_next = checked::add(in_account, qty);
          s = next;
          in_account = account_next;
          history[t->security_id].push_back({t->trade_date, s.cost_basis, s.quantity});
          break;
        }
        case TransactionKind::Sell:
          if (!t->quantity.is_zero()) remove_shares(*t);
          break;
        case TransactionKind::Split: {
          if (!t->quantity.is_positive()) break;
          auto it = running.find(t->security_id);
          if (it == running.end() || !it->second.quantity.is_positive()) break;
          auto in_account = held.find(position_key(t->account_id, t->security_id));
          if (in_account == held.end() || !in_account->second.is_positive()) break;
          const Decimal account_next = checked::mul(in_account->second, t->quantity);
          const Decimal added = checked::sub(account_next, in_account->second);
          it->second.quantity = checked::add(it->second.quantity, added);
          in_account->second = account_next;
          history[t->security_id].push_back({t->trade_date, it->second.cost_basis, it->second.quantity});
          break;
        }
        default: break;
      }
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
