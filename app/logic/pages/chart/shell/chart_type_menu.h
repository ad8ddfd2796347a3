#pragma once
// The chart-type button and its menu, without a display: the button's label and tooltip,
// the type shown for the selected pane, the menu's eight rows with their highlight and
// dimming, what a row's click does, and the baseline anchor page's choices and editors.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "core/chart/chart_type.h"
#include "core/chart/workspace.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::chart_type_menu {

// "Line", "Candles", "Hollow Candles", "Area", "Baseline" (any anchor), "Log Line", "OHLC", "Bar".
std::string_view type_label(const core::ChartType& type);

// The rows in menu order; the Baseline row is anchored at the range start.
extern const std::array<core::ChartType, 8> kRows;

// The exact type, anchor included; a Baseline of another anchor highlights no row.
bool row_selected(const core::ChartType& row, const core::ChartType& current);
// More than one subject leaves only the line types.
bool row_disabled(const core::ChartType& row, size_t subjects);

// What a row's click did.
enum class RowClick : uint8_t { Ignored, AnchorPage, Chosen };
// Dimmed: nothing; Baseline: the anchor page opens; any other: chosen, then the menu closes.
RowClick click_row(const core::ChartType& row, size_t subjects, reactive::Signal<bool> anchor_page,
                   const std::function<void(const core::ChartType&)>& choose,
                   const std::function<void()>& close);

// The selected pane's type; Line without a workspace or past the last pane.
core::ChartType pane_type(const std::optional<core::ChartWorkspace>& workspace, size_t pane);
// The selected pane's plotted subjects; 0 without one.
size_t pane_subjects(const std::optional<core::ChartWorkspace>& workspace, size_t pane);

// "Chart type", with " · " and the key of cycling the type forward when it is bound.
std::string button_tooltip(const core::keymap::Keymap& keymap);

// --- the baseline anchor page ------------------------------------------------------------------

// Which editor shows: 0 none, 1 the date, 2 the value.
inline constexpr uint8_t kNoEditor = 0;
inline constexpr uint8_t kDateEditor = 1;
inline constexpr uint8_t kValueEditor = 2;
// An option's click: its editor opens, or closes when it is the one open.
void toggle_editor(reactive::Signal<uint8_t> mode, uint8_t editor);

core::ChartType baseline(core::BaselineAnchor anchor);
// "Range start" and "First bar": the Baseline of that anchor is picked, then the menu closes.
void pick_anchor(core::BaselineAnchor::Kind kind, const std::function<void(const core::ChartType&)>& pick,
                 const std::function<void()>& close);
// The editors' commits: a date ("%Y-%m-%d", else "%m/%d/%Y") or a number, blanks trimmed;
// picked, then the menu closes. A text that does not read does nothing. Returns whether it
// was picked.
bool commit_date(std::string_view text, const std::function<void(const core::ChartType&)>& pick,
                 const std::function<void()>& close);
bool commit_value(std::string_view text, const std::function<void(const core::ChartType&)>& pick,
                  const std::function<void()>& close);

// --- styles -----------------------------------------------------------------------------------

// The button: 6 apart, padding 8 by 4, the surface, a BorderSubtle border (BorderFocus under
// the pointer), radius 4.
theme::StyleRecord button_style();
// A row: body size, padding 10 by 6, radius 4; dimmed rows show TextPrimary at 40 % and no
// hover; the selected row the accent on BgSelected.
theme::StyleRecord row_style(bool disabled, bool selected);
theme::StyleRecord list_style();
// The anchor page: its column, header, back button, title and options.
theme::StyleRecord anchor_page_style();
theme::StyleRecord anchor_header_style();
theme::StyleRecord back_button_style();
theme::StyleRecord anchor_title_style();
theme::StyleRecord option_style();

}  // namespace vek::app::chart_type_menu
