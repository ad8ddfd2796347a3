#pragma once
// The window's two requests to the background sync loop: refresh prices now (refused
// while offline) and "the base currency changed". Both only send on the loop's small
// queues and never wait: a full queue means the same request is already pending.

#include <atomic>
#include <functional>
#include <memory>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/currency.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::services {

// The window's ends of the loop's inputs. Each send answers false when its queue is full
// or closed.
struct BackgroundLinks {
  std::function<bool()> request_refresh;           // capacity 1
  std::function<bool()> wake;                      // capacity 1
  std::function<bool(core::Currency)> request_fx;  // capacity 4
  std::shared_ptr<window::Locked<core::Currency>> base_currency =
      std::make_shared<window::Locked<core::Currency>>();
  std::shared_ptr<std::atomic<bool>> refresh_pending = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<window::Locked<uint8_t>> control = std::make_shared<window::Locked<uint8_t>>();
};

// Offline: the offline notice (once while offline) and nothing else. Otherwise marks the refresh as
// the user's (so its end raises "Prices updated"), asks for it, then wakes the loop.
void refresh_prices_now(const state::AppState& s, const BackgroundLinks& links);

// The window's control of the loop: the value is kept for the loop, which is asked for
// a cycle; a full queue drops the request, as the same one already waits.
void send_background_control(const BackgroundLinks& links, uint8_t value);

// Asks for exchange rates into `base` and wakes the loop, which takes requests only when it
// wakes; a full queue drops it, as a request already waits.
void refresh_fx_now(const BackgroundLinks& links, core::Currency base);

// Stores the currency for the loop, asks for its exchange rates and wakes the loop.
void apply_base_currency(const BackgroundLinks& links, core::Currency base);

}  // namespace vek::app::services
