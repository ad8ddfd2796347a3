#pragma once
// The background sync: one loop on the runtime that keeps quotes, exchange rates and the
// other market data current while the application runs. Start-up calls `start` once and
// keeps the handle; the window reads the handle's cells and activity list and writes to
// the loop through its request channels and settings cells. The loop never posts to the
// window itself.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/services/background/channels.h"
#include "app/logic/services/background/market_data.h"
#include "app/logic/services/workers/history_queue.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/network_state.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "data/latest_value.h"
#include "data/net/environment.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "data/sync_fundamentals/fetch.h"

namespace vek::app::background {

class CyclePhases;

struct BackgroundInputs {
  std::shared_ptr<data::SqliteRepository> repo;
  // The Yahoo client, through yahoo_market_data.
  std::shared_ptr<MarketData> market;
  // Seconds between cycles (`network.sync_interval_secs`); read at every wait.
  std::shared_ptr<std::atomic<uint64_t>> sync_interval_secs = std::make_shared<std::atomic<uint64_t>>(300);
  // `network.market_hours` is "24/7".
  std::shared_ptr<std::atomic<bool>> always_open = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<window::Locked<std::string>> benchmark_ticker =
      std::make_shared<window::Locked<std::string>>();
  std::shared_ptr<window::Locked<core::Currency>> base_currency =
      std::make_shared<window::Locked<core::Currency>>();
  // The chart republish queue; null: nothing is republished.
  std::shared_ptr<services::HistoryQueue> chart_republish;
  // Null: the first cycle starts at once.
  std::shared_ptr<StartGate> start_gate;
  std::shared_ptr<const data::sync_fundamentals::FundamentalsSources> fundamentals;
  // False: the loop wakes and counts, and runs no cycle.
  bool run = true;
  // Where the sector-profile client is built; without it there is none.
  std::optional<data::net::NetEnvironment> net;
  // The phases after the quote refresh; null: the standard ones.
  std::shared_ptr<CyclePhases> phases;
  // Told the length of every wait as it begins (tests follow the loop with it).
  std::function<void(std::chrono::nanoseconds)> on_wait;
};

// Kept by start-up for the whole run; copies share everything.
struct BackgroundHandle {
  data::LatestValue<std::optional<core::Instant>>::Receiver last_quote_refresh;
  data::LatestValue<bool>::Receiver sync_running;
  data::LatestValue<state::NetworkState>::Receiver network_state;
  ChannelSender<Unit> wake;
  ChannelSender<Unit> price_refresh;
  std::shared_ptr<activity::ActivityList> activity;  // the newest 50
  std::shared_ptr<window::SharedIdSet> quotes_in_flight;
  std::shared_ptr<std::atomic<uint64_t>> sync_interval_secs;
  std::shared_ptr<std::atomic<bool>> always_open;
  std::shared_ptr<window::Locked<std::string>> benchmark_ticker;
  std::shared_ptr<window::Locked<core::Currency>> base_currency;
  ChannelSender<core::Currency> fx_requests;  // at most 4 wait
  data::LatestValue<bool>::Receiver fx_refreshing;
  // The last value of the window's background control action.
  std::shared_ptr<window::Locked<uint8_t>> control = std::make_shared<window::Locked<uint8_t>>();
};

inline constexpr size_t kFxRequestCapacity = 4;

// Builds the channels and cells, the profile client, and spawns the loop on the runtime;
// waits for nothing.
BackgroundHandle start(const data::RuntimeHandle& runtime, BackgroundInputs inputs);

// The window's price refresh: refused (false) while offline; otherwise the refresh
// message, then the wake, so the woken cycle counts it.
bool request_price_refresh(const BackgroundHandle& handle);
// Forces the exchange-rate refresh of the next cycle (which does not start early); false
// when four requests already wait.
bool request_fx_refresh(const BackgroundHandle& handle, core::Currency base);

}  // namespace vek::app::background
