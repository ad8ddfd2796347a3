#pragma once
// The holdings table's rows before filtering: each row's weight within its account when
// the table shows weights by account, the layout flag the table mirrors, the revenue growth
// of the tickers in the fundamentals cache, a research column's figure for one ticker, and
// the reader of a typed weight bound.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/components/table/selection.h"
#include "app/logic/support/config/holdings_columns.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "core/decimal.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

using HoldingRows = components::table::SharedList<state::HoldingRow>;

// Upper-cased ticker to its three-year compound annual revenue growth (a fraction); absent
// when its history gives none.
using GrowthMap = std::map<std::string, std::optional<core::Decimal>>;

// A typed weight bound: white space trimmed, trailing "%" dropped, trimmed again; none when
// empty or not a finite number.
std::optional<double> parse_weight_bound(std::string_view text);
// Why the Weight filter takes no bound from the text; none when it reads or is blank.
std::optional<std::string> weight_bound_refusal(std::string_view text);

// The rows with every weight taken within its account (the row's value over the account's,
// written "{:.1}%"), empty where the account is missing or not worth more than zero, or the
// row's value is not known.
std::vector<state::HoldingRow> account_weight_rows(std::vector<state::HoldingRow> rows,
                                                   const std::vector<state::AccountSummary>& accounts);

// Keeps `out` at the holdings rows, weighted by account when `by_account` is set (then it
// follows the snapshot's accounts too).
reactive::Effect account_weights_effect(reactive::Signal<state::HoldingRows> rows,
                                        reactive::Signal<state::PortfolioSnapshot> snapshot,
                                        reactive::Signal<HoldingRows> out, bool by_account);

// Copies the window's layout flag into the table's, while the window's signal lives.
reactive::Effect layout_mirror_effect(reactive::Signal<bool> layout, reactive::Signal<bool> flat);

// Keeps the window's selected holdings row at the table's selection, so the keys and the
// palette that act on "the selected security" find the row the table shows selected.
reactive::Effect selected_row_mirror_effect(
    reactive::Signal<components::table::Selection> selected,
    reactive::Signal<components::table::ShownRows<state::HoldingRow>> rows,
    reactive::Signal<std::optional<state::HoldingRowKey>> out);

// The revenue growth of every ticker of the cache.
GrowthMap growth_map(const state::PeriodsCache& fundamentals);
// Keeps `out` at the growth of the cache, written only when it changes.
reactive::Effect growth_map_effect(reactive::Signal<state::PeriodsCache> fundamentals,
                                   reactive::Signal<GrowthMap> out);

// The research figure of a column (P/E, forward P/E, EV/EBITDA and yield from the company
// overview, the revenue growth from the growth map) for the ticker, looked up with its
// ASCII letters upper-cased; none for a missing entry or field and any other column.
std::optional<core::Decimal> research_value(config::HoldingsColumn column, std::string_view ticker,
                                            const state::OverviewCache& overviews, const GrowthMap& growth);

}  // namespace vek::app::holdings
