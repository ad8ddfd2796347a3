#include "app/logic/window/effects/config_followers.h"

#include <string>

#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/readers.h"
#include "core/config/sections.h"
#include "core/unicode.h"
#include "reactive/reactive.h"
#include "reactive/set_if_changed.h"

namespace vek::app::window {

uint64_t sync_interval_from_config(const core::config::LayeredConfig& layers) {
  uint64_t secs = core::config::get_u64(layers, "network.sync_interval_secs").value_or(0);
  return secs == 0 ? kDefaultSyncIntervalSecs : secs;
}

bool round_the_clock_from_config(const core::config::LayeredConfig& layers) {
  // Hand-written values keep their padding; "24/7 ET" still means the regular session.
  std::string hours = core::config::get_string(layers, "network.market_hours").value_or("09:30-16:00 ET");
  return core::unicode::trim(hours) == "24/7";
}

std::string lot_method_from_config(const core::config::LayeredConfig& layers) {
  return core::config::get_holdings(layers).value_or({}).drawer.default_lot_method;
}

bool daily_resync_from_config(const core::config::LayeredConfig& layers) {
  return core::config::get_bool(layers, "sync.snaptrade_auto_daily").value_or(true);
}

uint8_t crash_page_code(state::View view) {
  using state::View;
  switch (view) {
    case View::Overview: return 0;
    case View::Holdings: return 1;
    case View::Allocation: return 2;
    case View::Performance: return 3;
    case View::Chart: return 4;
    case View::Transactions: return 5;
    case View::Accounts: return 6;
    case View::Settings: return 7;
    case View::Security: return 8;
    case View::Tag: return 10;
    case View::Tags: return 11;
    case View::Notes: return 12;
    case View::ImportReview: return 13;
  }
  return panic_hook::kNoView;
}

void install_config_followers(const state::AppState& s, const ConfigFollowers& f) {
  auto config = s.prefs.config;
  auto base = s.portfolio.base_currency;
  // The base asked for last. The shown base follows the snapshot built in it; with no
  // rebuild to wait for, it follows at once.
  auto asked = std::make_shared<core::Currency>(base.get_untracked());
  reactive::create_effect([config, base, asked, recomputing = s.portfolio.recomputing_in,
                           cell = f.base_currency, listener = f.base_currency_listener,
                           rebuild = f.rebuild_snapshot] {
    core::Currency next =
        config.with([](const core::config::LayeredConfig& layers) { return config::base_currency(layers); });
    if (*asked == next) return;
    *asked = next;
    if (!rebuild) base.set(next);
    // Until the rebuild lands the pages say the figures are being worked out above the old
    // base's, which stay written in their own currency; back to the shown base, nothing is
    // awaited.
    const bool awaited = rebuild && base.get_untracked() != next;
    reactive::set_if_changed(recomputing, awaited ? std::optional(next) : std::nullopt);
    if (cell) {
      std::lock_guard lock(cell->mu);
      cell->value = next;
    }
    if (listener) listener(next);
    if (rebuild) rebuild(next);
  });

  // The realized gain takes the sales' lots by the lot method chosen: another one rebuilds
  // the snapshot, in the base currency it is in.
  if (f.rebuild_snapshot) {
    auto seen = std::make_shared<std::string>(config.with_untracked(lot_method_from_config));
    reactive::create_effect([config, asked, seen, rebuild = f.rebuild_snapshot] {
      std::string next = config.with(lot_method_from_config);
      if (next == *seen) return;
      *seen = std::move(next);
      rebuild(*asked);
    });
  }

  if (f.sync_loop) {
    reactive::create_effect([config, cells = f.sync_loop] {
      config.with([&](const core::config::LayeredConfig& layers) {
        cells->interval_secs.store(sync_interval_from_config(layers), std::memory_order_relaxed);
        cells->round_the_clock.store(round_the_clock_from_config(layers), std::memory_order_relaxed);
      });
    });
  }

  if (f.daily_resync) {
    reactive::create_effect([config, cell = f.daily_resync] {
      bool on = config.with(daily_resync_from_config);
      cell->store(on, std::memory_order_relaxed);
    });
  }
}

void install_crash_context_effect(const state::NavigationState& nav) {
  reactive::create_effect(
      [view = nav.current_view] { panic_hook::record_view_switch(crash_page_code(view.get())); });
}

}  // namespace vek::app::window
