/*
 * Creates, copies, renames, removes and exports chart workspaces from the sidebar, and builds the
 * menus that start these actions. A workspace is held twice, as a summary row in an ordered list
 * and as a full value in a map keyed by id, and both have to change together with the current id,
 * which is why such writes sit in one batch. New and duplicated workspaces go to the save handler
 * once the batch is done, while rename and delete pass their handler on to the shared workspace
 * helpers. Menu closures own a copy of the context, so they can run after the builder has
 * returned.
 */
#include "app/logic/pages/sidebar/workspace_ops.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/pages/sidebar/pins.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/charts/workspace_list.h"
#include "app/logic/window/charts/workspace_menu.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::sidebar {

namespace {
using WorkspaceList = std::vector<data::repo::WorkspaceSummary>;

// Floors the time to whole seconds, so 10:15:07.9 is listed as 10:15:07 and never as a second that
// has not come yet.
data::repo::WorkspaceSummary summary_of(const core::ChartWorkspace& ws, core::Instant now) {
  return {ws.id, ws.name, std::chrono::floor<std::chrono::seconds>(now)};
}

// Tests the handle and then the function it holds, because either may be empty; saving is then
// skipped and the change stays in memory.
void call_save(const Context& c, const core::ChartWorkspace& ws) {
  if (c.save && *c.save) (*c.save)(ws);
}

}  // namespace

core::ChartWorkspace create_blank_workspace(const Context& c) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId::mint();
  // An empty list gives the name used when there are no symbols yet; the auto_named flag set below
  // marks the name as generated rather than chosen.
  ws.name = core::workspace::auto_workspace_name({});
  ws.layout = core::LayoutPreset::Single;
  ws.interval.kind = core::Interval::Kind::Daily;
  ws.time_range.kind = core::TimeRange::Kind::All;
  ws.auto_named = true;
  ws.panes.push_back(workspace::blank_pane(core::ChartType{core::ChartType::Kind::Area}));
  const state::AppState& s = c.s;
  // Row, map entry, current id and view change as one step. Otherwise an observer could meet a
  // current id that the map does not hold yet.
  reactive::batch([&] {
    s.chart.workspace_list.update([&](WorkspaceList& rows) { rows.push_back(summary_of(ws, now_of(c))); });
    s.chart.workspaces.update([&](auto& map) { map.insert_or_assign(ws.id, ws); });
    s.chart.current_workspace.set(ws.id);
    if (s.nav.current_view.get_untracked() != state::View::Chart) s.nav.current_view.set(state::View::Chart);
  });
  call_save(c, ws);
  return ws;
}

void new_blank_workspace(const Context& c) {
  (void)create_blank_workspace(c);
  workspace::write_if_changed(c.s.prefs.sidebar_charts_expanded, true);
}

void duplicate_workspace(const Context& c, const core::WorkspaceId& source) {
  const state::AppState& s = c.s;
  // Copies the workspace out of the map, so the edits below cannot touch the source. A workspace
  // that is listed but not in the map has nothing to copy, and the call ends without a change.
  auto original =
      s.chart.workspaces.with_untracked([&](const auto& map) -> std::optional<core::ChartWorkspace> {
        auto it = map.find(source);
        if (it == map.end()) return std::nullopt;
        return it->second;
      });
  if (!original) return;
  core::ChartWorkspace copy = std::move(*original);
  copy.id = core::WorkspaceId::mint();
  copy.name = copy.name + " (copy)";
  copy.auto_named = false;
  // Drawing ids key the stored drawing rows: the copy must not take over its source's.
  for (core::Pane& pane : copy.panes)
    for (core::Drawing& drawing : pane.drawings) drawing.id = core::DrawingId::mint();
  reactive::batch([&] {
    s.chart.workspace_list.update([&](WorkspaceList& rows) {
      auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == source; });
      // With rows A, B, C, duplicating A gives A, A (copy), B, C. A source that is in the map but
      // not listed puts its copy at the end. Unlike a new blank workspace, a copy does not switch
      // the page.
      rows.insert(it == rows.end() ? rows.end() : it + 1, summary_of(copy, now_of(c)));
    });
    s.chart.workspaces.update([&](auto& map) { map.insert_or_assign(copy.id, copy); });
    s.chart.current_workspace.set(copy.id);
  });
  call_save(c, copy);
}

