#pragma once
// The recent transactions of a security or of a tag's members without a display: the
// rows the security page lists, the table of the newest 30 and the footer's link text.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/portfolio_snapshot.h"

namespace vek::app::state {
struct NavigationState;
}

namespace vek::app::security {

using TransactionRefs = std::vector<const state::TransactionRow*>;

// The rows of `symbol` (the security id equal ignoring ASCII case), sweeps left out,
// newest first: by trade date, then by id, the greater first.
TransactionRefs activity_rows(std::span<const state::TransactionRow> rows, std::string_view symbol);
// Newest first in place, stably: by trade date, then by id, the greater first.
void sort_newest_first(TransactionRefs& rows);

// The Type cell's tone of a kind.
components::CellTone kind_tone(core::TransactionKind kind);
// The newest 30 rows as a table; the Symbol column first when `show_symbol`. `masked`: the
// quantities and amounts read the mask, the amounts in the neutral tone.
components::MiniTable recent_transactions_table(std::span<const state::TransactionRow* const> rows,
                                                bool show_symbol, bool masked = false);
// "Showing 30 of {} — view all in Transactions" from 31 rows up.
std::optional<std::string> recent_transactions_footer(size_t total);

// Shows the Transactions page, without a filter.
components::EventFlow open_transactions_page(const state::NavigationState& nav);

inline constexpr size_t kRecentTransactionsShown = 30;
inline constexpr std::string_view kNoSecurityTransactions = "No transactions for this security.";
inline constexpr std::string_view kNoTagMembers = "No members in this tag.";
inline constexpr std::string_view kNoTagTransactions = "No transactions for this tag's members.";

}  // namespace vek::app::security
