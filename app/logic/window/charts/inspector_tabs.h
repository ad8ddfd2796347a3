#pragma once
// Opening, switching and closing the chart inspector on one of its tabs, remembering the
// last tab across runs in "charts.inspector.last_tab": the chart page, the keys and the
// palette all do it.

#include <optional>
#include <string_view>

#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/config/config.h"

namespace vek::app::inspector {

// "indicators", "events", "objects".
std::string_view tab_setting_text(state::InspectorTab tab);

// Sets the tab in the live configuration at once, then has the target write it to user.toml
// (none: this run only). A failed write keeps the live value and raises "Couldn't save setting".
void persist_last_tab(state::Signal<core::config::LayeredConfig> config,
                      const std::optional<window::ConfigWriteTarget>& target, state::InspectorTab tab);

// The tab that shows closes the inspector; any other tab is switched to (and remembered)
// and the inspector opens.
void toggle_tab(state::Signal<bool> open, state::Signal<state::InspectorTab> current,
                state::Signal<core::config::LayeredConfig> config,
                const std::optional<window::ConfigWriteTarget>& target, state::InspectorTab tab);

// Switches to the Indicators tab and remembers it; nothing when it already shows.
void show_indicators_tab(state::Signal<state::InspectorTab> current,
                         state::Signal<core::config::LayeredConfig> config,
                         const std::optional<window::ConfigWriteTarget>& target);

}  // namespace vek::app::inspector
