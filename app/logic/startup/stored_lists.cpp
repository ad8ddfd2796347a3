/*
 * Carries the stored chart workspaces and saved views from the database to the window in two
 * steps: a read that builds a plain StoredLists, and an apply that writes the signals in one
 * batch. The reload joins them, reading when called and returning the apply for the window's
 * thread to run.
 */
#include "app/logic/startup/stored_lists.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/window/effects/saved_views_store.h"
#include "data/repo/repository.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::startup {

StoredWorkspaces read_chart_workspaces(const data::SqliteRepository& repo) {
  StoredWorkspaces out;
  auto listed = data::repo::list_workspaces(repo);
  if (!listed) return out;
  for (const auto& summary : *listed) {
    auto ws = data::repo::load_workspace(repo, summary.id);
    if (!ws) {
      // A workspace that fails to load is left out of both containers, so every id in the list
      // also has an entry in the map. The apply step relies on this when it shows the first listed
      // one.
      log::warn("vek", "failed to load workspace " + summary.id.str() + ": " + ws.error().fmt());
      continue;
    }
    out.loaded.insert_or_assign(summary.id, std::move(*ws));
    out.list.push_back(summary);
  }
  return out;
}

StoredLists read_stored_lists(const data::SqliteRepository& repo) {
  return {read_chart_workspaces(repo),
          window::read_saved_view_rows(repo).value_or(std::vector<state::SavedViewRow>())};
}

void apply_stored_lists(const state::AppState& s, StoredLists lists) {
  reactive::batch([&] {
    if (!lists.workspaces.list.empty()) {
      const auto current = s.chart.current_workspace.get_untracked();
      const bool kept = current && lists.workspaces.loaded.contains(*current);
      // Chosen before the moves below, which empty the list it may be taken from.
      const core::WorkspaceId shown = kept ? *current : lists.workspaces.list.front().id;
      s.chart.workspace_list.set(std::move(lists.workspaces.list));
      s.chart.workspaces.set(std::move(lists.workspaces.loaded));
      if (!kept) s.chart.current_workspace.set(shown);
    }
    if (lists.saved_views != s.holdings.saved_views.get_untracked())
      s.holdings.saved_views.set(std::move(lists.saved_views));
  });
}

std::function<std::function<void()>()> stored_lists_reload(std::weak_ptr<data::SqliteRepository> repo,
                                                           state::AppState s) {
  // The window's callbacks keep this closure: its copy of the state leaves out their handles,
  // which would otherwise keep themselves alive.
  s.shared.reset();
  return [repo = std::move(repo), s = std::move(s)]() -> std::function<void()> {
    const auto held = repo.lock();
    if (!held) return nullptr;
    auto lists = std::make_shared<StoredLists>(read_stored_lists(*held));
    // Meant to run once, because it moves the lists out of their shared holder.
    return [s, lists] { apply_stored_lists(s, std::move(*lists)); };
  };
}

}  // namespace vek::app::startup
