#pragma once
// Looks of the drawer's lots and dividends blocks that no other view shares.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::security {

// The account line over a lots table when several accounts hold lots: 10, strong,
// TextTertiary, 4 above.
theme::StyleRecord lots_account_title_style();
// The lots panel's row and the dividends summary: full width, items centred; the summary
// keeps 2 below.
theme::StyleRecord lots_panel_row_style();
theme::StyleRecord dividend_summary_row_style();
// The method switch's options: gaps 4.
theme::StyleRecord lot_method_row_style();
// The summary's total (13, strong, TextPrimary direct), "received" (11, TextTertiary, 6 to
// its left) and the payment count (11, TextSecondary).
theme::StyleRecord dividend_total_style();
theme::StyleRecord dividend_received_style();
theme::StyleRecord dividend_count_style();

}  // namespace vek::app::security
