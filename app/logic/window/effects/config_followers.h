#pragma once
// Settings handed at start-up to services outside the window (the base currency, the
// background loop's interval and market hours, the daily brokerage resync) follow the
// window's configuration signal; and the crash log learns which page is shown.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/navigation_state.h"
#include "core/config/config.h"
#include "core/currency.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

inline constexpr uint64_t kDefaultSyncIntervalSecs = 300;

// The base currency the services started at start-up read; a mutex guards it.
struct BaseCurrencyCell {
  std::mutex mu;
  core::Currency value = core::Currency::USD;
};

// The two cells the background loop reads; relaxed atomics written here only.
struct SyncLoopCells {
  std::atomic<uint64_t> interval_secs{kDefaultSyncIntervalSecs};
  std::atomic<bool> round_the_clock{false};
};

struct ConfigFollowers {
  std::shared_ptr<BaseCurrencyCell> base_currency;  // required
  // Told of a new base currency; stores it and passes it on to the background services.
  std::function<void(core::Currency)> base_currency_listener;
  // Starts the portfolio snapshot rebuild for a new base currency or lot method.
  std::function<void(core::Currency)> rebuild_snapshot;
  std::shared_ptr<SyncLoopCells> sync_loop;         // null: no background loop this run
  std::shared_ptr<std::atomic<bool>> daily_resync;  // null: no resync scheduler
};

// `network.sync_interval_secs`, 300 when missing, invalid or 0.
uint64_t sync_interval_from_config(const core::config::LayeredConfig& layers);
// True for `network.market_hours` "24/7", surrounding spaces ignored.
bool round_the_clock_from_config(const core::config::LayeredConfig& layers);
// `holdings.drawer.default_lot_method` as written, "fifo" when missing or invalid.
std::string lot_method_from_config(const core::config::LayeredConfig& layers);
// `sync.snaptrade_auto_daily`; missing and invalid both mean on.
bool daily_resync_from_config(const core::config::LayeredConfig& layers);

// The page code the crash log records, which is not the page's number: Tag 10, Tags 11,
// Notes 12, Import review 13; 9 is never used.
uint8_t crash_page_code(state::View view);

// The base-currency, lot-method, network and daily-resync followers, each run once now.
void install_config_followers(const state::AppState& s, const ConfigFollowers& followers);
// Records the page shown now and on every switch.
void install_crash_context_effect(const state::NavigationState& nav);

}  // namespace vek::app::window
