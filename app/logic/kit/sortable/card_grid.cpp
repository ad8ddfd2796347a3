#include "app/logic/kit/sortable/card_grid.h"

#include <algorithm>
#include <utility>

namespace vek::app::sortable {

CardGridHost::CardGridHost(std::function<std::vector<std::string>()> ids_source,
                           std::function<void(std::vector<std::string>)> order_sink,
                           std::shared_ptr<ItemViews> views, CardGridLayout layout)
    : ids_source_(std::move(ids_source)),
      order_sink_(std::move(order_sink)),
      views_(std::move(views)),
      layout_(layout) {}

std::vector<std::string> CardGridHost::ordered_ids() const {
  return ids_source_ ? ids_source_() : std::vector<std::string>{};
}

std::vector<Rect> CardGridHost::slot_rects(const std::vector<std::string>& ids) const {
  std::vector<Rect> out;
  out.reserve(ids.size());
  // Half a pixel of slack keeps cards that fit exactly from wrapping on rounding.
  const double available =
      (views_ && views_->container ? width(views_->container->layout_rect()) : 0.0) + 0.5;
  double x = 0, y = 0, row_height = 0;
  for (const std::string& id : ids) {
    const auto r = views_ ? registered_view_rect(*views_, id) : std::nullopt;
    const double w = r ? width(*r) : 0.0;
    const double h = r ? height(*r) : 0.0;
    if (layout_ == CardGridLayout::Wrap && x > 0 && x + w > available) {
      y += row_height + kGap;
      x = 0;
      row_height = 0;
    }
    out.push_back({x, y, x + w, y + h});
    x += w + kGap;
    row_height = std::max(row_height, h);
  }
  return out;
}

void CardGridHost::commit_order(std::vector<std::string> ids) {
  if (order_sink_) order_sink_(std::move(ids));
}

Point CardGridHost::container_origin() const { return views_ ? container_origin_of(*views_) : Point{}; }

std::optional<Rect> CardGridHost::item_rect(const std::string& id) const {
  return views_ ? item_rect_in_container(*views_, id) : std::nullopt;
}

int overview_columns(double grid_width) { return grid_width < 1180 ? 2 : 4; }

Rect overview_cell_rect(const GridCell& cell, double grid_width) {
  const int n = overview_columns(grid_width);
  const double c = std::max((grid_width - kOverviewGap * (n - 1)) / n, 0.0);
  const double pitch = kOverviewRowHeight + kOverviewGap;
  const double x0 = cell.column * (c + kOverviewGap);
  const double y0 = cell.row * pitch;
  return {x0, y0, x0 + cell.column_span * c + (cell.column_span - 1) * kOverviewGap,
          y0 + cell.row_span * kOverviewRowHeight + (cell.row_span - 1) * kOverviewGap};
}

}  // namespace vek::app::sortable
