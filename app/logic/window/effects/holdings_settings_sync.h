#pragma once
// The holdings page follows its settings table: when the configuration is reloaded, each
// changed default reaches its own signal only, so an unchanged one never overrides what
// the user set on the page since; a newly added research column asks for fundamentals.

#include <string>
#include <string_view>
#include <vector>

#include "core/config/sections.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// The entries that name a research column of the column table, in list order (exact ids).
std::vector<std::string> research_columns(const std::vector<std::string>& columns);

// The first run only remembers the table the state was built from.
void install_holdings_settings_sync_effect(const state::AppState& s);

}  // namespace vek::app::window
