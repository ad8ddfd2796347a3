/*
 * Supplies the fixed tables, click handling and styles behind the chart page's rails. The tables
 * pair glyphs, names or colours with the values that clicks and key bindings use, and small
 * functions turn an entry into a keymap action, a tooltip or a signal write. The active tool and
 * the drawing colour live in signals passed in by the caller, so nothing here holds mutable state.
 * Click functions check that a signal is alive and a handler is present before using them. The
 * style functions build a fresh record on every call, taking their colours from theme tokens.
 */
#include "app/logic/pages/chart/shell/rails.h"

#include <algorithm>

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::drawing_toolbar {

// An entry's position must equal its tool value: stub_glyph indexes the table by tool, and
// kGroupStarts cuts it into groups by position. Inserting a tool in the middle therefore means
// renumbering the entries after it and adjusting the group starts and the limits of 8 used below.
const std::array<ToolRecord, 9> kTools = {{
    {"↖", "Cursor", 0},
    {"╱", "Trend line", 1},
    {"─", "Horizontal line", 2},
    {"│", "Vertical line", 3},
    {"□", "Rectangle", 4},
    {"∥", "Parallel channel", 5},
    {"F", "Fibonacci", 6},
    {"T", "Text", 7},
    {"⇔", "Measurement", 8},
}};

// Tool 0 has no drawing mode, so it maps to the action that clears the tool. Other values are cast
// straight to DrawTool, which ties that enum's numbering to kTools; the cap turns 12 into 8,
// keeping the cast within the table's range.
core::keymap::KeymapAction tool_action(uint8_t tool) {
  using core::keymap::KeymapAction;
  if (tool == 0) return KeymapAction::plain(KeymapAction::Kind::ChartClearTool);
  return KeymapAction::draw_tool(static_cast<core::keymap::DrawTool>(std::min<uint8_t>(tool, 8)));
}

std::string shortcut_tooltip_text(std::string_view name, const core::keymap::KeymapAction& action,
                                  const core::keymap::Keymap& keymap) {
  return app::components::label_with_detail(name, keymap::shortcut_for_action(action, keymap.bindings));
}

// Writes the signal only when the tool differs, so clicking the active tool sets nothing. The
// untracked read keeps a caller running inside an effect from subscribing to the signal.
void choose_tool(reactive::Signal<uint8_t> active, uint8_t tool) {
  if (active.is_alive() && active.get_untracked() != tool) active.set(tool);
}

// Two levels can be empty: the shared pointer when no action is offered, and the function it
// points to. Calling an empty std::function would throw.
void run_if_present(const PageAction& handler) {
  if (handler && *handler) (*handler)();
}

}  // namespace vek::app::drawing_toolbar

namespace vek::app::chart_shell {

// The cap keeps the index inside the nine entries: 8 and 200 both give the measurement glyph.
std::string_view stub_glyph(uint8_t tool) {
  return drawing_toolbar::kTools[std::min<uint8_t>(tool, 8)].glyph;
}

const std::array<Swatch, 7> kSwatches = {{
    {"Blue", "#3B82F6"},
    {"Red", "#EF4444"},
    {"Green", "#10B981"},
    {"Amber", "#F59E0B"},
    {"Purple", "#8B5CF6"},
    {"White", "#E5E7EB"},
    {"Default", std::nullopt},
}};

// The colour is stored before the apply action runs, so an action that reads the signal finds the
// new choice, and closing comes last. The text is copied into a string because the swatch holds
// just a view. A dead signal skips the store, but apply and close still run.
void choose_swatch(const Swatch& swatch, reactive::Signal<std::optional<std::string>> drawing_color,
                   const drawing_toolbar::PageAction& apply, const std::function<void()>& close) {
  if (drawing_color.is_alive())
    drawing_color.set(swatch.text ? std::optional<std::string>(std::string(*swatch.text)) : std::nullopt);
  drawing_toolbar::run_if_present(apply);
  if (close) close();
}

const std::array<InspectorButton, 3> kInspectorButtons = {{
    {state::InspectorTab::Indicators, "ƒ", "Indicators",
     core::keymap::KeymapAction::Kind::ChartOpenIndicators},
    {state::InspectorTab::Events, "◉", "Events", core::keymap::KeymapAction::Kind::ChartOpenEvents},
    {state::InspectorTab::Objects, "≡", "Objects", core::keymap::KeymapAction::Kind::ChartOpenObjects},
}};

bool inspector_button_selected(bool open, state::InspectorTab current, state::InspectorTab tab) {
  return open && current == tab;
}

const std::array<LayoutButton, 5> kLayoutButtons = {{
    {core::LayoutPreset::Single, "Single pane"},
    {core::LayoutPreset::TwoHorizontal, "Two panes side by side"},
    {core::LayoutPreset::TwoVertical, "Two panes stacked"},
    {core::LayoutPreset::Three, "One left, two right"},
    {core::LayoutPreset::TwoByTwo, "Two by two grid"},
}};

std::vector<std::vector<uint8_t>> layout_icon_cells(core::LayoutPreset preset) {
  using L = core::LayoutPreset;
  switch (preset) {
    case L::Single: return {{1}};
    case L::TwoHorizontal: return {{1, 1}};
    case L::TwoVertical: return {{1}, {1}};
    // One row with two columns: a single cell on the left and two stacked cells on the right.
    // TwoByTwo instead uses two rows of two single-cell columns.
    case L::Three: return {{1, 2}};
    case L::TwoByTwo: return {{1, 1}, {1, 1}};
  }
  // Reached by a preset value that matches no case; it draws as a single pane.
  return {{1}};
}

using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

namespace {}  // namespace

StyleRecord rail_glyph_style(bool selected) {
  StyleRecord s = theme::body_secondary_style();
  s.color = theme::color(selected ? T::TextAccent : T::TextSecondary);
  return s;
}

// The hover record starts from the shared hover background and adds the negative text colour, so
// both change together under the pointer.
StyleRecord delete_button_style() {
  StyleRecord s = theme::tool_toggle_button_style(false);
  s.color = theme::color(T::TextSecondary);
  StyleRecord h = theme::hover_background_style();
  h.color = theme::color(T::TextNegative);
  s.hover = h;
  return s;
}

// The strokes use currentColor, so the icon follows the button's text colour, including the change
// on hover, without a second drawing.
std::string_view delete_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M4 7h16"/>)"
         R"(<path d="M9 7V4h6v3"/><path d="M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12"/>)"
         R"(<path d="M10 11v6"/><path d="M14 11v6"/></svg>)";
}

