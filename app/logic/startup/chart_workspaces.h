#pragma once
// The chart workspaces a run starts with: every stored one that still loads, the most
// recently saved of them shown; a fresh default workspace, stored, when none loads.

#include <memory>

#include "app/logic/window/state/app_state.h"
#include "core/chart/workspace.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::startup {

// "Unnamed workspace": one Area pane over the whole range of daily bars, with a new id.
core::ChartWorkspace default_chart_workspace();

// Fills the workspace list, the loaded workspaces and the shown one. Blocks on each store
// call in turn: call it from outside the runtime's workers.
void load_chart_workspaces(const state::AppState& s, const std::shared_ptr<data::SqliteRepository>& repo,
                           const data::RuntimeHandle& runtime);

}  // namespace vek::app::startup
