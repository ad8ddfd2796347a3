/*
 * Merges a statement's positions, prices them by their stated value and works out missing cost
 * bases from the statement's own share movements. The rebuild groups rows by account and symbol,
 * turns them into transactions and hands each group to held_cost, which builds first-in first-out
 * lots and reconciles them with the quantity held. Sums go through checked decimal arithmetic, so
 * a figure out of range yields no result instead of a wrong one. held_cost also serves the commit,
 * which passes it stored transactions.
 */
#include "data/import_commit/basis_rebuild.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/lots.h"
#include "data/import_commit/log_target.h"
#include "data/import_commit/quantity.h"
#include "log/log.h"

namespace vek::data::import_commit {
namespace {

using PairKey = std::pair<std::string, std::string>;  // account key, symbol

// Decides which rows can open, close or rescale a lot. A transfer of cash, or one with no
// quantity, moves money alone and is left out, as are the kinds not listed.
bool moves_shares(const core::StatementRow& row) {
  switch (row.kind) {
    case core::TransactionKind::Buy:
    case core::TransactionKind::Sell:
    case core::TransactionKind::Split: return true;
    case core::TransactionKind::Transfer: return !row.quantity.is_zero() && row.symbol != "CASH";
    default: return false;
  }
}

// The row as the commit stores it, as far as the lots read it; the reference keeps the
// order of a day's rows of one rank that the stored ids give.
core::Transaction as_transaction(const core::StatementRow& row) {
  core::Transaction t;
  t.id = core::TransactionId(row.reference);
  t.kind = row.kind;
  t.quantity = stored_quantity(row.kind, row.quantity);
  t.price = {row.price, row.currency};
  t.amount = {row.amount, row.currency};
  t.trade_date = row.trade_date;
  return t;
}

// Logs each sell that finds no shares held before it: the rows start after the position did.
void note_sells_before_any_shares(const std::vector<core::Transaction>& rows, const PairKey& pair) {
  // Runs a simple share count in the order the lots use. A split multiplies it and a sell takes at
  // most what is there: 10 bought, split by 2, then 25 sold goes 10, 20, 0, and a further sell is
  // logged.
  core::Decimal held;
  for (const core::Transaction* t : core::lots::transaction_order(rows)) {
    std::optional<core::Decimal> next = held;
    switch (t->kind) {
      case core::TransactionKind::Buy: next = held.checked_add(t->quantity.abs()); break;
      case core::TransactionKind::Transfer: next = held.checked_add(t->quantity); break;
      case core::TransactionKind::Split:
        if (t->quantity.is_positive()) next = held.checked_mul(t->quantity);
        break;
      case core::TransactionKind::Sell:
        if (!held.is_positive())
          log::warn(kLogTarget, "skipping imported sell with no prior buys for cost basis reconstruction",
                    {{"ticker", pair.second}, {"account", pair.first}});
        next = held.checked_sub(std::min(held, t->quantity.abs()));
        break;
      default: break;
    }
    if (!next) return;  // the lots report the range
    // A transfer out of more shares than were counted leaves zero, not a debt that later buys
    // would first have to fill.
    held = next->is_negative() ? core::Decimal() : *next;
  }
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
  // Cleared first, so the sum keeps a value only when both sides state one; a partial total would
  // misprice the joined position.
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
  // Maps a key to the index in `out` of its first position. When a sum fails, the position is
  // appended but the index stays, so later ones are still tried against the first.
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
    // The absolute value keeps the price positive for a short position: a value of -500 over -10
    // shares, or 500 over -10, gives 50. A division that fails leaves the price as it was.
    if (auto price = h.market_value->checked_div(h.quantity)) h.price = price->abs();
  }
}

// With 10 shares bought for 100 and then 10 for 200, holding 15 makes the oldest 5 leave, so the
// cost is 50 + 200 = 250. Holding 25 keeps the whole cost of 300 and reports 5 shares without a
// known cost.
std::optional<HeldCost> held_cost(std::vector<core::Transaction> transactions, const core::Decimal& held,
                                  core::Date as_of) {
  const auto totals =
      [](const core::LotBook& book) -> std::optional<std::pair<core::Decimal, core::Decimal>> {
    // A book that left rows out gives no total, since a partial one would pass for the full cost.
    if (book.left_out > 0) return std::nullopt;
    core::Decimal quantity = book.held_without_basis, cost;
    for (const core::Lot& lot : book.lots) {
      auto q = quantity.checked_add(lot.quantity);
      auto c = cost.checked_add(lot.cost_basis);
      if (!q || !c) return std::nullopt;
      quantity = *q;
      cost = *c;
    }
    return std::pair{quantity, cost};
  };
  const core::Decimal want = held.abs();
  core::LotBook book = core::lots::build_lots(transactions, core::LotMethod::Fifo, {});
  auto sum = totals(book);
  if (!sum) return std::nullopt;
  if (sum->first > want) {
    // The shares the position no longer holds leave after every row, as the ledger takes
    // shares out: from the oldest lots first. No stored id sorts after this one.
    core::Transaction gone;
    gone.id = core::TransactionId("\xff\xff");
    gone.kind = core::TransactionKind::Transfer;
    gone.quantity = -*sum->first.checked_sub(want);
    gone.trade_date = as_of;
    // The closing transfer takes the latest date among `as_of` and the transactions, because an
    // earlier date would let it consume lots before later rows have been applied.
    for (const core::Transaction& t : transactions) gone.trade_date = std::max(gone.trade_date, t.trade_date);
    transactions.push_back(std::move(gone));
    book = core::lots::build_lots(transactions, core::LotMethod::Fifo, {});
    sum = totals(book);
    if (!sum) return std::nullopt;
  }
  auto beyond = want.checked_sub(sum->first);
  auto without = beyond ? book.held_without_basis.checked_add(*beyond) : std::nullopt;
  if (!without) return std::nullopt;
  return HeldCost{sum->second, std::min(*without, want)};
}

void rebuild_cost_basis(std::span<const core::StatementRow> rows,
                        std::vector<core::StatementHolding>& holdings) {
  std::map<PairKey, std::vector<core::Transaction>> pairs;
  for (const core::StatementRow& row : rows)
    if (moves_shares(row)) pairs[PairKey(row.account, row.symbol)].push_back(as_transaction(row));
  // Several holdings can share one account and symbol, for instance in two currencies; this keeps
  // the warning to one for the pair.
  std::map<PairKey, bool> dropped;
  for (const auto& [pair, own] : pairs) note_sells_before_any_shares(own, pair);

  for (core::StatementHolding& holding : holdings) {
    if (!holding.cost_basis.is_zero() || holding.symbol == "CASH") continue;
    const PairKey pair(holding.account, holding.symbol);
    auto it = pairs.find(pair);
    if (it == pairs.end()) continue;
    // The rows are passed by value because held_cost may append a closing transfer, which must not
    // be there for the pair's next holding.
    const auto cost = held_cost(it->second, holding.quantity, core::local_date(holding.as_of));
    if (!cost) {
      // Only absurd figures get here; no meaningful cost exists, so the pair gets none.
      if (!dropped[pair])
        log::warn(kLogTarget,
                  "cost basis reconstruction dropped a position whose figures leave the decimal range",
                  {{"ticker", holding.symbol}, {"account", holding.account}});
      dropped[pair] = true;
      continue;
    }
    holding.cost_basis = cost->cost;
    holding.shares_without_basis = cost->without_basis;
    // Lets the commit tell a computed cost from one the file stated: it may replace the former
    // with the cost from the account's stored ledger.
    holding.cost_from_rows = true;
  }
}

}  // namespace vek::data::import_commit
