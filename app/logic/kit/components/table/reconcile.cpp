/*
 * Pairs old and new lines by key and sorts the outcome into removed, added and moved. The old
 * window's positions are queued per key, the new window takes them from the front, and whatever
 * stays queued is removed.
 */
#include "app/logic/kit/components/table/reconcile.h"

#include <deque>
#include <string_view>
#include <unordered_map>

namespace vek::app::components::table {

ReconcilePlan plan_reconcile(const KeyWindow& before, const KeyWindow& after) {
  std::unordered_map<std::string_view, std::deque<size_t>> old_positions;
  old_positions.reserve(before.keys.size());
  for (size_t i = 0; i < before.keys.size(); ++i) old_positions[before.keys[i]].push_back(before.first + i);

  ReconcilePlan plan;
  for (size_t i = 0; i < after.keys.size(); ++i) {
    const size_t to = after.first + i;
    auto it = old_positions.find(after.keys[i]);
    if (it == old_positions.end() || it->second.empty()) {
      plan.added.push_back(to);
      continue;
    }
    const size_t from = it->second.front();
    it->second.pop_front();
    // Equal absolute positions need no move: from a, b at 0 to b, c at 1, b stays at 1, a is
    // removed from 0 and c added at 2.
    if (from != to) plan.moved.push_back({from, to});
  }
  for (size_t i = 0; i < before.keys.size(); ++i) {
    auto& left = old_positions[before.keys[i]];
    // Occurrences not taken by the new window are the ones that vanished.
    if (!left.empty() && left.front() == before.first + i) {
      plan.removed.push_back(left.front());
      left.pop_front();
    }
  }
  return plan;
}

}  // namespace vek::app::components::table
