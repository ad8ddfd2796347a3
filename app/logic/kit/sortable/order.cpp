/*
 * Works out a permutation of indices without moving the items themselves.
 */
#include "app/logic/kit/sortable/order.h"

#include <algorithm>

namespace vek::app::sortable {

std::vector<size_t> reordered_positions(const std::vector<std::string>& ids,
                                        const std::vector<std::string>& order) {
  std::vector<size_t> taken_slots;
  std::vector<std::pair<size_t, size_t>> ranked;  // (rank in `order`, index in `ids`)
  for (size_t i = 0; i < ids.size(); ++i) {
    // A name repeated in `order` counts at its first place.
    const auto at = std::find(order.begin(), order.end(), ids[i]);
    if (at == order.end()) continue;
    taken_slots.push_back(i);
    ranked.emplace_back(static_cast<size_t>(at - order.begin()), i);
  }
  // Equal ids share a rank, and the stable sort keeps them in their present order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<size_t> positions(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) positions[i] = i;
  // For [a, x, b, y, c] with [c, a, b] the taken slots are 0, 2, 4 and the sorted indices 4, 0, 2,
  // giving [4, 1, 0, 3, 2].
  for (size_t k = 0; k < taken_slots.size(); ++k) positions[taken_slots[k]] = ranked[k].second;
  return positions;
}

}  // namespace vek::app::sortable
