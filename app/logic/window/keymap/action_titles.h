#pragma once
// The titles people read for the keymap's actions: in the command palette, the keyboard
// settings and the shortcut hints. The name and argument an action is written under in a
// keymap file are `core::keymap::action_toml_name`; there is no second spelling here.

#include <string>
#include <string_view>

#include "core/chart/chart_type.h"
#include "core/keymap/keymap.h"

namespace vek::app::palette {

// The action's title: fixed per action, except that OpenView and Custom show their text,
// ChartSetType "Chart Type: " and the type's label, ChartDrawTool the tool's title,
// ChartCycleTab "Next Chart Tab" or "Previous Chart Tab", OpenSettingsCategory
// "Settings: " and its text. Other directions share one title.
std::string action_title(const core::keymap::KeymapAction& action);

// "Line", "Candles", "Hollow Candles", "Log Line" …; a Baseline of any anchor is "Baseline".
std::string_view chart_type_label(const core::ChartType& type);
// "Drawing: Cursor", "Drawing: Trend Line" …
std::string_view draw_tool_title(core::keymap::DrawTool tool);

}  // namespace vek::app::palette
