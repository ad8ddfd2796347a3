/*
 * Turns a keymap action into the title people read. An action's kind picks either a fixed entry of
 * a table or a case that builds the title from the action's payload. The tables are indexed by
 * enum value, so their order has to follow the enums'. A payload that is missing or of another
 * type gives a default title.
 */
#include "app/logic/window/keymap/action_titles.h"

#include <array>

namespace vek::app::palette {

namespace {
using Kind = core::keymap::KeymapAction::Kind;

// In the actions' order; the payload-dependent entries are filled in by action_title.
constexpr std::array<std::string_view, core::keymap::KeymapAction::kCount> kTitles{{
    "",  // OpenView: its text
    "Navigate Back",
    "Navigate Forward",
    "Command Palette",
    "Close Palette",
    "Symbol Search",
    "Add Symbol to Chart",
    "Toggle Sidebar",
    "Toggle Activity Log",
    "Customize Overview",
    "Refresh Prices",
    "Add Symbol",
    "Cycle Chart Range",
    "Select Chart Pane",
    "Extend Pane Selection",
    "Toggle Indicator Panel",
    "",  // ChartSetType: by type
    "Cycle Chart Type",
    "Cycle Normalize Mode",
    "",  // ChartCycleTab: by direction
    "",  // ChartDrawTool: by tool
    "Drawing: Clear Tool",
    "Drawing: Delete Selected",
    "Drawing: Copy",
    "Drawing: Paste",
    "Drawing: Undo",
    "Drawing: Redo",
    "List: Move Up",
    "List: Move Down",
    "List: Jump to Top",
    "List: Jump to Bottom",
    "List: Open Row",
    "List: Open Row in Chart",
    "List: Row Menu",
    "List: Move Left",
    "List: Move Right",
    "List: Page Down",
    "List: Page Up",
    "List: Half Page Down",
    "List: Half Page Up",
    "List: Clear Focus",
    "Holdings: Close Drawer",
    "Focus Filter",
    "Holdings: Save View",
    "Holdings: Recall Saved View",
    "Toggle UI Preference",
    "Reset UI Preferences",
    "Toggle Privacy",
    "Import statement (CSV or OFX)",
    "Import: Commit",
    "Import: Cancel",
    "Add account manually",
    "Open Workspace",
    "New Workspace",
    "Export Workspace",
    "Clear Session Filter",
    "Allocation: Breadcrumb Back",
    "Replay Onboarding",
    "Tag Selected Holding",
    "Open Tag",
    "",  // OpenSettingsCategory: with its text
    "Theme",
    "Chart: Toggle Trade Markers",
    "Chart: Toggle Dividend Markers",
    "Chart: Toggle Earnings Badges",
    "Chart: Toggle Split Badges",
    "Chart: Toggle Filing Badges",
    "Chart: Open Indicators",
    "Chart: Open Events",
    "Chart: Open Objects",
    "Chart: Toggle Focus Mode",
    "Chart: Pin Note on Date",
    "Chart: Toggle My Notes",
    "Open Note",
    "Notes: Toggle Reading View",
    "Notes: Toggle List Pane",
    "Notes: Save Now",
    "Notes: Focus Properties",
    "Notes: Add Link",
    "Settings: Save Changes",
    "Run Toast Action",
    "",  // Custom: its text
}};

// Indexed by the chart type's kind: a kind whose value is 5 reads "Hollow Candles". A new kind
// needs its label at the same position.
constexpr std::array<std::string_view, 8> kChartTypeLabels{
    {"Line", "Candles", "Area", "Bar", "OHLC", "Hollow Candles", "Baseline", "Log Line"}};

// Indexed by the tool's enum value, which nothing checks against the array's size, so a tool added
// to the enum needs its title here, in the same place.
constexpr std::array<std::string_view, 9> kToolTitles{{
    "Drawing: Cursor",
    "Drawing: Trend Line",
    "Drawing: Horizontal Line",
    "Drawing: Vertical Line",
    "Drawing: Rectangle",
    "Drawing: Parallel Channel",
    "Drawing: Fibonacci",
    "Drawing: Text",
    "Drawing: Measurement",
}};

// An action without text gives an empty string, so a Custom action then has an empty title and a
// settings category reads just "Settings: ".
std::string text_of(const core::keymap::KeymapAction& action) {
  const std::string* text = action.text();
  return text ? *text : std::string();
}
}  // namespace

std::string_view chart_type_label(const core::ChartType& type) {
  return kChartTypeLabels[static_cast<size_t>(type.kind)];
}

std::string_view draw_tool_title(core::keymap::DrawTool tool) {
  return kToolTitles[static_cast<size_t>(tool)];
}

std::string action_title(const core::keymap::KeymapAction& action) {
  switch (action.kind) {
    case Kind::OpenView:
    case Kind::Custom: return text_of(action);
    case Kind::OpenSettingsCategory: return "Settings: " + text_of(action);
    case Kind::ChartSetType: {
      const auto* type = std::get_if<core::ChartType>(&action.arg);
      // Without a chart type in the payload, the label is that of a default-constructed ChartType.
      return "Chart Type: " + std::string(chart_type_label(type ? *type : core::ChartType{}));
    }
    case Kind::ChartDrawTool: {
      const auto* tool = std::get_if<core::keymap::DrawTool>(&action.arg);
      // Without a tool in the payload, the title is the cursor's, "Drawing: Cursor".
      return std::string(draw_tool_title(tool ? *tool : core::keymap::DrawTool::Cursor));
    }
    case Kind::ChartCycleTab: {
      const auto* d = std::get_if<core::keymap::CycleDirection>(&action.arg);
      // The null test comes first, so an action without a direction reads "Next Chart Tab", as
      // does each direction but Backward.
      return d && *d == core::keymap::CycleDirection::Backward ? "Previous Chart Tab" : "Next Chart Tab";
    }
    // The kinds left blank in the table have their own cases above. A new kind whose title depends
    // on its payload needs a case too, or its blank entry is returned here.
    default: return std::string(kTitles[static_cast<size_t>(action.kind)]);
  }
}

}  // namespace vek::app::palette
