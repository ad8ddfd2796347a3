/*
 * Builds the chart workspaces of a run as local values and hands them to the app state in three
 * sets at the end. Database work goes through the runtime handle: one blocking read and, when
 * nothing loaded, one blocking save of the default. The map is never published empty, whether or
 * not that save succeeds.
 */
#include "app/logic/startup/chart_workspaces.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/logic/pages/chart/workspace.h"
#include "app/logic/startup/stored_lists.h"
#include "app/logic/window/state/app_state.h"
#include "data/repo/repository.h"
#include "data/repo/workspaces.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
constexpr std::string_view kWorkspaceLogTarget = "vek";
}  // namespace

core::ChartWorkspace default_chart_workspace() {
  core::Pane pane = workspace::blank_pane(core::ChartType{core::ChartType::Kind::Area});
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId::mint();
  ws.name = core::workspace::auto_workspace_name({});
  ws.layout = core::LayoutPreset::Single;
  ws.interval.kind = core::Interval::Kind::Daily;
  ws.time_range.kind = core::TimeRange::Kind::All;
  ws.auto_named = true;
  ws.panes.push_back(std::move(pane));
  return ws;
}

void load_chart_workspaces(const state::AppState& s, const std::shared_ptr<data::SqliteRepository>& repo,
                           const data::RuntimeHandle& runtime) {
  const data::SqliteRepository& store = *repo;
  // A listing that fails counts as an empty store.
  StoredWorkspaces stored = runtime.block_on([&] { return read_chart_workspaces(store); });
  std::vector<data::repo::WorkspaceSummary> list = std::move(stored.list);
  std::map<core::WorkspaceId, core::ChartWorkspace> loaded = std::move(stored.loaded);
  std::optional<core::WorkspaceId> active;
  if (!list.empty()) active = list.front().id;
  // Tests what loaded, not what is listed: should summaries be listed with none of them loaded,
  // the default joins them at the end and replaces the front one as active.
  if (loaded.empty()) {
    core::ChartWorkspace ws = default_chart_workspace();
    auto saved = runtime.block_on([&] { return data::repo::save_workspace(store, ws); });
    // Unsaved, it still serves this run.
    if (!saved) log::error(kWorkspaceLogTarget, "failed to seed default workspace: " + saved.error().fmt());
    const auto now = std::chrono::floor<std::chrono::seconds>(runtime.clock().wall());
    // Takes the id and name before ws is moved into the map. The time is cut to whole seconds, so
    // 12:00:00.750 is listed as 12:00:00.
    list.push_back({ws.id, ws.name, std::chrono::time_point_cast<std::chrono::nanoseconds>(now)});
    active = ws.id;
    loaded.insert_or_assign(ws.id, std::move(ws));
  }
  s.chart.workspace_list.set(std::move(list));
  s.chart.workspaces.set(std::move(loaded));
  // Set last, so whatever reacts to the shown id finds its workspace already in the map.
  s.chart.current_workspace.set(std::move(active));
}

}  // namespace vek::app::startup
