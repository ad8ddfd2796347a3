#pragma once
// The window state of the chart requests and the chart page's shell side.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/drawing.h"
#include "core/chart/time_range.h"
#include "core/chart/workspace.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "data/repo/workspaces.h"

namespace vek::app::state {

inline constexpr uint8_t kChartSidePanelClosed = 2;
inline constexpr uint8_t kNoDocumentation = 255;

// A point on a pane's chart: a date-time and a price.
struct ChartPoint {
  core::Instant time{};
  core::Decimal price;
  friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// One pane's drawing lists before its edits (newest last) and after its undos.
struct DrawingHistory {
  std::vector<std::vector<core::Drawing>> undo;  // at most 100
  std::vector<std::vector<core::Drawing>> redo;
  friend bool operator==(const DrawingHistory&, const DrawingHistory&) = default;
};

enum class CalendarTarget : uint8_t { None, Start, End };

// Chart requests and the chart page's shell-side state.
struct ChartState {
  Signal<TimeRange> range;
  Signal<uint8_t> side_panel;
  Signal<std::optional<std::string>> symbol_request;
  Signal<std::optional<std::vector<std::string>>> symbols_request;
  Signal<bool> inspector_open;
  Signal<InspectorTab> inspector_tab;
  Signal<std::map<core::WorkspaceId, PaneSelection>> pane_selections;  // never persisted
  Signal<bool> drawings_rail_collapsed;
  Signal<bool> tools_rail_collapsed;
  Signal<bool> legend_hidden;
  // The chart page's workspaces: the tab row's list, the workspaces by id, the one shown.
  Signal<std::vector<data::repo::WorkspaceSummary>> workspace_list;
  Signal<std::map<core::WorkspaceId, core::ChartWorkspace>> workspaces;
  Signal<std::optional<core::WorkspaceId>> current_workspace;
  // Work the chart page takes up when it next shows: a symbol pair to compare and a pane
  // to add. A one-symbol chart request drops both, since it opens a workspace of its own.
  Signal<std::optional<std::pair<std::string, std::string>>> pending_pair;
  Signal<std::optional<core::Pane>> pending_pane;
  Signal<bool> focus_mode;
  Signal<uint8_t> drawing_tool;                      // 0: none, else the keymap's DrawTool position + 1
  Signal<DrawingSelection> drawing_selection;        // the selected drawings of each pane
  Signal<std::optional<ChartNoteDraft>> note_draft;  // the inspector's new note on a date
  // The date-time each pane's crosshair rests on, and the instant the chart view's shared
  // interaction holds (seconds since the Unix epoch).
  Signal<std::map<PaneKey, PaneDateTime>> pane_dates;
  Signal<std::optional<double>> crosshair_instant;
  // Copied drawings, the chart point each pane's paste lands on, the colour new and
  // recoloured drawings take (none: the default) and each pane's undo and redo stacks.
  Signal<std::vector<core::Drawing>> drawing_clipboard;
  Signal<std::map<PaneKey, ChartPoint>> paste_points;
  Signal<std::optional<std::string>> drawing_color;
  Signal<std::map<PaneKey, DrawingHistory>> drawing_history;
  // The indicator whose documentation shows (its kind's position; kNoDocumentation: none).
  Signal<uint8_t> documentation_kind;
  Signal<bool> indicator_docs_open;
  // The focused pane's indicator whose settings the Indicators tab opens (its place in the
  // pane's list); the tab clears it once taken.
  Signal<std::optional<size_t>> indicator_edit_request;
  // The range calendar: which bound it edits and the first day of the month it shows.
  Signal<CalendarTarget> calendar_target;
  Signal<std::optional<core::Date>> calendar_month;
  // The range the calendar edits (the chart page keeps it in step) and where a picked
  // range goes: (pane index, -1 for every selected pane; range; broadcast). Empty: a pick
  // only closes the calendar.
  Signal<core::TimeRange> calendar_range;
  Signal<Slot<void(int64_t, const core::TimeRange&, bool)>> calendar_on_pick;
  // Where All starts in the calendar: the first plotted day of the pane that opened it.
  Signal<std::optional<core::Date>> calendar_first_day;
  // The sidebar's inline rename: the workspace whose row edits its name, and the text.
  Signal<std::optional<core::WorkspaceId>> renaming_workspace;
  Signal<std::string> rename_text;
  // The chart page's reset of its previewed and dragged windows, while the page is built;
  // null: none.
  Signal<std::shared_ptr<const std::function<void()>>> window_reset;
};

}  // namespace vek::app::state