StyleRecord delete_icon_style() {
  StyleRecord s;
  s.width = Length::px(16);
  s.height = Length::px(16);
  s.flex_shrink = 0;
  return s;
}

StyleRecord rail_separator_style() {
  StyleRecord s;
  s.width = Length::px(28);
  s.height = Length::px(1);
  s.flex_shrink = 0;
  s.margin.top = 2;
  s.margin.bottom = 2;
  s.background = theme::color(T::BorderSubtle);
  return s;
}

StyleRecord stub_style() {
  StyleRecord s;
  s.width = Length::px(44);
  s.height = Length::px(32);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = 2;
  s.column_gap = 2;
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  // The hover border has the same width of 1 as the resting one, so hovering recolours the outline
  // without moving the content.
  StyleRecord h = theme::hover_background_style();
  h.set_border(1, theme::color(T::BorderFocus));
  s.hover = h;
  return s;
}

StyleRecord layout_icon_style() {
  StyleRecord s;
  s.width = Length::px(18);
  s.height = Length::px(18);
  s.flex_shrink = 0;
  s.row_gap = 1.5;
  s.column_gap = 1.5;
  return s;
}

StyleRecord layout_icon_line_style(bool) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  // Zero minimums let the line shrink below its content's size, so the cells divide the small icon
  // area instead of overflowing it.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  s.row_gap = 1.5;
  s.column_gap = 1.5;
  return s;
}

StyleRecord layout_icon_cell_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  s.set_border(1.2, theme::color(T::TextSecondary));
  s.radius = 1;
  return s;
}

namespace {

// Falls back to the theme token both when there is no text and when the text does not parse as a
// hex colour, so a bad stored colour still paints something.
theme::Color swatch_fill(std::optional<std::string_view> text, T fallback) {
  if (text)
    if (const auto c = theme::parse_hex_color(*text)) return *c;
  return theme::color(fallback);
}

}  // namespace

StyleRecord color_button_swatch_style(const std::optional<std::string>& color) {
  StyleRecord s;
  s.width = Length::px(18);
  s.height = Length::px(18);
  s.flex_shrink = 0;
  s.radius = 3;
  // The view points into the caller's string, which outlives the call; the resulting style keeps a
  // colour, not the view.
  s.background = swatch_fill(color ? std::optional<std::string_view>(*color) : std::nullopt, T::TextAccent);
  return s;
}

StyleRecord swatch_list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 1;
  s.column_gap = 1;
  return s;
}

StyleRecord swatch_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.row_gap = 8;
  s.set_padding(8, 4);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover = theme::hover_background_style();
  return s;
}

// The Default swatch has no text and so shows TextSecondary here, while the colour button shows
// TextAccent for the same missing colour.
StyleRecord swatch_chip_style(const Swatch& swatch) {
  StyleRecord s;
  s.width = Length::px(12);
  s.height = Length::px(12);
  s.flex_shrink = 0;
  s.radius = 3;
  s.background = swatch_fill(swatch.text, T::TextSecondary);
  s.set_border(1, theme::color(T::BorderDefault));
  return s;
}

}  // namespace vek::app::chart_shell
