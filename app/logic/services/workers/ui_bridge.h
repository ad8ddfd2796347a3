#pragma once
// The UI bridge keeps the window's portfolio and status line in step with the background
// sync: whenever one of its four watched inputs changes it rebuilds the portfolio
// snapshot and posts it with the last-sync texts, the collected activity entries and the
// current flags. The busy ticker moves the mailbox's tick while history requests run.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/network_state.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "data/latest_value.h"
#include "data/runtime.h"

namespace vek::app::services {

// The sync flag as the background sync sends it: false, true or none.
inline constexpr uint8_t kSyncFlagFalse = 0;
inline constexpr uint8_t kSyncFlagTrue = 1;
inline constexpr uint8_t kSyncFlagNone = 2;

// Builds a snapshot for the benchmark symbol and base currency; none when the build
// failed (it logs why).
using SnapshotRebuild =
    std::function<std::optional<state::PortfolioSnapshot>(const std::string& benchmark, core::Currency base)>;

// Ends a bridge whose inputs are still open: its owner goes before the loop does.
struct BridgeStop {
  std::atomic<bool> requested{false};
  std::shared_ptr<data::ChangeBell> bell = std::make_shared<data::ChangeBell>();
  void request() {
    requested = true;
    bell->ring();
  }
};

struct UiBridgeInputs {
  // When the background sync last finished refreshing quotes.
  data::LatestValue<std::optional<core::Instant>>::Receiver last_sync_at;
  data::LatestValue<bool>::Receiver prices_refreshing;
  data::LatestValue<state::NetworkState>::Receiver online;
  data::LatestValue<uint8_t>::Receiver sync_flag;
  // What the background sync reported; each round takes what came since the last.
  std::shared_ptr<activity::ActivityList> activity;
  std::shared_ptr<window::Locked<std::string>> benchmark_symbol;  // kept current by the window
  std::shared_ptr<window::Locked<core::Currency>> base_currency;  // kept current by the window
  SnapshotRebuild rebuild;
  window::MailboxHandle mailbox;
  // Starts the busy ticker and the price-history worker, once, before the first round.
  std::function<void()> start_workers;
  // Null: the bridge runs until its inputs close.
  std::shared_ptr<BridgeStop> stop;
};

// What one round posts besides the snapshot.
struct BridgeTexts {
  std::optional<std::string> label;  // as `last_sync_label_text` writes it
  std::optional<std::string> utc;    // RFC 3339
};
BridgeTexts last_sync_texts(std::optional<core::Instant> last_sync_at, core::Date today);

// Runs rounds until all four inputs are closed or a stop is asked for; blocks the calling
// thread meanwhile.
void run_ui_bridge(UiBridgeInputs inputs);

inline constexpr std::chrono::milliseconds kBusyTickPeriod{80};

// Adds one to the mailbox's tick every 80 ms of the runtime's clock while `in_flight` is
// above zero; runs as long as the runtime.
void start_busy_ticker(const data::RuntimeHandle& runtime, std::shared_ptr<std::atomic<uint32_t>> in_flight,
                       window::MailboxHandle mailbox);

}  // namespace vek::app::services
