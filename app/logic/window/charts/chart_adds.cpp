/*
 * Changes chart workspaces held in the signals of AppState: the map of full workspaces, the
 * summary list beside it and the id of the current one. Adding a subject first makes sure the
 * current id names an entry in the map, then edits that entry in place, and copies it out so the
 * list and the save job see the same result. Opening a new workspace leaves the building to the
 * page request code and reads the result back through the current id. Signal reads here are
 * untracked, so a caller inside an effect does not subscribe to them.
 */
#include "app/logic/window/charts/chart_adds.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/logic/kit/charts/chart_defaults.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/frame/page_requests.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "reactive/reactive.h"

namespace vek::app::chart {

namespace {
core::Instant now_of(const data::Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
}

// Does nothing when there is no shared state or no save callback; the change then lives only in
// the signals.
void save(const state::AppState& s, const core::ChartWorkspace& ws) {
  if (!s.shared) return;
  if (const auto& saver = s.shared->callbacks.jobs.workspaces.save_workspace; saver && *saver) (*saver)(ws);
}

bool line_like(const core::ChartType& type) {
  return type.kind == core::ChartType::Kind::Line || type.kind == core::ChartType::Kind::LogLine;
}
}  // namespace

void add_to_chart(const state::AppState& s, const core::PaneSubject& subject, const data::Clock& clock) {
  const core::Instant now = now_of(clock);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
  std::optional<core::WorkspaceId> active = s.chart.current_workspace.get_untracked();
  // An id alone is not enough: the map must hold it too, because the update below uses map.at,
  // which throws on a missing key.
  const bool known =
      active && s.chart.workspaces.with_untracked([&](const auto& map) { return map.contains(*active); });
  if (!known) {
    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId::mint();
    ws.name = core::workspace::auto_workspace_name({});
    ws.panes.push_back(core::Pane{});
    ws.time_range = core::TimeRange{core::TimeRange::Kind::All};
    ws.auto_named = true;
    // The id is copied and the list filled before ws is moved into the map. The current id is set
    // last, so whoever reacts to it finds the workspace already there.
    active = ws.id;
    s.chart.workspace_list.update([&](std::vector<data::repo::WorkspaceSummary>& list) {
      list.push_back({ws.id, ws.name, seconds});
    });
    s.chart.workspaces.update([&](auto& map) { map.insert_or_assign(ws.id, std::move(ws)); });
    s.chart.current_workspace.set(active);
  }
  const std::optional<state::PaneSelection> selection =
      s.chart.pane_selections.with_untracked([&](const auto& map) -> std::optional<state::PaneSelection> {
        auto it = map.find(*active);
        if (it == map.end()) return std::nullopt;
        return it->second;
      });
  const charts::ChartDefaults defaults = s.prefs.config.with_untracked(
      [&](const core::config::LayeredConfig& layers) { return charts::load_chart_defaults(layers, now); });

  core::ChartWorkspace changed;
  bool present = false;
  s.chart.workspaces.update([&](auto& map) {
    core::ChartWorkspace& ws = map.at(*active);
    if (ws.panes.empty()) ws.panes.push_back(core::Pane{});
    // The selection may point past the panes that exist: primary 3 with two panes gives index 1.
    // The pane pushed above keeps size() - 1 from wrapping on an empty list.
    const size_t index = std::min(selection ? selection->primary : size_t{0}, ws.panes.size() - 1);
    core::Pane& pane = ws.panes[index];
    present = std::find(pane.symbols.begin(), pane.symbols.end(), subject) != pane.symbols.end();
    if (!present) {
      const bool first = pane.symbols.empty();
      pane.symbols.push_back(subject);
      if (first) {
        pane.chart_type = charts::pane_chart_type(defaults, ws.time_range, 1, now);
      } else if (!line_like(pane.chart_type)) {
        // The count includes the subject just pushed, so a second one asks for the type for 2
        // subjects.
        pane.chart_type = charts::pane_chart_type(defaults, ws.time_range, pane.symbols.size(), now);
      }
    }
    if (index == 0 && ws.auto_named) ws.name = core::workspace::auto_workspace_name(ws.panes[0].symbols);
    changed = ws;
  });
  // Done before the duplicate check returns, so a subject already present still brings up the
  // chart.
  window::switch_view(s.nav, state::View::Chart);
  // Nothing changed, nothing to save; said, so the key does not look dead.
  if (present) {
    if (subject.kind == core::PaneSubject::Kind::Ticker)
      toast::info(subject.text + " is already on this pane");
    else
      toast::info("Already on this pane");
    return;
  }
  s.chart.workspace_list.update([&](std::vector<data::repo::WorkspaceSummary>& list) {
    for (auto& entry : list)
      if (entry.id == changed.id) {
        entry.name = changed.name;
        entry.updated_at = seconds;
      }
  });
  save(s, changed);
}

// The request must run first, as it is what makes the workspace current. With no current id, or
// one the map lacks, nothing is saved.
void open_in_new_workspace(const state::AppState& s, const core::PaneSubject& subject,
                           const data::Clock& clock) {
  window::open_request_workspace(s, std::vector<core::PaneSubject>{subject}, clock);
  const std::optional<core::WorkspaceId> id = s.chart.current_workspace.get_untracked();
  if (!id) return;
  const std::optional<core::ChartWorkspace> ws =
      s.chart.workspaces.with_untracked([&](const auto& map) -> std::optional<core::ChartWorkspace> {
        auto it = map.find(*id);
        if (it == map.end()) return std::nullopt;
        return it->second;
      });
  if (ws) save(s, *ws);
}

}  // namespace vek::app::chart
