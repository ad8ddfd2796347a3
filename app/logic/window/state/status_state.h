#pragma once
// The window state of connectivity, refresh, start-up and the self-update.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/startup_status.h"

namespace vek::app::state {

// Connectivity, refresh and the self-update.
struct StatusState {
  Signal<uint8_t> network_state;  // 2: offline
  Signal<bool> prices_refreshing;
  Signal<bool> activity_log_open;
  Signal<SymbolSearchState> symbol_search;
  Signal<uint8_t> update_flow_state;  // 1 to 3 busy, 4 ready to restart
  Signal<std::optional<ReleaseStatus>> release_status;
  Signal<std::optional<std::string>> sync_alert;          // why the background sync needs attention
  Signal<std::optional<std::string>> last_sync_label;     // "Last sync: 14:03:09"
  Signal<std::optional<std::string>> last_sync_at;        // RFC 3339, UTC
  Signal<std::vector<activity::ActivityEntry>> activity;  // the last 50, oldest first
  Signal<StartupState> startup_state;
  Signal<std::optional<std::string>> startup_time_line;  // "812 ms — 2026-03-05 09:14"
  Signal<std::optional<std::string>> connection_notice;
  // What start-up read of earlier runs.
  Signal<EncryptionStatus> encryption_status;
  Signal<bool> encryption_saved;  // the stored switch, applied at quit
  // No earlier start recorded: the setup screen shows while it holds, and clears it when
  // its fade ends.
  Signal<bool> first_start;
  Signal<std::optional<std::string>> onboarding_step;  // the step to resume
  // The onboarding overlay: open, or waiting for the setup screen to go (deferred), and
  // the page it shows.
  Signal<bool> onboarding_deferred;
  Signal<bool> onboarding_open;
  Signal<OnboardingPage> onboarding_page;
  // Set once, a while after start-up first has its data (never when it fails).
  Signal<bool> entrance_revealed;
  // How many of the window's tour-anchored regions the entrance has revealed, in anchor
  // order; all of them unless a reveal is running.
  Signal<uint8_t> revealed_regions;
  // Raised by the tour on its chart and tags steps.
  Signal<bool> tour_chart_flag;
  Signal<bool> tour_tags_flag;
  Signal<std::optional<std::string>> last_market_sync_at;     // as stored
  Signal<std::optional<std::string>> last_brokerage_sync_at;  // as stored
};

}  // namespace vek::app::state
