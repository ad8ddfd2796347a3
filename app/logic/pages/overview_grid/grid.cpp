/*
 * Answers the drag engine's questions about the overview grid: which cards take part, where they
 * would stand in a proposed order and where they are now. The free functions work on a plain
 * layout list, and OverviewGridHost applies them to the live layout and width, then hands a
 * finished order to the reorder operation. Slot rectangles and slot_starts_above share one
 * cell-to-rectangle function, so both see the same geometry.
 */
#include "app/logic/pages/overview_grid/grid.h"

#include <algorithm>

#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/pages/overview_grid/ops.h"

namespace vek::app::overview_grid {

std::vector<std::string> visible_ids(const std::vector<layout::WidgetPref>& list) {
  std::vector<std::string> out;
  for (const layout::WidgetPref& w : list)
    if (w.visible) out.push_back(w.id);
  return out;
}

std::vector<Rect> overview_slot_rects(const std::vector<layout::WidgetPref>& list,
                                      const std::vector<std::string>& ids, double grid_width) {
  std::vector<layout::WidgetSize> sizes;
  sizes.reserve(ids.size());
  for (const std::string& id : ids) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const layout::WidgetPref& w) { return w.id == id; });
    // An unknown id still adds an entry. Skipping it would shift the later sizes onto the wrong
    // ids.
    sizes.push_back(it == list.end() ? layout::WidgetSize::S : it->size);
  }
  const std::vector<layout::WidgetPlacement> packed =
      layout::pack_widgets(sizes, layout::grid_columns(grid_width));
  std::vector<Rect> out;
  out.reserve(packed.size());
  for (const layout::WidgetPlacement& cell : packed)
    out.push_back(sortable::overview_cell_rect(cell, grid_width));
  return out;
}

double slots_bottom(const std::vector<Rect>& rects) {
  double bottom = 0;
  for (const Rect& r : rects) bottom = std::max(bottom, r.y1);
  return bottom;
}

bool slot_starts_above(const layout::WidgetPlacement& cell, double grid_width, double bottom) {
  // The comparison is strict: a slot starting exactly at `bottom` doesn't count as above it.
  return sortable::overview_cell_rect(cell, grid_width).y0 < bottom;
}

namespace {
// Compares every field whatever the kind, and recurses into elements and members. Two NaNs count
// as equal, since plain == would report such a value as changed on every comparison. Member order
// matters: {"a":1,"b":2} and {"b":2,"a":1} differ. The size checks come first so that the loops
// never index past the end of b.
bool same_value(const core::json::Value& a, const core::json::Value& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.int_value != b.int_value ||
      a.uint_value != b.uint_value ||
      !(a.float_value == b.float_value ||
        (a.float_value != a.float_value && b.float_value != b.float_value)) ||
      a.text != b.text || a.items.size() != b.items.size() || a.members.size() != b.members.size())
    return false;
  for (size_t i = 0; i < a.items.size(); ++i)
    if (!same_value(a.items[i], b.items[i])) return false;
  for (size_t i = 0; i < a.members.size(); ++i)
    if (a.members[i].key != b.members[i].key || !same_value(a.members[i].value, b.members[i].value))
      return false;
  return true;
}
}  // namespace

WidgetOptions widget_options_of(const std::vector<layout::WidgetPref>& list, const std::string& id) {
  for (const layout::WidgetPref& w : list)
    if (w.id == id) return w.options;
  return {};
}

bool same_options(const WidgetOptions& a, const WidgetOptions& b) {
  if (a.size() != b.size()) return false;
  // A std::map iterates in key order, so walking both in step pairs equal keys. The size check
  // above keeps y from running past its end.
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
    if (x->first != y->first || !same_value(x->second, y->second)) return false;
  return true;
}

OverviewGridHost::OverviewGridHost(state::AppState s, std::shared_ptr<sortable::ItemViews> views,
                                   state::Signal<double> width)
    : s_(std::move(s)), views_(std::move(views)), width_(width) {}

std::vector<std::string> OverviewGridHost::ordered_ids() const {
  // Read untracked, as in slot_rects, so asking for the order doesn't subscribe the caller to
  // layout changes.
  return s_.layout.overview_layout.with_untracked(
      [](const std::vector<layout::WidgetPref>& list) { return visible_ids(list); });
}

std::vector<Rect> OverviewGridHost::slot_rects(const std::vector<std::string>& ids) const {
  const double w = width_.get_untracked();
  return s_.layout.overview_layout.with_untracked(
      [&](const std::vector<layout::WidgetPref>& list) { return overview_slot_rects(list, ids, w); });
}

void OverviewGridHost::commit_order(std::vector<std::string> ids) { ops::reorder_widgets(s_, ids); }

Point OverviewGridHost::container_origin() const {
  // Without a views object the origin is a default Point, and item_rect below gives no rectangle.
  return views_ ? sortable::container_origin_of(*views_) : Point{};
}

std::optional<Rect> OverviewGridHost::item_rect(const std::string& id) const {
  return views_ ? sortable::item_rect_in_container(*views_, id) : std::nullopt;
}

}  // namespace vek::app::overview_grid
