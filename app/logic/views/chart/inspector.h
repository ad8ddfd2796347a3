#pragma once
// Opening, switching and closing the chart inspector on one of its tabs, and remembering
// the last tab across runs in "charts.inspector.last_tab".

#include <filesystem>

#include "app/logic/state/app_state.h"

namespace vek::app::inspector {

// "indicators", "events", "objects".
std::string_view tab_setting_text(state::InspectorTab tab);

// Sets the tab in the live configuration at once, then writes it to user.toml in `folder`
// (none: this run only). A failed write keeps the live value and says nothing.
void persist_last_tab(state::Signal<core::config::LayeredConfig> config,
                      const std::optional<std::filesystem::path>& folder, state::InspectorTab tab);

// The tab that shows closes the inspector; any other tab is switched to (and remembered)
// and the inspector opens.
void toggle_tab(state::Signal<bool> open, state::Signal<state::InspectorTab> current,
                state::Signal<core::config::LayeredConfig> config,
                const std::optional<std::filesystem::path>& folder, state::InspectorTab tab);

}  // namespace vek::app::inspector
