#include "data/import_commit/basis_rebuild.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "data/import_commit/log_target.h"
#include "log/log.h"

namespace vek::data::import_commit {
namespace {

struct RunningPosition {
  core::Decimal cost;
  core::Decimal quantity;
  bool overflowed = false;
};

using PairKey = std::pair<std::string, std::string>;  // account key, symbol

// Applies one buy or sell; false when a sum, the average or a product leaves the range.
bool apply_basis_row(RunningPosition& pos, const core::StatementRow& row) {
  core::Decimal q = row.quantity.abs(), a = row.amount.abs();
  if (row.kind == core::TransactionKind::Buy) {
    auto cost = pos.cost.checked_add(a);
    auto quantity = pos.quantity.checked_add(q);
    if (!cost || !quantity) return false;
    pos.cost = *cost;
    pos.quantity = *quantity;
    return true;
  }
  if (pos.quantity <= core::Decimal()) {
    log::warn(kLogTarget, "skipping imported sell with no prior buys for cost basis reconstruction",
              {{"ticker", row.symbol}, {"account", row.account}});
    return true;
  }
  auto average = pos.cost.checked_div(pos.quantity);
  if (!average) return false;
  auto sold_cost = average->checked_mul(q);
  if (!sold_cost) return false;
  auto cost = pos.cost.checked_sub(*sold_cost);
  auto quantity = pos.quantity.checked_sub(q);
  if (!cost || !quantity) return false;
  pos.cost = cost->is_negative() ? core::Decimal() : *cost;
  pos.quantity = quantity->is_negative() ? core::Decimal() : *quantity;
  return true;
}

// `into` with `other` added; none when a sum leaves the range.
std::optional<core::StatementHolding> added(const core::StatementHolding& into,
                                            const core::StatementHolding& other) {
  core::StatementHolding out = into;
  auto quantity = into.quantity.checked_add(other.quantity);
  auto cost = into.cost_basis.checked_add(other.cost_basis);
  if (!quantity || !cost) return std::nullopt;
  out.quantity = *quantity;
  out.cost_basis = *cost;
  out.as_of = std::max(into.as_of, other.as_of);
  out.market_value.reset();
  if (into.market_value && other.market_value) {
    auto value = into.market_value->checked_add(*other.market_value);
    if (!value) return std::nullopt;
    out.market_value = *value;
  }
  // Positions that disagree on their price are priced by their summed value afterwards.
  if (into.price != other.price) out.price.reset();
  return out;
}

}  // namespace

void combine_positions(std::vector<core::StatementHolding>& holdings) {
  std::vector<core::StatementHolding> out;
  out.reserve(holdings.size());
  std::map<std::tuple<std::string, std::string, core::Currency>, size_t> first;
  for (core::StatementHolding& h : holdings) {
    auto [it, fresh] = first.try_emplace({h.account, h.symbol, h.currency}, out.size());
    if (!fresh) {
      if (auto sum = added(out[it->second], h)) {
        out[it->second] = std::move(*sum);
        continue;
      }
      log::warn(kLogTarget, "positions of one security too large to add; kept apart",
                {{"ticker", h.symbol}, {"account", h.account}});
    }
    out.push_back(std::move(h));
  }
  holdings = std::move(out);
}

void price_by_market_value(std::vector<core::StatementHolding>& holdings) {
  for (core::StatementHolding& h : holdings) {
    if (!h.market_value || h.quantity.is_zero()) continue;
    if (auto price = h.market_value->checked_div(h.quantity)) h.price = price->abs();
  }
}

void rebuild_cost_basis(std::span<const core::StatementRow> rows,
                        std::vector<core::StatementHolding>& holdings) {
  std::vector<const core::StatementRow*> ordered;
  ordered.reserve(rows.size());
  for (const core::StatementRow& row : rows)
    if (row.kind == core::TransactionKind::Buy || row.kind == core::TransactionKind::Sell)
      ordered.push_back(&row);
  std::stable_sort(
      ordered.begin(), ordered.end(),
      [](const core::StatementRow* a, const core::StatementRow* b) { return a->trade_date < b->trade_date; });

  std::map<PairKey, RunningPosition> positions;
  for (const core::StatementRow* row : ordered) {
    RunningPosition& pos = positions[PairKey(row->account, row->symbol)];
    if (pos.overflowed || apply_basis_row(pos, *row)) continue;
    // Only absurd figures get here; no meaningful cost exists, so the pair gets none.
    pos.overflowed = true;
    log::warn(kLogTarget,
              "cost basis reconstruction dropped a position whose figures leave the decimal range",
              {{"ticker", row->symbol}, {"account", row->account}});
  }

  for (core::StatementHolding& holding : holdings) {
    if (!holding.cost_basis.is_zero()) continue;
    auto it = positions.find(PairKey(holding.account, holding.symbol));
    if (it == positions.end() || it->second.overflowed || !it->second.cost.is_positive()) continue;
    holding.cost_basis = it->second.cost;
  }
}

}  // namespace vek::data::import_commit
