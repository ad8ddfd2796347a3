#pragma once
// The ledger cost basis of positions in the base currency: each account's position keeps
// the tax lots of core/lots (first in, first out; shares moved in at the cost they carry,
// none when it is unknown; shares moved out leave the lots as sold ones do), so the cost is
// the one the holdings and the lots show, converted at the latest rate as theirs is.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/fx_rates.h"
#include "core/money.h"
#include "core/records.h"

namespace vek::core {

// A security's running position after one transaction that changed it.
struct BasisPoint {
  Date trade_date{};
  Decimal cost_basis;  // in the base currency
  Decimal quantity;

  friend bool operator==(const BasisPoint&, const BasisPoint&) = default;
};

struct PositionBasis {
  Decimal cost_basis;
  Decimal quantity;

  friend bool operator==(const PositionBasis&, const PositionBasis&) = default;
};

// A holding whose stored quantity disagrees with its ledger.
struct QuantityMismatch {
  AccountId account_id;
  SecurityId security_id;
  Decimal holding_quantity;
  Decimal ledger_quantity;  // 0 when the ledger has no point

  friend bool operator==(const QuantityMismatch&, const QuantityMismatch&) = default;
};

namespace cost_basis {

using History = std::unordered_map<SecurityId, std::vector<BasisPoint>>;

// Points per security id over every account's position in it (pass one account's
// transactions for that account's figures): a point on each transaction that changes the
// cost or the shares, with the sums after it. A position whose cost currency has no rate
// into the base, or a transaction whose arithmetic would leave the decimal range, leaves
// no trace; the latter are logged once a call with their count. The same as summing
// `position_changes` over every account.
History position_lots(std::span<const Transaction> transactions, const FxRates& fx, Currency base);

// One transaction that moved a position (an account's holding of one security): the
// position's own cost in the base and its shares after it.
struct PositionChange {
  Decimal cost;
  Decimal held;
  SecurityId security_id;
  Date trade_date{};
  uint32_t account = 0;  // into `PositionChanges::accounts`
  uint32_t row = 0;      // the transaction's place in the list the changes were made from
};
// Every position's changes in the ledger's order: worked out once, they give the basis
// history of the whole ledger and of any set of its accounts (`sum_positions`) without a
// walk of the ledger's lots again. Each position keeps its own lots, so an account's
// changes are those its own transactions alone would give.
struct PositionChanges {
  std::vector<AccountId> accounts;
  std::vector<PositionChange> changes;
  size_t left_out = 0;                     // transactions beyond the decimal range
  std::optional<uint32_t> first_left_out;  // the first of them, as `row`
};
PositionChanges position_changes(std::span<const Transaction> transactions, const FxRates& fx, Currency base);

// The points `position_lots` gives over the transactions of `accounts` (empty: every
// account), summed from their positions' changes in the same order and arithmetic, so the
// two agree to the last digit. A sum beyond the decimal range is left out and counted in
// `left_out`, the first such change's row in `first_left_out`, as the changes count theirs.
struct SummedPositions {
  History history;
  size_t left_out = 0;
  std::optional<uint32_t> first_left_out;
};
SummedPositions sum_positions(const PositionChanges& changes, std::span<const AccountId> accounts = {});

// The last point of one (account, security) position, or none.
std::optional<PositionBasis> lots_for_position(const AccountId& account_id, const SecurityId& security_id,
                                               std::span<const Transaction> transactions, const FxRates& fx,
                                               Currency base);

// Holdings, in list order, whose quantity differs in value from the ledger's.
std::vector<QuantityMismatch> quantity_mismatches(std::span<const Holding> holdings,
                                                  std::span<const Transaction> transactions,
                                                  const FxRates& fx, Currency base);

}  // namespace cost_basis
}  // namespace vek::core
