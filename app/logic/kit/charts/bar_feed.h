#pragma once
// The bar chart's entries made from the treemap's item list, so one breakdown can be shown
// either way: each item an entry of its share of the whole, each child a segment.

#include <vector>

#include "app/logic/kit/charts/bar_chart.h"
#include "app/logic/kit/charts/treemap.h"

namespace vek::app::charts {

// Entry shares are the items' weights over their total (0 when the total is not positive);
// segment shares are the children's weights over that same total, shaded darker the
// smaller they are.
std::vector<BarEntry> bar_entries(const std::vector<TreemapItem>& items);

}  // namespace vek::app::charts
