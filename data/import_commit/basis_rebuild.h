#pragma once
// Filling the cost basis a statement's positions lack from the rows of the same statement,
// by the lots those rows open: many position exports (and every OFX position) carry none.

#include <optional>
#include <span>
#include <vector>

#include "core/import.h"
#include "core/records.h"

namespace vek::data::import_commit {

// Positions of one account, symbol and currency become one, at the first one's place: a
// broker that lists a security once per sub-account holds their sum. Quantities, cost
// bases and market values add up (the value only when every one has it); the date is the
// latest; the price is the one they agree on, else none. A sum that
// leaves the decimal range keeps the positions apart.
void combine_positions(std::vector<core::StatementHolding>& holdings);

// A position whose file states its market value is priced at that value over its quantity,
// so it is worth on its date what the file says, not units times a rounded unit price.
void price_by_market_value(std::vector<core::StatementHolding>& holdings);

// Per account and symbol, the rows' lots (first in, first out; shares moved in at the cost
// they carry) give every holding with a zero cost basis their cost and the shares of it they
// give no cost for (`cost_from_rows`), when the rows move any of its shares. A cost basis the
// file gave is never changed. A sell with no shares before it is logged; a pair whose
// figures leave the decimal range is dropped (its holdings keep cost 0) with one warning.
void rebuild_cost_basis(std::span<const core::StatementRow> rows,
                        std::vector<core::StatementHolding>& holdings);

// What `held` shares of a position cost, as the lots of its transactions give them, and how
// many of them have no known cost. When the transactions leave more shares than are held,
// the difference left first, as a sale as of `as_of` would take it; shares beyond what they
// leave have no known cost. None when the figures leave the decimal range.
struct HeldCost {
  core::Decimal cost;
  core::Decimal without_basis;
  friend bool operator==(const HeldCost&, const HeldCost&) = default;
};
std::optional<HeldCost> held_cost(std::vector<core::Transaction> transactions, const core::Decimal& held,
                                  core::Date as_of);

}  // namespace vek::data::import_commit
