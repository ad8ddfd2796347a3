#pragma once
// The ledger cost basis of positions in the base currency: each account's position keeps
// the tax lots of core/lots (first in, first out; shares moved in at the cost they carry,
// none when it is unknown; shares moved out leave the lots as sold ones do), so the cost is
// the one the holdings and the lots show, converted at the latest rate as theirs is.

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
// no trace; the latter are logged once a call with their count.
History position_lots(std::span<const Transaction> transactions, const FxRates& fx, Currency base);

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
