#pragma once
// The window state of the preferences the configuration keeps.

#include <string>
#include <vector>

#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/config/config.h"
#include "core/config/sections.h"
#include "core/theme/theme.h"

namespace vek::app::state {

// Preferences kept in the configuration's ui, palette, sidebar, search and motion tables.
struct PreferenceState {
  Signal<core::config::LayeredConfig> config;
  Signal<core::theme::Theme> theme;
  Signal<bool> theme_picker_open;
  Signal<bool> theme_preview;  // the picker shows a theme on trial: nothing is written
  Signal<std::string> ui_font_family;
  Signal<bool> hide_amounts;
  Signal<bool> allocation_exclude_cash;
  Signal<core::config::MotionConfig> motion;
  Signal<std::vector<std::string>> palette_favorites;
  Signal<std::vector<std::string>> palette_recents;
  Signal<std::vector<RecentSecurity>> recent_securities;  // at most five, oldest first
  Signal<std::vector<core::config::SidebarPinConfig>> sidebar_pins;
  Signal<std::vector<std::string>> search_favorites;
  Signal<bool> sidebar_overview_expanded;
  Signal<bool> sidebar_charts_expanded;
  Signal<bool> sidebar_tags_expanded;
};

}  // namespace vek::app::state
