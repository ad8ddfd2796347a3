#pragma once
// The holdings table's filters without a display: the Type choices, the Accounts choice
// with its summary and active test, the drill-down chip's text, and the one predicate every
// row passes before it is shown. The predicate reads its filters from a record taken from
// the window's signals once per change, not once per row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/empty_state.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/subject_state.h"
#include "core/sector_profile.h"

namespace vek::app::holdings {

// (key, label) of each asset type the Type filter offers: equity, etf, fixed_income, other.
std::vector<components::SelectOption> asset_class_options();

// The Direction filter's labels, by its value (0 every row, 1 gainers, 2 losers).
inline constexpr std::array<std::string_view, 3> kDirectionLabels = {"All", "Gainers", "Losers"};

// One option per account, in the snapshot's order: its id, and its short name as label.
std::vector<components::SelectOption> account_filter_options(
    const std::vector<state::AccountSummary>& accounts);
// None while no account or every account is chosen; one account's short name (its id when
// no account has it); else "{n} of {total} selected".
std::optional<std::string> account_filter_summary(const std::vector<std::string>& chosen,
                                                  const std::vector<state::AccountSummary>& accounts);
// At least one account chosen and fewer than there are.
bool account_filter_active(size_t chosen, size_t total);

// "Filtered: " and the drill-down's label.
std::string drill_filter_chip_text(const state::SessionFilter& drill);

// The filters a saved view holds off (accounts, types, weights, the search, the direction),
// with the view they were; the sort, the layout and a drill-down stay.
void clear_holdings_filters(const state::HoldingsState& holdings);
// What the table shows when there are positions but the filters leave none: the way out,
// never "No holdings yet". Its "Clear filters" takes the drill-down off too.
components::EmptyStateSpec no_matching_holdings(components::Action clear_filters);
void clear_every_holdings_filter(const state::HoldingsState& holdings);

// Everything the row predicate reads, taken once.
struct HoldingsFilterValues {
  std::vector<std::string> accounts;  // empty: every account
  std::vector<std::string> types;     // asset-class keys; empty: every type
  std::optional<double> min_weight;
  std::optional<double> max_weight;
  size_t direction = 0;
  std::vector<std::string> tag_terms;  // lower-cased
  std::string text;                    // lower-cased; empty: no text test
  std::optional<state::SessionFilter> drill;
  // Only for a sector drill-down: the sector its key names and the profiles by security id.
  core::Sector drill_sector;
  std::map<std::string, core::SectorProfile> sector_profiles;
  state::SymbolTagMap symbol_tags;
  state::TagColorMap tag_colors;
};

// The filters of the window's holdings signals (read tracked).
HoldingsFilterValues holdings_filter_values(const state::PortfolioState& portfolio,
                                            const state::SubjectState& subject,
                                            const state::HoldingsState& holdings);
// The sector a drill-down key names ("technology" … "fixed_income"); Unclassified for any
// other key.
core::Sector drill_sector_of(std::string_view key);
// Whether the row passes every filter.
bool holding_row_matches(const HoldingsFilterValues& filters, const state::HoldingRow& row);
// The table's row predicate over the window's filters, which it takes again only when one
// changes. Made inside the table's reactive scope.
std::function<bool(const state::HoldingRow&)> holdings_row_filter(const state::PortfolioState& portfolio,
                                                                  const state::SubjectState& subject,
                                                                  const state::HoldingsState& holdings);

// The drill-down chip: body text in the gain colours, 10 by 4 padding, corners of 4, a
// pointer; its text alone.
theme::StyleRecord drill_filter_chip_style();
theme::StyleRecord drill_filter_chip_text_style();
// The row of a "Filtered:" note: items centred, gaps 4, 8 px from the left.
theme::StyleRecord filter_note_row_style();

}  // namespace vek::app::holdings
