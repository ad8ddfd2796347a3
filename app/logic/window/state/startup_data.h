#pragma once
// What main hands the window state after loading the start-up data.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"

namespace vek::app::state {

struct StartupData {
  HoldingRows holding_rows;
  std::vector<TransactionRow> transaction_rows;
  std::string total_value_text;
  std::string change_text;
  std::optional<BackgroundSender> background;
  bool brokerage_linking_configured = false;  // brokerage credentials were found
  std::vector<std::pair<std::string, std::string>> allocation_pairs;
};

}  // namespace vek::app::state
