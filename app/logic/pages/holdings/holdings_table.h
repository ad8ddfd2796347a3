#pragma once
// The holdings table's description: its columns from the configuration with their titles,
// widths and sticky flags, the starting width and sort, a row's identity and content key,
// the account group headers and cash lines, the refresh button's label and the freshness
// line's ages.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/pages/holdings/holdings_cells.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "core/config/sections.h"
#include "core/records.h"

namespace vek::app::holdings {

// One column per id of `holdings_column_order`: "weight" titled "Weight (Acct)" while weights
// are taken by account (the first such column only), "sparkline" as wide as configured.
std::vector<HoldingsColumnSpec> holdings_table_columns(const core::config::HoldingsConfig& holdings);
// 24 plus every column's width, a column that gives way at its least.
double holdings_initial_width(const std::vector<HoldingsColumnSpec>& columns);
// A row's cells are costly, so the table builds its first screen a few lines a frame.
inline constexpr size_t kHoldingsLinesPerFrame = 4;
// The first column named by `default_sort` (trimmed), else "market_value", else the first
// sortable one; ascending for "name", "account" and "ticker", descending otherwise. None
// when no column qualifies.
std::optional<components::table::TableSort> holdings_default_sort(
    const core::config::HoldingsConfig& holdings, const std::vector<HoldingsColumnSpec>& columns);

// A position's identity: its security and its account's id, so two accounts that share a
// label keep a row each.
std::string holding_row_key(const state::HoldingRow& row);
// A hash of the twelve texts a row shows that change with prices and positions (name,
// quantity, price, the two values, cost basis, day change, gain and its percent, weight,
// currency code, "fx-missing" while no rate exists); ticker, account and day percent are
// left out.
uint64_t holding_row_content_key(const state::HoldingRow& row);

// The group header of an account from its first row: the account's short name, its kind
// and colour from the snapshot's account list (the row's label and colour once the account
// is gone), and "Snapshot" for an account tracked by dated snapshots.
components::table::GroupInfo group_header_info(const state::HoldingRow& first,
                                               const std::vector<state::AccountSummary>& summaries,
                                               const std::vector<core::Account>& accounts);
// The account's cash line ("cash-" and its id) while it holds cash.
std::vector<components::table::DisplayRow<state::HoldingRow>> cash_rows_for_account(
    const std::string& account_id, const std::vector<state::AccountSummary>& summaries);
// The column cash lines put their amounts under: "Mkt Value", as cash is market value too.
// None while that column is hidden.
std::optional<size_t> holdings_value_column(const std::vector<HoldingsColumnSpec>& columns);

// "⠙ Refreshing…" on the clock tick while a refresh runs, else "↻ Refresh prices".
std::string refresh_button_label(uint64_t tick, bool in_flight);
// How long ago an RFC 3339 time was, in whole seconds rounded down: "never" without one,
// "—" when it does not read, "just now" below 5 s or in the future, then "{}s", "{}m",
// "{}h" and "{}d ago".
std::string relative_age(const std::optional<std::string>& time, std::chrono::system_clock::time_point now);
std::string quotes_age_label(const std::optional<std::string>& time,
                             std::chrono::system_clock::time_point now);
std::string holdings_age_label(const std::optional<std::string>& time,
                               std::chrono::system_clock::time_point now);

}  // namespace vek::app::holdings
