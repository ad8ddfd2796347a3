#pragma once
// The chart page's shared state: the page's own signals, made when the page is built,
// beside the window-wide ones it takes from the application state (those outlive the page).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/signals.h"
#include "core/config/config.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::chart {

// A pane's pointer as the crosshair channel carries it.
struct PointerMessage {
  uint8_t kind = 0;  // 1: a move
  double x = 0;
  double time = 0;
  double value = 0;
  size_t pane = 0;
  friend bool operator==(const PointerMessage&, const PointerMessage&) = default;
};

// A pending text annotation: where it starts and its font size.
struct TextEntry {
  double x = 0;
  double y = 0;
  double font_size = 12;
  friend bool operator==(const TextEntry&, const TextEntry&) = default;
};

// What a secondary press on a pane targets.
struct ContextTarget {
  size_t pane = 0;
  std::optional<double> time;
  friend bool operator==(const ContextTarget&, const ContextTarget&) = default;
};

struct PagePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// The crosshair of the page: a time and a value, none while no pane is hovered.
struct PageCrosshair {
  double time = 0;
  double value = 0;
  friend bool operator==(const PageCrosshair&, const PageCrosshair&) = default;
};

struct ChartPageState {
  // Taken from the application state.
  state::Signal<std::optional<core::WorkspaceId>> current_workspace_id;
  state::Signal<std::map<core::WorkspaceId, core::ChartWorkspace>> open_workspaces;
  state::Signal<std::vector<data::repo::WorkspaceSummary>> workspace_list;
  state::Signal<core::config::LayeredConfig> config;
  state::Signal<state::DrawingSelection> selected_drawings;
  state::Signal<std::vector<core::Drawing>> drawing_clipboard;
  state::Signal<std::map<state::PaneKey, state::ChartPoint>> paste_points;
  state::Signal<std::map<state::PaneKey, state::DrawingHistory>> drawing_history;
  state::Signal<std::optional<std::string>> drawing_color;
  state::Signal<uint8_t> active_tool;  // 0: the pointer
  state::Signal<bool> inspector_open;
  state::Signal<state::InspectorTab> inspector_tab;
  state::Signal<std::optional<state::ChartNoteDraft>> pending_note;
  state::Signal<bool> tools_rail_collapsed;
  state::Signal<bool> drawing_rail_collapsed;
  state::Signal<bool> legend_hidden;
  state::Signal<state::SeriesCache> price_history;

  // The page's own.
  state::Signal<std::optional<core::ChartWorkspace>> workspace;  // the one shown
  state::Signal<state::PaneSelection> selection;
  state::Signal<core::TimeRange> page_time_range;
  state::Signal<bool> page_narrow;  // narrower than 900 px: the rails float
  state::Signal<bool> legend_forced_compact;
  state::Signal<std::optional<PageCrosshair>> crosshair;
  state::Signal<std::optional<std::pair<double, double>>> crosshair_span;
  state::Signal<bool> crosshair_active;
  state::Signal<std::optional<PointerMessage>> crosshair_channel;
  state::Signal<bool> hover_reset;
  state::Signal<bool> control_box;
  state::Signal<std::optional<ContextTarget>> context_target;
  state::Signal<std::optional<PagePoint>> context_position;
  state::Signal<std::optional<TextEntry>> text_entry;
  state::Signal<std::shared_ptr<const events_store::EventsStore>> events;
  // Each pane view's callback, by pane index.
  std::shared_ptr<std::map<size_t, std::function<void()>>> pane_callbacks =
      std::make_shared<std::map<size_t, std::function<void()>>>();
  // Persists a UI setting (dotted key, text); empty: none.
  state::Slot<void(const std::string&, const std::string&)> setting_writer;
};

// The page's state over the window's: the shared members are the window's signals, the
// page's own start empty (the selection on the first pane, the range the window's).
ChartPageState make_page_state(const state::AppState& s);

}  // namespace vek::app::chart
