#pragma once
// The holding drawer's history: for a holding with stored snapshot rows, a table of them
// newest first; for another, the lots views the security page supplies (none yet: empty).

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/kit/toolkit/view.h"
#include "data/repo/holding_snapshots.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::accounts {

using LotsViews = std::function<QWidget*()>;

// Rebuilt by the caller when snapshot mode changes; the table follows the target and the
// stored rows by itself.
QWidget* holding_history_section(const state::AppState& s, bool snapshot_mode, bool show_lots,
                                 const LotsViews& lots = {});
// The rows under a four-column header, or "No snapshots recorded".
ui::toolkit::View* holding_snapshot_table(const std::vector<data::repo::HoldingSnapshot>& rows);

}  // namespace vek::app::ui::accounts
