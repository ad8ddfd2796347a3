#pragma once
// What a reorderable grid tells the drag engine: its order, where items would sit for any
// proposed order, and where its views are laid out. The engine knows nothing else about
// the grid's layout.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/sortable/geometry.h"

namespace vek::app::sortable {

class SortableHost {
 public:
  virtual ~SortableHost() = default;
  // The committed order.
  virtual std::vector<std::string> ordered_ids() const = 0;
  // Where each id would sit if the items stood in exactly this order, in container
  // coordinates; may give fewer rectangles than ids.
  virtual std::vector<Rect> slot_rects(const std::vector<std::string>& ids) const = 0;
  virtual void commit_order(std::vector<std::string> ids) = 0;
  // The container's top-left corner in window coordinates; (0, 0) while it has no view.
  virtual Point container_origin() const = 0;
  // Where the id's view is laid out now, in container coordinates; none without a view.
  virtual std::optional<Rect> item_rect(const std::string& id) const = 0;
};

// A view as the grids see it: where the toolkit laid it out, in window coordinates.
class LaidOutView {
 public:
  virtual ~LaidOutView() = default;
  virtual Rect layout_rect() const = 0;
};
using ViewRef = std::shared_ptr<const LaidOutView>;

// The views of one grid, shared by its drag state and its host.
struct ItemViews {
  std::map<std::string, ViewRef> items;
  ViewRef container;  // none until the grid has a view
};

// Inserts or replaces the id's view.
void register_item(ItemViews& views, const std::string& id, ViewRef view);
// Removes the entry only while it still maps to `view`: a newer view under the same id stays.
void unregister_item(ItemViews& views, const std::string& id, const ViewRef& view);
// The registered view's rectangle in window coordinates; none when the id has none.
std::optional<Rect> registered_view_rect(const ItemViews& views, const std::string& id);
// The container's top-left corner in window coordinates; (0, 0) without a container view.
Point container_origin_of(const ItemViews& views);
// The id's view relative to the container's top-left corner.
std::optional<Rect> item_rect_in_container(const ItemViews& views, const std::string& id);

}  // namespace vek::app::sortable
