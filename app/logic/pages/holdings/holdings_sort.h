#pragma once
// How the holdings table orders its rows by each column: the figures behind the texts,
// texts byte by byte, currencies by code, the day change in percent, the
// position in the 52-week range and the research figures. A row without a figure ("—",
// "FX": unknown, not zero) is the column's missing one, which the table puts last in both
// directions.

#include <compare>
#include <functional>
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

// What the looked-up comparators and missing tests read, untracked, as they run.
struct HoldingsSortInputs {
  reactive::Signal<state::OverviewCache> overviews;
  reactive::Signal<GrowthMap> growth;
};

// Byte-wise; a prefix comes first.
std::weak_ordering order_by_text(std::string_view a, std::string_view b);

// Where the price stands in the 52-week range, clamped to 0..1; none unless both ends are
// known, the high is above the low and the price is above zero.
std::optional<double> range_position(double price, const std::optional<core::Decimal>& low,
                                     const std::optional<core::Decimal>& high);
// The row's position: its price against the company overview of its upper-cased ticker.
std::optional<double> week52_position(const state::HoldingRow& row, const state::OverviewCache& overviews);

// The comparator of a column; every pair is equal for the tags and the trend. A row without
// the column's value is below every row with one (the table puts it last by `missing`).
HoldingCompare holdings_comparator(config::HoldingsColumn column, const HoldingsSortInputs& in);
// Whether a row holds no value in the column; none for a column every row has one in.
std::function<bool(const state::HoldingRow&)> holdings_missing(config::HoldingsColumn column,
                                                               const HoldingsSortInputs& in);
// A table column's order by the holdings column: its comparator and its missing test.
void order_holdings_column(components::table::TableColumn<state::HoldingRow>& column,
                           config::HoldingsColumn id, const HoldingsSortInputs& in);

}  // namespace vek::app::holdings
