#pragma once
// The overview's allocation card: the portfolio split along one dimension, drawn as a
// donut with its legend, as bars or as a treemap in the room the card measures; every
// row, bar, tile and "+N more" opens the Allocation page.

#include <functional>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/allocation_widget.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "data/config/pref_lists.h"

namespace vek::app::ui::overview_grid {

WidgetBody allocation_widget(const app::overview_grid::OverviewCtx& ctx,
                             const data::config::WidgetPref& pref);

// The body over the slices, in an area `bucket` × 4 px large; `empty_text` without a slice
// (allocation_empty_text).
QWidget* allocation_widget_body(const state::AppState& s,
                                const app::overview_grid::AllocationOptions& options,
                                data::config::WidgetSize size,
                                const std::vector<app::overview_grid::AllocationSlice>& slices,
                                app::overview_grid::SizeBucket bucket, const std::string& empty_text);

// A legend row's value column: weight, amount (masked in place) or both, by the mode.
toolkit::View* allocation_value_cell(const app::overview_grid::AllocationItem& item, const std::string& mode);
toolkit::View* allocation_bar_row(const state::AppState& s, const app::overview_grid::AllocationItem& item,
                                  const std::string& mode);
toolkit::View* allocation_legend_row(const state::AppState& s, const app::overview_grid::AllocationItem& item,
                                     const std::string& mode, double value_width);

// The rows of the items that fit in `lines`, then "+N more" when some are left out.
using AllocationRowBuilder = std::function<QWidget*(const app::overview_grid::AllocationItem&)>;
std::vector<QWidget*> capped_rows(const state::AppState& s,
                                  const std::vector<app::overview_grid::AllocationItem>& items, size_t lines,
                                  const AllocationRowBuilder& row, double row_height);

}  // namespace vek::app::ui::overview_grid
