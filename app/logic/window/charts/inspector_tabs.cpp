/*
 * Keeps the inspector's open state, its current tab and the remembered setting in step. Both tab
 * switches go through persist_last_tab once the tab really changes, so the live configuration and
 * the settings target get the same text. Opening or closing alone writes no setting.
 */
#include "app/logic/window/charts/inspector_tabs.h"

#include <string>

namespace vek::app::inspector {

namespace {
constexpr std::string_view kLastTabKey = "charts.inspector.last_tab";
}  // namespace

std::string_view tab_setting_text(state::InspectorTab tab) {
  switch (tab) {
    case state::InspectorTab::Events: return "events";
    case state::InspectorTab::Objects: return "objects";
    // Shares the fallback below, so a value outside the enum also gives "indicators".
    case state::InspectorTab::Indicators: break;
  }
  return "indicators";
}

void persist_last_tab(state::Signal<core::config::LayeredConfig> config,
                      const std::optional<window::ConfigWriteTarget>& target, state::InspectorTab tab) {
  const std::string text(tab_setting_text(tab));
  // A dead configuration signal skips only the live update; the write through the target still
  // goes ahead.
  if (config.is_alive())
    config.update([&](core::config::LayeredConfig& layers) {
      core::config::set_dotted(layers.user, kLastTabKey, core::config::ConfigValue{text});
    });
  if (target) window::persist_setting(*target, std::string(kLastTabKey), core::config::ConfigValue{text});
}

void show_indicators_tab(state::Signal<state::InspectorTab> current,
                         state::Signal<core::config::LayeredConfig> config,
                         const std::optional<window::ConfigWriteTarget>& target) {
  if (!current.is_alive() || current.get_untracked() == state::InspectorTab::Indicators) return;
  current.set(state::InspectorTab::Indicators);
  persist_last_tab(config, target, state::InspectorTab::Indicators);
}

void toggle_tab(state::Signal<bool> open, state::Signal<state::InspectorTab> current,
                state::Signal<core::config::LayeredConfig> config,
                const std::optional<window::ConfigWriteTarget>& target, state::InspectorTab tab) {
  const state::InspectorTab shown = current.get_untracked();
  if (open.get_untracked() && shown == tab) {
    open.set(false);
    return;
  }
  // Reopening a closed inspector on the tab it already holds skips this block, so nothing is
  // written.
  if (shown != tab) {
    current.set(tab);
    persist_last_tab(config, target, tab);
  }
  open.set(true);
}

}  // namespace vek::app::inspector