void commit_rename(const Context& c, const core::WorkspaceId& id) {
  const state::AppState& s = c.s;
  // Taken by value before the batch, so the rename works on a fixed text even if the field's
  // signal is written meanwhile.
  const std::string text = s.chart.rename_text.get_untracked();
  reactive::batch([&] {
    // A refused name stays in the field to be mended.
    if (workspace::rename_workspace(id, text, s.chart.workspace_list, s.chart.workspaces, c.save, now_of(c)))
      s.chart.renaming_workspace.set(std::nullopt);
  });
}

void cancel_rename(const Context& c, const core::WorkspaceId& id) {
  // Cancelling for a row that is not the one being renamed must not end another row's rename.
  if (c.s.chart.renaming_workspace.get_untracked() != id) return;
  c.s.chart.renaming_workspace.set(std::nullopt);
  workspace::end_workspace_rename();
}

void delete_workspace(const Context& c, const core::WorkspaceId& id) {
  const state::AppState& s = c.s;
  // Takes the count and the index from the same reading of the list: with rows A, B, C, deleting B
  // gives 3 and 1. The index has to be found before the removal, as the row is gone afterwards.
  const auto [count, position] = s.chart.workspace_list.with_untracked([&](const auto& rows) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    return std::pair{rows.size(), it == rows.end() ? size_t{0} : static_cast<size_t>(it - rows.begin())};
  });
  if (count < 2) return;
  reactive::batch([&] {
    workspace::remove_workspace(id, position, s.chart.workspace_list, s.chart.current_workspace,
                                s.chart.workspaces, c.remove);
  });
}

void save_to_file(const Context& c, const core::WorkspaceId& id) {
  const state::AppState& s = c.s;
  // The copy lets the export handler run after the read of the map has ended, on a value that
  // later edits do not alter.
  auto ws = s.chart.workspaces.with_untracked([&](const auto& map) -> std::optional<core::ChartWorkspace> {
    auto it = map.find(id);
    if (it == map.end()) return std::nullopt;
    return it->second;
  });
  if (!ws) return;
  const std::string folder = s.prefs.config.with_untracked(config::export_default_directory);
  workspace::export_file_name(*ws, c.export_file, folder);
}

void start_row_rename(const Context& c, const data::repo::WorkspaceSummary& row) {
  chart_page::start_rename(row.id, c.s.chart.workspace_list, c.s.chart.renaming_workspace,
                           c.s.chart.rename_text);
}

std::vector<state::ContextMenuItem> workspace_menu_items(const Context& c,
                                                         const data::repo::WorkspaceSummary& row) {
  // This reading picks the label alone. The click goes through toggle_workspace_pin, which looks
  // at the pin list again and decides from what it finds then.
  const bool pinned = c.s.prefs.sidebar_pins.with_untracked(
      [&](const Pins& pins) { return workspace::workspace_pinned(pins, row.id.str()); });
  const core::WorkspaceId id = row.id;
  std::vector<state::ContextMenuItem> out;
  out.push_back(
      state::menu_entry(pinned ? "Unpin from sidebar" : "Pin to sidebar",
                        [pins = c.s.prefs.sidebar_pins, id] { toggle_workspace_pin(pins, id.str()); }));
  out.push_back(state::menu_entry("Rename", [c, row] { start_row_rename(c, row); }));
  out.push_back(state::menu_entry("Duplicate", [c, id] { duplicate_workspace(c, id); }));
  out.push_back(state::menu_entry("Save to file…", [c, id] { save_to_file(c, id); }));
  out.push_back(state::menu_entry("Delete", [c, id] { delete_workspace(c, id); }));
  return out;
}

std::vector<state::ContextMenuItem> charts_header_menu_items(const Context& c) {
  std::vector<state::ContextMenuItem> out;
  out.push_back(state::menu_entry("New blank workspace", [c] { new_blank_workspace(c); }));
  // Testing the handler here is what allows the click to call it without a second test. The
  // folder, by contrast, is read at the click, so a setting changed while the menu is open still
  // counts.
  if (c.open_saved && *c.open_saved) {
    out.push_back(state::menu_entry("Open saved workspace", [c] {
      const std::string folder = c.s.prefs.config.with_untracked(config::export_default_directory);
      (*c.open_saved)(folder);
    }));
  }
  return out;
}

}  // namespace vek::app::sidebar
