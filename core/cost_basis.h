#pragma once
// The ledger cost basis of positions in the base currency: each account's position keeps
// the tax lots of core/lots (first in, first out; shares moved in at the cost they carry,
// none when it is unknown; shares moved out leave the lots as sold ones do), so the cost is
// the one the holdings and the lots show, each lot converted at its trade date's rate: what
// was paid in the base currency, whatever the rate does since.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/fx_rates.h"
#include "core/lots.h"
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

// How a cost came into the base currency.
enum class CostRate : uint8_t {
  TradeDate,     // each lot at its trade date's rate (the nearest earlier one), or held in the base
  EarliestRate,  // so, but some lot predates every stored rate: that lot at the earliest one
  Today,         // no lot gives a trade date and no rate stands on its as-of day: at the latest rate
  AsOf,          // no lot gives a trade date (no transactions behind it): at its as-of day's rate
};

// One account's position at the end of its ledger: its open lots' cost.
struct PositionCost {
  Currency currency = Currency::USD;  // the lots' cost currency
  Decimal own;                        // their cost in it
  Decimal base;                       // each lot's cost at its trade date's rate into the base
  bool before_rates = false;          // some open lot predates every stored rate

  friend bool operator==(const PositionCost&, const PositionCost&) = default;
};

// One position's realized gain: each sale's proceeds less the cost of the lots it took.
struct PositionGain {
  Currency currency = Currency::USD;  // the position's cost currency
  Decimal own;                        // in it
  // In the base: each sale's proceeds at its trade date's rate less each lot's cost at its
  // own, what the sale brought over what was paid. None without any rate into the base.
  std::optional<Decimal> base;
  bool sold_without_basis = false;  // it sold shares no lot held: they are in no gain

  friend bool operator==(const PositionGain&, const PositionGain&) = default;
};

// A holding's cost in the base currency and how it was converted.
struct BaseCost {
  Decimal amount;
  CostRate rate = CostRate::TradeDate;

  friend bool operator==(const BaseCost&, const BaseCost&) = default;
};

namespace cost_basis {

using History = std::unordered_map<SecurityId, std::vector<BasisPoint>>;

// By account, then security id.
using PositionCosts = std::map<std::pair<AccountId, SecurityId>, PositionCost>;

// Points per security id over every account's position in it (pass one account's
// transactions for that account's figures): a point on each transaction that changes the
// cost or the shares, with the sums after it. A position whose cost currency has no rate
// into the base, or a transaction whose arithmetic would leave the decimal range, leaves
// no trace; the latter are logged once a call with their count.
History position_lots(std::span<const Transaction> transactions, const FxRates& fx, Currency base);

// Each account's position as the same walk leaves it, open lots or not; the same ones left out.
PositionCosts position_costs(std::span<const Transaction> transactions, const FxRates& fx, Currency base);

// Both from one walk.
struct LedgerBasis {
  History history;
  PositionCosts positions;

  friend bool operator==(const LedgerBasis&, const LedgerBasis&) = default;
};
LedgerBasis ledger_basis(std::span<const Transaction> transactions, const FxRates& fx, Currency base);

// One transaction that moved a position (an account's holding of one security): the
// position's cost in the base (each lot at its trade date's rate) and its shares after it.
struct PositionChange {
  Decimal cost;
  Decimal held;
  SecurityId security_id;
  Date trade_date{};
  uint32_t position = 0;  // into `PositionChanges::positions`
  uint32_t row = 0;       // the transaction's place in the list the changes were made from
};
// A position as the walk leaves it: what its cost reads besides the sums (`PositionCost`).
struct WalkedPosition {
  AccountId account_id;
  SecurityId security_id;
  Currency currency = Currency::USD;
  Decimal own;  // its open lots' cost in `currency`
  bool before_rates = false;
  bool beyond = false;  // its lots left the decimal range: it takes no further part
};
// Every position's changes in the ledger's order, from one walk of its lots: they give the
// basis of the whole ledger and of any set of its accounts (`sum_positions`) without a walk
// again. Each position keeps its own lots, so an account's changes are those its own
// transactions alone would give.
struct PositionChanges {
  std::vector<WalkedPosition> positions;
  std::vector<PositionChange> changes;
  size_t left_out = 0;                     // transactions beyond the decimal range
  std::optional<uint32_t> first_left_out;  // the first of them, as `row`
};
PositionChanges position_changes(std::span<const Transaction> transactions, const FxRates& fx, Currency base);

// The basis `ledger_basis` gives over the transactions of `accounts` (empty: every account),
// summed from their positions' changes in the same order and arithmetic, so the two agree to
// the last digit; without `with_costs` the history alone. A sum beyond the decimal range is
// left out and counted, the first such change's row kept, as the changes count theirs.
struct SummedPositions {
  LedgerBasis basis;
  size_t left_out = 0;
  std::optional<uint32_t> first_left_out;
};
SummedPositions sum_positions(const PositionChanges& changes, std::span<const AccountId> accounts = {},
                              bool with_costs = true);

// A holding's stored cost in the base currency. In its own currency: itself. Else its
// position's lots give the base amount paid: their own when the stored cost is theirs, else
// the stored cost at their blend of trade-date rates (a broker's figure for the same lots).
// Without such lots it is converted at the rate of `as_of`, the day the holding is known
// from (a statement's date), the nearest to what was paid the data gives; at the latest
// rate where no stored rate reaches back to that day; none without any rate.
std::optional<BaseCost> base_cost(const AccountId& account_id, const SecurityId& security_id,
                                  const Money& cost, Date as_of, const PositionCosts& positions,
                                  const FxRates& fx, Currency base);

// One position's rows (one account and one security, in any order) under `method` and the
// account's lot choices: its realized gain, each lot converted as position_costs converts it.
PositionGain realized_gain(std::span<const Transaction* const> rows, LotMethod method,
                           std::span<const LotDisposal> disposals, const FxRates& fx, Currency base);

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
