#pragma once
// The dated positions editor on real widgets: the header, the date, the "Total value only"
// switch, its two bodies (one balance, or the position rows under their column header),
// the error line, the buttons and the account's snapshot history.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/accounts/dated_positions_state.h"
#include "app/logic/pages/accounts/position_row_factory.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::accounts {

ui::toolkit::View* dated_positions_view(const std::string& account_id,
                                        app::accounts::DatedPositionsState state);
ui::toolkit::View* dated_positions_body(app::accounts::DatedPositionsState state, bool total_value_only);
ui::toolkit::View* single_balance_view(app::accounts::DatedPositionsState state);
ui::toolkit::View* holding_columns_view(app::accounts::DatedPositionsState state);

ui::toolkit::View* position_row_editor(
    app::accounts::PositionRow row, app::accounts::Signal<std::vector<app::accounts::PositionRow>> rows,
    app::accounts::Signal<app::accounts::SecurityMap> securities, app::accounts::TickerChoices choices,
    app::accounts::DecimalMark mark = app::accounts::DecimalMark::Point,
    app::accounts::Signal<std::optional<app::accounts::RefusedField>> refused = {},
    std::function<std::string()> cost_placeholder = {});

// The account's saved rows under "SNAPSHOT HISTORY", rebuilt with the stored list. A long
// history builds over frames, so the drawer's first frame stays within one: this many rows
// in the first frame and as many more at each later turn of the event loop.
inline constexpr size_t kHistoryRowsPerFrame = 40;
ui::toolkit::View* snapshot_history(const std::string& account_id, app::accounts::DatedPositionsState state);
// "Remove" gives way to "Removing…" while the row's removal runs.
ui::toolkit::View* snapshot_history_row(const data::repo::HoldingSnapshot& row,
                                        const app::accounts::SecurityMap& securities,
                                        const app::accounts::DatedPositionsState& state);

}  // namespace vek::app::ui::accounts
