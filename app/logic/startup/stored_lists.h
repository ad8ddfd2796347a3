#pragma once
// The window's lists of what is stored beside the portfolio: the chart workspaces and the
// saved holdings views. Read on any thread, put in the window's state on its thread: at
// start-up, and again after a write that replaces the data (the demo load), so the pages
// show them at once rather than after a restart.

#include <functional>
#include <map>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "core/chart/workspace.h"
#include "data/repo/workspaces.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::startup {

// Every stored workspace that loads, in the store's order; a listing that fails reads as
// none.
struct StoredWorkspaces {
  std::vector<data::repo::WorkspaceSummary> list;
  std::map<core::WorkspaceId, core::ChartWorkspace> loaded;
};
StoredWorkspaces read_chart_workspaces(const data::SqliteRepository& repo);

struct StoredLists {
  StoredWorkspaces workspaces;
  std::vector<state::SavedViewRow> saved_views;
};
StoredLists read_stored_lists(const data::SqliteRepository& repo);

// Puts the lists in the window. The shown workspace stays when it is still stored, else the
// first one shows; no stored workspace leaves the window's as they are.
void apply_stored_lists(const state::AppState& s, StoredLists lists);

// What a worker runs after such a write: reads the lists and answers with their apply,
// for the window's thread. Holds the repository weakly and the state without its shared
// handles (the closure is kept in them).
std::function<std::function<void()>()> stored_lists_reload(std::weak_ptr<data::SqliteRepository> repo,
                                                           state::AppState s);

}  // namespace vek::app::startup
