#pragma once
// The overview's holdings card: the header's "By account" / "Ranked" pill and the shortcut
// to the Holdings page, and the body: the positions as one ranked list, or in account
// sections under their headers, ordered by the card's mode.

#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "data/config/pref_lists.h"

namespace vek::app::ui::overview_grid {

WidgetBody holdings_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref);

// The body for the snapshot's positions as they are now; `height` is the room the card
// gives the list.
QWidget* holdings_widget_body(const state::AppState& s, const std::string& mode, double height,
                              bool by_account);

// One line of the card: symbol, name, value (masked in place), day change, total return;
// a click opens the security.
toolkit::View* mover_row(const state::AppState& s, const app::overview_grid::HoldingsWidgetRow& row);

// The rows [start, end) of a ranked list, each `row_height` high, stacked at full width.
toolkit::View* holdings_page(const state::AppState& s,
                             const std::vector<app::overview_grid::HoldingsWidgetRow>& rows,
                             app::overview_grid::RowSlice slice, double row_height);

// An account section's header: its colour dot, name, position count and total in the
// currency (masked in place while amounts are hidden).
toolkit::View* account_group_header(const std::string& name, core::theme::Color colour, size_t count,
                                    const core::Decimal& total, core::Currency currency);

}  // namespace vek::app::ui::overview_grid
