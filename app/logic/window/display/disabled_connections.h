#pragma once
// The brokerages to name in the notice about disabled connections: each once, and none
// that still works through another connection.

#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/repo/snaptrade_rows.h"

namespace vek::app::window {

// The label of a connection: its brokerage name, or "your brokerage".
std::string connection_label(const data::repo::SnapTradeConnection& connection);

// The labels of disabled connections in stored order, skipping labels in `active` (exact
// comparison) and labels already in `seen`, which collects what is given.
std::vector<std::string> disabled_connection_names(
    std::span<const data::repo::SnapTradeConnection> connections,
    const std::unordered_set<std::string>& active, std::unordered_set<std::string>& seen);

}  // namespace vek::app::window
