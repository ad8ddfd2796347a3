#pragma once
// The holdings table's filter bar items, in the bar's order: the saved-views control, the
// Accounts, Type, Weight and Direction chips, the search field and the drill-down chip.
// Every item reads and writes the window's holdings signals, so a filter survives a page
// switch and a drill-down or a saved view set elsewhere shows at once.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/filter_bar.h"

namespace vek::app::ui::holdings {

// `saved_views` builds the saved-views control of the first item (none: neither it nor the
// separator after it).
std::vector<ui::components::FilterItem> holdings_filter_items(const state::AppState& s,
                                                              std::function<QWidget*()> saved_views);
// The Accounts chip's popover: one check row per account of the snapshot, by short name.
QWidget* account_filter_dropdown(const state::AppState& s);
// Follows the drill-down: the chip while one is set, nothing otherwise.
QWidget* drill_filter_chip(const state::AppState& s);
// "Filtered: {label}" and a "×" that runs `clear`; an empty view without a drill-down.
QWidget* drill_filter_chip_view(const std::optional<state::SessionFilter>& drill,
                                std::function<void()> clear);

}  // namespace vek::app::ui::holdings
