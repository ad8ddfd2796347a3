#pragma once
// The band of totals over every matching transaction: count, span, and per currency what
// was bought, sold, received, paid in fees and moved. Built whole for one summary; only the
// masking of its amounts follows the hide-amounts switch in place.

#include <string>

#include "app/logic/pages/transactions/summary_strip.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::transactions {

// An empty view that takes no room for a summary of no match.
ui::toolkit::View* summary_strip(app::transactions::TransactionsSummary summary);
ui::toolkit::View* summary_tile(const app::transactions::SummaryTile& tile, bool is_span = false);
// The strip of the page's summary, built afresh in its own scope whenever it changes.
ui::toolkit::View* summary_strip_host(reactive::Signal<app::transactions::TransactionsSummary> summary);

}  // namespace vek::app::ui::transactions
