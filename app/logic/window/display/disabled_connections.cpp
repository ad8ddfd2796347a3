/*
 * Picks the labels of disabled connections to name, filtering them through two sets of the
 * caller's; `seen` carries over between calls, so a label given once is not given again while the
 * same set is passed.
 */
#include "app/logic/window/display/disabled_connections.h"

namespace vek::app::window {

std::string connection_label(const data::repo::SnapTradeConnection& connection) {
  return connection.brokerage ? *connection.brokerage : std::string("your brokerage");
}

std::vector<std::string> disabled_connection_names(
    std::span<const data::repo::SnapTradeConnection> connections,
    const std::unordered_set<std::string>& active, std::unordered_set<std::string>& seen) {
  std::vector<std::string> out;
  for (const auto& c : connections) {
    if (!c.disabled) continue;
    std::string label = connection_label(c);
    // Tested before the insert, so a label skipped as active is not recorded in `seen` and can
    // still be named later.
    if (active.count(label)) continue;
    if (!seen.insert(label).second) continue;
    out.push_back(std::move(label));
  }
  return out;
}

}  // namespace vek::app::window
