#pragma once
// Filling the cost basis a statement's positions lack from the buys and sells of the same
// statement, by average cost: many position exports (and every OFX position) carry none.

#include <span>
#include <vector>

#include "core/import.h"

namespace vek::data::import_commit {

// Replays the rows in trade-date order (a day's rows in statement order) per account and
// symbol, then gives every holding with a zero cost basis the running cost of its pair
// when that is above zero. A cost basis the file gave is never changed. A sell with no
// shares bought before it is logged and passed over; a pair whose sums leave the decimal
// range is dropped (its holdings keep cost 0) with one warning.
// Positions of one account, symbol and currency become one, at the first one's place: a
// broker that lists a security once per sub-account holds their sum. Quantities, cost
// bases and market values add up (the value only when every one has it); the date is the
// latest; the price is the one they agree on, else none. A sum that
// leaves the decimal range keeps the positions apart.
void combine_positions(std::vector<core::StatementHolding>& holdings);

// A position whose file states its market value is priced at that value over its quantity,
// so it is worth on its date what the file says, not units times a rounded unit price.
void price_by_market_value(std::vector<core::StatementHolding>& holdings);

void rebuild_cost_basis(std::span<const core::StatementRow> rows,
                        std::vector<core::StatementHolding>& holdings);

}  // namespace vek::data::import_commit
