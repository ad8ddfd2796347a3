/*
 * Looks views up by id and converts their window rectangles to container coordinates. The
 * rectangles are read from the views on each call, so the results follow scrolling and new
 * layouts.
 */
#include "app/logic/kit/sortable/host.h"

#include <utility>

namespace vek::app::sortable {

void register_item(ItemViews& views, const std::string& id, ViewRef view) {
  views.items[id] = std::move(view);
}

void unregister_item(ItemViews& views, const std::string& id, const ViewRef& view) {
  const auto it = views.items.find(id);
  if (it != views.items.end() && it->second == view) views.items.erase(it);
}

std::optional<Rect> registered_view_rect(const ItemViews& views, const std::string& id) {
  const auto it = views.items.find(id);
  // An id may be registered with a null view, which counts as having none.
  if (it == views.items.end() || !it->second) return std::nullopt;
  return it->second->layout_rect();
}

Point container_origin_of(const ItemViews& views) {
  if (!views.container) return {};
  return min_corner(views.container->layout_rect());
}

std::optional<Rect> item_rect_in_container(const ItemViews& views, const std::string& id) {
  const auto r = registered_view_rect(views, id);
  if (!r) return std::nullopt;
  const Point o = container_origin_of(views);
  // A view at (130, 90) in a container at (100, 50) comes out at (30, 40), its size unchanged.
  return Rect{r->x0 - o.x, r->y0 - o.y, r->x1 - o.x, r->y1 - o.y};
}

}  // namespace vek::app::sortable
