#pragma once
// How the holdings table orders its rows by each column: the figures behind the texts,
// texts byte by byte, currencies by code, the day change in percent, the
// position in the 52-week range and the research figures. The last two meet rows without a
// value; those go last in both directions, so these comparators read the table's sort.

#include <compare>
#include <optional>
#include <string_view>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "core/decimal.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

using HoldingCompare = components::table::Compare<state::HoldingRow>;

// What the looked-up comparators read, untracked, as they compare.
struct HoldingsSortInputs {
  reactive::Signal<std::optional<components::table::TableSort>> sort;
  reactive::Signal<state::OverviewCache> overviews;
  reactive::Signal<GrowthMap> growth;
};

// Byte-wise; a prefix comes first.
std::weak_ordering order_by_text(std::string_view a, std::string_view b);
// Two optional figures, and two optional values, where a missing one ("—", "FX": unknown,
// not zero) ends last in the direction the table sorts (descending while the table has no
// sort).
std::weak_ordering order_by_figure(const std::optional<core::Decimal>& a,
                                   const std::optional<core::Decimal>& b,
                                   const std::optional<components::table::TableSort>& sort);
std::weak_ordering order_missing_last(const std::optional<double>& a, const std::optional<double>& b,
                                      const std::optional<components::table::TableSort>& sort);

// Where the price stands in the 52-week range, clamped to 0..1; none unless both ends are
// known, the high is above the low and the price is above zero.
std::optional<double> range_position(double price, const std::optional<core::Decimal>& low,
                                     const std::optional<core::Decimal>& high);
// The row's position: its price against the company overview of its upper-cased ticker.
std::optional<double> week52_position(const state::HoldingRow& row, const state::OverviewCache& overviews);

// The comparator of a column; every pair is equal for the tags and the trend.
HoldingCompare holdings_comparator(config::HoldingsColumn column, const HoldingsSortInputs& in);

}  // namespace vek::app::holdings
