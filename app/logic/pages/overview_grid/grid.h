#pragma once
// The overview grid as the drag engine sees it: the visible widgets' order, where each
// would be packed for a proposed order at the grid's width, and the views the cards
// registered. A drop goes through the reorder operation, which saves only a real change.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/sortable/host.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/logic/window/state/app_state.h"
#include "core/json.h"

namespace vek::app::overview_grid {

// The visible widgets' ids in layout order.
std::vector<std::string> visible_ids(const std::vector<layout::WidgetPref>& list);
// Where the ids would stand in this order, packed by their sizes at that grid width, in
// the grid's coordinates. An id the layout lacks packs as an S widget.
std::vector<Rect> overview_slot_rects(const std::vector<layout::WidgetPref>& list,
                                      const std::vector<std::string>& ids, double grid_width);
// The lowest slot's bottom edge; 0 without slots.
double slots_bottom(const std::vector<Rect>& rects);
// Whether the widget's slot at that grid width starts above `bottom` (the grid's coordinates):
// its card is on the first screen when `bottom` is where the view ends below the grid's top.
bool slot_starts_above(const layout::WidgetPlacement& cell, double grid_width, double bottom);

using WidgetOptions = std::map<std::string, core::json::Value>;
// The options of the first widget with the id; empty when there is none.
WidgetOptions widget_options_of(const std::vector<layout::WidgetPref>& list, const std::string& id);
// Same keys with values of the same kind, text and elements, member by member.
bool same_options(const WidgetOptions& a, const WidgetOptions& b);

class OverviewGridHost final : public sortable::SortableHost {
 public:
  OverviewGridHost(state::AppState s, std::shared_ptr<sortable::ItemViews> views,
                   state::Signal<double> width);

  std::vector<std::string> ordered_ids() const override;
  std::vector<Rect> slot_rects(const std::vector<std::string>& ids) const override;
  void commit_order(std::vector<std::string> ids) override;
  Point container_origin() const override;
  std::optional<Rect> item_rect(const std::string& id) const override;

 private:
  state::AppState s_;
  std::shared_ptr<sortable::ItemViews> views_;
  state::Signal<double> width_;
};

}  // namespace vek::app::overview_grid
