#pragma once
// What the chart page's two rails hold, without a display: the drawing tools in their four
// groups with their keys, the colour text a drawing swatch reads, the named colours of the
// colour list, the workspace tools (inspector tabs, the five layouts),
// and the collapsed rail's stub glyph.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/records.h"
#include "core/chart/workspace.h"
#include "core/keymap/keymap.h"
#include "core/theme/color.h"

namespace vek::app::drawing_toolbar {

// A page action read when a button is clicked; none while the page offers none.
using PageAction = std::shared_ptr<const std::function<void()>>;

struct ToolRecord {
  std::string_view glyph;
  std::string_view name;
  uint8_t tool = 0;  // 0: the pointer
};
// The tools in index order (the value is the index).
extern const std::array<ToolRecord, 9> kTools;
// Group N's first tool index; the groups are 0, 1-3, 4-6 and 7-8.
inline constexpr std::array<uint8_t, 4> kGroupStarts = {0, 1, 4, 7};

// Clearing the tool for the pointer, drawing with the tool for the others.
core::keymap::KeymapAction tool_action(uint8_t tool);
// "Name · key" when the action is bound, the name alone otherwise.
std::string shortcut_tooltip_text(std::string_view name, const core::keymap::KeymapAction& action,
                                  const core::keymap::Keymap& keymap);

// A click on a tool button: the tool becomes the active one (again, if it already was).
void choose_tool(reactive::Signal<uint8_t> active, uint8_t tool);

// The delete button's handler, read when it is clicked; none does nothing.
void run_if_present(const PageAction& handler);

}  // namespace vek::app::drawing_toolbar

namespace vek::app::chart_shell {

// The drawing rail's stub shows the active tool; past the last one, the measurement glyph.
std::string_view stub_glyph(uint8_t tool);

// A floating copy of a rail: the 44 px rail, as wide as its stub, inside the popover card's
// 8 px padding and 1 px border; the card sits that far left of the tools stub, 4 px apart.
inline constexpr double kFloatingWidth = 44 + 2 * 8 + 2 * 1;

// --- the colour list ------------------------------------------------------------------------

struct Swatch {
  std::string_view name;
  std::optional<std::string_view> text;  // none: the default colour
};
extern const std::array<Swatch, 7> kSwatches;
// A row's click: the colour (none for the default) becomes the drawing colour, the apply
// action runs once when one is installed, then the list closes.
void choose_swatch(const Swatch& swatch, reactive::Signal<std::optional<std::string>> drawing_color,
                   const drawing_toolbar::PageAction& apply, const std::function<void()>& close);

// --- the workspace tools --------------------------------------------------------------------

struct InspectorButton {
  state::InspectorTab tab;
  std::string_view glyph;
  std::string_view name;
  core::keymap::KeymapAction::Kind action;
};
extern const std::array<InspectorButton, 3> kInspectorButtons;
// Highlighted while the inspector is open on the button's tab.
bool inspector_button_selected(bool open, state::InspectorTab current, state::InspectorTab tab);

struct LayoutButton {
  core::LayoutPreset preset;
  std::string_view tooltip;
};
extern const std::array<LayoutButton, 5> kLayoutButtons;
// The preset's icon: rows of cells, each number the cells of a column in that row's place
// (Three is one cell, then a column of two).
std::vector<std::vector<uint8_t>> layout_icon_cells(core::LayoutPreset preset);

// --- styles -----------------------------------------------------------------------------------

// The glyph of a rail button (its box is `theme::tool_toggle_button_style`): body size, the
// accent while selected, else secondary.
theme::StyleRecord rail_glyph_style(bool selected);
// The delete button: secondary text, the negative colour and BgHover under the pointer.
theme::StyleRecord delete_button_style();
// Its wastebasket, drawn in the button's colour (the window's fonts lack the character).
std::string_view delete_icon_svg();
theme::StyleRecord delete_icon_style();
// 28 by 1 in BorderSubtle, 2 above and below.
theme::StyleRecord rail_separator_style();
// The collapsed rail's 44 by 32 stub: BorderFocus and BgHover under the pointer.
theme::StyleRecord stub_style();
// A layout icon's 18 px area, its rows and columns 1.5 apart, and one outlined cell.
theme::StyleRecord layout_icon_style();
theme::StyleRecord layout_icon_line_style(bool row);
theme::StyleRecord layout_icon_cell_style();
// The colour button's 18 px swatch: the drawing colour, the accent when it does not read.
theme::StyleRecord color_button_swatch_style(const std::optional<std::string>& color);
// The colour list and its rows: a 12 px swatch (TextSecondary for the default) and the name.
theme::StyleRecord swatch_list_style();
theme::StyleRecord swatch_row_style();
theme::StyleRecord swatch_chip_style(const Swatch& swatch);

}  // namespace vek::app::chart_shell
