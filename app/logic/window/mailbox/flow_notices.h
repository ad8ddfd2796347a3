#pragma once
// What the drain does with the outcomes of user-visible flows: the price refresh and the
// connection state, maintenance, the demo portfolio, the data reset, statement import,
// account edits, workspace import, self-update and the brokerage link and sync. Each
// changes window state, raises its toasts (routine ones behind their "notifications.*"
// switch) and adds activity lines. Main thread only, inside one drain run.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/window/mailbox/ui_mailbox.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

struct DrainContext;

// The price-refresh flag, the header's sync flag and the online state.
void apply_refresh_and_connection(DrainContext& ctx, bool prices_refreshing, std::optional<bool> sync_flag,
                                  uint8_t online);
// Maintenance through the connection notice, taken from the record in its field order.
void apply_flow_results(DrainContext& ctx, UiMailbox& m);
// The brokerage link and sync fields, in their order.
void apply_sync_results(DrainContext& ctx, SyncMailbox& m);

// "Compacted database: …", "Pruned …" or "Action failed: …".
std::string maintenance_message(const state::MaintenanceResult& result);
// "All user data deleted (… rows, … keychain entries)" and the brokerage sentence.
std::string data_reset_message(const state::DataResetReport& report);
// Whether the routine toasts of the kind ("price_refresh", "import" …) are switched on.
bool notifications_on(const state::AppState& s, std::string_view kind);
}  // namespace vek::app::window
