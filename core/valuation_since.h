#pragma once
// The value histories walked again after a change: only the days the change can reach,
// the days before it taken over from the histories found before.

#include <span>
#include <vector>

#include "core/valuation.h"

namespace vek::core::valuation {

// What the holders' histories were found from before a change: each holder's holdings and
// transactions then (any order) and the points they gave, and the bars and axis of then.
// The walk after the change takes a holder's earlier points for the days before the first
// one a changed transaction, bar or axis day can reach, once every position holds there
// what it held then; otherwise it walks every day. The securities, rates and base must be
// those of then. The points are the same as without it.
struct EarlierHolder {
  std::span<const Holding> holdings;
  std::span<const Transaction* const> transactions;
  std::span<const ValuePoint> points;
};
struct Earlier {
  const SeriesMap& bars;
  const DateAxis& axis;
  std::span<const EarlierHolder> holders;  // one per holder, in their order
};
std::vector<std::vector<ValuePoint>> portfolio_value_histories(std::span<const Holder> holders,
                                                               const SecurityMap& securities,
                                                               const SeriesMap& bars, const DateAxis& axis,
                                                               const FxRates& fx, Currency base,
                                                               const Earlier& earlier);

}  // namespace vek::core::valuation
