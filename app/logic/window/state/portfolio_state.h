#pragma once
// The window state of the portfolio as loaded and as the mailbox drain replaces it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/currency.h"
#include "core/records.h"

namespace vek::app::state {

// The portfolio as loaded and as the mailbox drain replaces it.
struct PortfolioState {
  Signal<std::string> total_value_text;
  Signal<std::string> change_text;
  Signal<uint64_t> snapshot_row_count;
  Signal<HoldingRows> holding_rows;
  Signal<TransactionRows> transaction_rows;
  Signal<std::vector<core::Account>> accounts;
  Signal<std::vector<core::Security>> securities;
  Signal<core::Currency> base_currency;  // the figures' currency: follows the snapshot shown
  // The base the figures are being worked out in after a switch, until a snapshot built in it
  // lands; none while the figures are in the configured base.
  Signal<std::optional<core::Currency>> recomputing_in;
  Signal<PortfolioSnapshot> portfolio_snapshot;
  Signal<std::vector<std::pair<std::string, std::string>>> allocation_pairs;
  Signal<bool> portfolio_not_ready;
  Signal<std::optional<std::string>> portfolio_load_error;
  Signal<bool> demo;
  Signal<bool> demo_loading;
  Signal<bool> change_non_negative;       // the sign of change_text
  Signal<std::optional<bool>> sync_flag;  // the background sync's flag for the header
};

}  // namespace vek::app::state
