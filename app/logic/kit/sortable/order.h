#pragma once
// The card layout editor's commit: the named items exchange places among the positions
// they occupy, in the new order, and every other item stays where it is.

#include <functional>
#include <string>
#include <vector>

#include "reactive/reactive.h"

namespace vek::app::sortable {

// For each position of `ids`, the index of the id that goes there: ids named in `order`
// take, in that order, the positions such ids held; the rest keep theirs. Names in `order`
// that match no id are ignored. [a, x, b, y, c] with [c, a, b] gives [c, x, a, y, b].
std::vector<size_t> reordered_positions(const std::vector<std::string>& ids,
                                        const std::vector<std::string>& order);

// Stores the reordered list in the signal (its readers re-run) and, when the sequence of
// ids changed, calls `on_change` with it. Items carry their id in `id`.
template <class Item>
void apply_order(reactive::Signal<std::vector<Item>> items, const std::vector<std::string>& order,
                 const std::function<void(const std::vector<Item>&)>& on_change) {
  const std::vector<Item> before = items.get_untracked();
  std::vector<std::string> ids;
  ids.reserve(before.size());
  for (const Item& item : before) ids.push_back(item.id);
  const std::vector<size_t> positions = reordered_positions(ids, order);
  std::vector<Item> after;
  after.reserve(before.size());
  bool changed = false;
  for (size_t i = 0; i < positions.size(); ++i) {
    after.push_back(before[positions[i]]);
    changed = changed || after.back().id != ids[i];
  }
  items.set(after);
  if (changed && on_change) on_change(after);
}

}  // namespace vek::app::sortable
