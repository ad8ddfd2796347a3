#pragma once
// The newest transactions of a security or of a tag's members as a compact table, with the
// link to the Transactions page below it when there are more than it shows.

#include <functional>
#include <span>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::security {

// `rows`: already chosen and ordered; `open_transactions`: what the footer link runs.
ui::toolkit::View* recent_transactions_list(std::span<const state::TransactionRow* const> rows,
                                            bool show_symbol, std::function<void()> open_transactions);

}  // namespace vek::app::ui::security
