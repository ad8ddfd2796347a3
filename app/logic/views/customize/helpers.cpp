/*
 * Flips one item's visibility, with list order as part of the result: toggling a hidden b in a, b,
 * c gives a, c, b.
 */
#include "app/logic/views/customize/helpers.h"

#include <algorithm>

namespace vek::app::customize {

void toggle_item(std::vector<data::config::MetricPref>& items, std::string_view id) {
  auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.id == id; });
  if (it == items.end()) return;
  if (it->visible) {
    it->visible = false;
    return;
  }
  // Moved out first, because erase invalidates the iterator.
  data::config::MetricPref shown = std::move(*it);
  shown.visible = true;
  items.erase(it);
  items.push_back(std::move(shown));
}

}  // namespace vek::app::customize
