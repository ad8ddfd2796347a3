#pragma once
// What the chart page's rails and its chart-type slot hold: the drawing tools with the
// colour and delete buttons, the workspace tools (inspector tabs, the five layouts, saving
// to a file), the rail frames' parts (group, separator, collapse button, stub, tooltips),
// the colour list, and the chart-type button with its menu and baseline anchor page.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/components/empty_state.h"
#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/state/signals.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/keymap/keymap.h"

namespace vek::app::ui::chart_shell {

using KeymapSignal = app::components::KeymapSignal;
using Views = std::vector<QWidget*>;

// The parts both rails are made of.
toolkit::View* rail_group(const Views& children);
QWidget* rail_separator();
// Collapses the rail and writes "true" under its key when a writer is given.
QWidget* rail_collapse_button(std::string_view glyph, reactive::Signal<bool> collapsed,
                              app::chart_shell::Rail rail, app::chart_shell::SettingWriter writer);
// Hover tooltips opening after 600 ms: the name with the action's key (computed on opening),
// a fixed text in the tooltip label, a fixed text in the window's plain tooltip look.
QWidget* shortcut_tooltip(QWidget* view, std::string name, core::keymap::KeymapAction action,
                          KeymapSignal keymap);
QWidget* text_tooltip(QWidget* view, std::string text);
QWidget* plain_text_tooltip(QWidget* view, std::string text);

// A narrow page's stub: a click floats the built copy 4 below it (to its left for the tool
// rail, never nearer than 8 px to the window's edge), scrolling where the window is too short
// for it; a second click or the stub going away removes it.
void floating_copy(toolkit::View* stub, bool open_left, std::function<QWidget*()> build);

// The drawing column: the tools in four groups, the colour button and the delete button
// (which runs `delete_selected` when one is installed).
struct DrawingInputs {
  reactive::Signal<uint8_t> active_tool;
  reactive::Signal<std::optional<std::string>> drawing_color;
  state::Slot<void()> apply_color;      // read on each choice; none: nothing applied
  state::Slot<void()> delete_selected;  // read on each click; none: inert
  KeymapSignal keymap;
};
Views drawing_toolbar(const DrawingInputs& in);

// The colour list of the colour button's popover; a choice closes it through `close`.
QWidget* color_swatch_list(reactive::Signal<std::optional<std::string>> drawing_color,
                           state::Slot<void()> apply, std::function<void()> close);

// The workspace tools: the inspector tabs, the layouts, and the save button while an
// exporter is given.
struct ToolsInputs {
  app::chart::ChartPageState page;
  std::optional<app::window::ConfigWriteTarget> config_target;
  std::function<void(core::LayoutPreset)> set_layout;
  std::function<void()> save;  // empty: no save button
  KeymapSignal keymap;
};
Views workspace_tools(const ToolsInputs& in);

// The chart-type button of the selected pane; its menu sets the chart type through `set`.
QWidget* chart_type_button(reactive::Signal<std::optional<core::ChartWorkspace>> workspace,
                           reactive::Signal<state::PaneSelection> selection,
                           std::function<void(const core::ChartType&)> set, KeymapSignal keymap);
// The menu's content: the type list, or the baseline anchor page after "Baseline".
QWidget* chart_type_menu(std::function<void(const core::ChartType&)> choose,
                         reactive::Signal<core::ChartType> current, reactive::Signal<size_t> subjects,
                         std::function<void()> close);
// `editor`: the editor open at first (none when built from the menu).
QWidget* baseline_anchor_panel(std::function<void(const core::ChartType&)> pick, std::function<void()> close,
                               reactive::Signal<bool> anchor_page, uint8_t editor = 0);

}  // namespace vek::app::ui::chart_shell
