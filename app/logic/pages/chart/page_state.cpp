/*
 * Assembles the chart page's state in two steps: it first takes over the window's signals, then
 * creates the page's own with their starting values. Code holding the result reads and writes both
 * kinds alike, but only the first kind is shared with the window.
 */
#include "app/logic/pages/chart/page_state.h"

#include "app/logic/window/state/app_state.h"
namespace vek::app::chart {

ChartPageState make_page_state(const state::AppState& s) {
  using reactive::create_signal;
  ChartPageState p;
  p.current_workspace_id = s.chart.current_workspace;
  p.open_workspaces = s.chart.workspaces;
  p.workspace_list = s.chart.workspace_list;
  p.config = s.prefs.config;
  p.selected_drawings = s.chart.drawing_selection;
  p.drawing_clipboard = s.chart.drawing_clipboard;
  p.paste_points = s.chart.paste_points;
  p.drawing_history = s.chart.drawing_history;
  p.drawing_color = s.chart.drawing_color;
  p.active_tool = s.chart.drawing_tool;
  p.inspector_open = s.chart.inspector_open;
  p.inspector_tab = s.chart.inspector_tab;
  p.pending_note = s.chart.note_draft;
  p.tools_rail_collapsed = s.chart.tools_rail_collapsed;
  p.drawing_rail_collapsed = s.chart.drawings_rail_collapsed;
  p.legend_hidden = s.chart.legend_hidden;
  p.price_history = s.history.series;

  // The initial values spell out their optional type because the signal's type is deduced from
  // them.
  p.workspace = create_signal(std::optional<core::ChartWorkspace>());
  p.selection = create_signal(state::single_pane(0));
  // The window's preset enum shares the chart range's variant order.
  p.page_time_range = create_signal(core::TimeRange{
      static_cast<core::TimeRange::Kind>(s.chart.range.get_untracked()), core::Date{}, core::Date{}});
  p.page_narrow = create_signal(false);
  p.legend_forced_compact = create_signal(false);
  p.crosshair = create_signal(std::optional<PageCrosshair>());
  p.crosshair_span = create_signal(std::optional<std::pair<double, double>>());
  p.crosshair_active = create_signal(false);
  p.crosshair_channel = create_signal(std::optional<PointerMessage>());
  p.hover_reset = create_signal(false);
  p.control_box = create_signal(false);
  p.context_target = create_signal(std::optional<ContextTarget>());
  p.context_position = create_signal(std::optional<PagePoint>());
  p.text_entry = create_signal(std::optional<TextEntry>());
  // Starts as a null pointer, so readers must test it before use.
  p.events = create_signal(std::shared_ptr<const events_store::EventsStore>());
  return p;
}

}  // namespace vek::app::chart
