/*
 * Creates, opens, renames and removes chart workspaces by keeping three signals in step: the
 * ordered list of summaries, the map of loaded workspaces and the id of the current one. A new or
 * opened workspace enters the list and the map before its id becomes current, so whatever follows
 * the current id finds both. Saving, deleting and exporting are left to launchers the caller may
 * omit; where one runs after a change, the signals already hold the new state. The remaining
 * functions are small helpers for panes, file names and sidebar pins.
 */
#include "app/logic/window/charts/workspace_list.h"

#include <algorithm>
#include <chrono>

#include "app/logic/kit/charts/chart_defaults.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/support/config/config.h"
#include "core/config/readers.h"
#include "core/records.h"
#include "core/unicode.h"

namespace vek::app::workspace {

namespace {
constexpr std::string_view kUnnamed = "Unnamed workspace";
// What a refused workspace name's toast is about: one rename field is open at a time.
constexpr std::string_view kRenameRefusal = "workspace-rename";

// "Unnamed workspace", or the first of "Unnamed workspace 2", "… 3" that no listed
// workspace is called, so two new workspaces never read the same in the tabs.
std::string unnamed_name(const WorkspaceList& rows) {
  // Names are compared exactly, case included. The search ends because the list is finite: with
  // "Unnamed workspace" and "Unnamed workspace 3" listed, the result is "Unnamed workspace 2", so
  // gaps are filled first.
  const auto taken = [&](const std::string& name) {
    return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
  };
  std::string name(kUnnamed);
  for (size_t n = 2; taken(name); ++n) name = std::string(kUnnamed) + " " + std::to_string(n);
  return name;
}

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
}  // namespace

// A null `name` leaves the listed name alone and moves only the time, which is cut down to whole
// seconds as in the rows added elsewhere here.
void refresh_entry(state::Signal<WorkspaceList> list, const core::WorkspaceId& id, const std::string* name,
                   core::Instant now) {
  list.update([&](WorkspaceList& rows) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    if (it == rows.end()) return;
    if (name) it->name = *name;
    it->updated_at = std::chrono::floor<std::chrono::seconds>(now);
  });
}

size_t pane_capacity(core::LayoutPreset preset) {
  switch (preset) {
    case core::LayoutPreset::Single: return 1;
    case core::LayoutPreset::TwoHorizontal:
    case core::LayoutPreset::TwoVertical: return 2;
    case core::LayoutPreset::Three: return 3;
    case core::LayoutPreset::TwoByTwo: return 4;
  }
  // Reached only by a value outside the cases above, which then counts as one pane.
  return 1;
}

// Stops at the shorter of panes and cells, and neither adds nor drops a pane: with four panes and
// three cells the fourth keeps the layout it had. A caller that wants every cell filled sizes
// `panes` first, as `create_workspace` does.
void place_panes(core::ChartWorkspace& ws, core::LayoutPreset preset) {
  const auto cells = core::placements(preset);
  for (size_t i = 0; i < ws.panes.size() && i < cells.size(); ++i) ws.panes[i].layout = cells[i];
  ws.layout = preset;
  ws.splits = {};
}

bool rename_workspace(const core::WorkspaceId& id, std::string_view name, state::Signal<WorkspaceList> list,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::ChartWorkspace&)>& save, core::Instant now) {
  const std::string trimmed(core::unicode::trim(name));
  if (trimmed.empty()) return true;
  // A name the rule refuses is told, and stays in its field to be mended.
  if (auto named = core::name_rule::check(trimmed, "workspace name"); !named) {
    toast::push_about(kRenameRefusal, toast::ToastKind::Error, "Workspace not renamed", named.error().fmt());
    return false;
  }
  // Comes before the check for a change, so typing the old name again after a refusal also takes
  // the refusal's toast away.
  end_workspace_rename();
  std::optional<core::ChartWorkspace> copy;
  // Decided by a read before any update, so an unknown id or an unchanged name touches neither the
  // time in the list nor the store. It also guarantees that `map.at(id)` below finds its entry.
  const bool changes = registry.with_untracked([&](const WorkspaceMap& map) {
    auto it = map.find(id);
    return it != map.end() && it->second.name != trimmed;
  });
  if (!changes) return true;
  registry.update([&](WorkspaceMap& map) {
    core::ChartWorkspace& ws = map.at(id);
    ws.name = trimmed;
    ws.auto_named = false;
    // Copied after both fields are set, so `save` gets the new name and runs once the registry
    // update is over. `copy` is filled whenever the code gets as far as `save`.
    copy = ws;
  });
  refresh_entry(list, id, &trimmed, now);
  if (save && *save) (*save)(*copy);
  return true;
}

void end_workspace_rename() { toast::withdraw(kRenameRefusal); }

void remove_workspace(const core::WorkspaceId& id, size_t position, state::Signal<WorkspaceList> list,
                      state::Signal<std::optional<core::WorkspaceId>> current,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::WorkspaceId&)>& delete_hook) {
  const bool was_current = current.with_untracked([&](const auto& cur) { return cur && *cur == id; });
  // Worked out before the row is erased, because `position` counts rows of the list as it still
  // stands. With four rows, position 2 gives row 1 and position 0 gives row 1, the one that moves
  // to the front. A lone row, or a position too far past the end, gives none.
  const std::optional<core::WorkspaceId> neighbour =
      list.with_untracked([&](const WorkspaceList& rows) -> std::optional<core::WorkspaceId> {
        if (rows.size() < 2) return std::nullopt;
        const size_t at = position == 0 ? 1 : position - 1;
        if (at >= rows.size()) return std::nullopt;
        return rows[at].id;
      });
  list.update([&](WorkspaceList& rows) { std::erase_if(rows, [&](const auto& r) { return r.id == id; }); });
  registry.update([&](WorkspaceMap& map) { map.erase(id); });
  // Set after the list and the map have dropped the id. Without a neighbour this clears the
  // current workspace; removing a tab that was not current leaves the current one as it is.
  if (was_current) current.set(neighbour);
  if (delete_hook && *delete_hook) (*delete_hook)(id);
}

core::ChartWorkspace create_workspace(state::Signal<core::config::LayeredConfig> config,
                                      state::Signal<WorkspaceList> list,
                                      state::Signal<std::optional<core::WorkspaceId>> current,
                                      state::Signal<WorkspaceMap> loaded,
                                      const state::Launcher<void(const core::ChartWorkspace&)>& save,
                                      core::Instant now) {
  core::ChartWorkspace ws = config.with_untracked([&](const core::config::LayeredConfig& layers) {
    using P = core::LayoutPreset;
    // Stays Single when the setting cannot be read or holds a word not matched below.
    P layout = P::Single;
    const auto layout_read = core::config::get_string(layers, "charts.default_layout");
    if (const std::string* t = layout_read.get()) {
      if (*t == "two_h") layout = P::TwoHorizontal;
      if (*t == "two_v") layout = P::TwoVertical;
      if (*t == "three") layout = P::Three;
      if (*t == "two_by_two") layout = P::TwoByTwo;
    }
    core::Pane pane = blank_pane(charts::default_type_setting(layers));
    pane.crosshair_synced = config::switch_setting(layers, config::kCrosshairSync);
    core::ChartWorkspace out;
    out.id = core::WorkspaceId::mint();
    // Read before the new row is added, so the name is checked only against the other workspaces.
    out.name = list.with_untracked(unnamed_name);
    out.interval.kind = core::Interval::Kind::Daily;
    out.time_range = charts::default_range_setting(layers);
    out.auto_named = true;
    // Every pane starts as a copy of the same blank one: "two_by_two" gives four equal panes, and
    // `place_panes` then hands each its own cell.
    out.panes.assign(pane_capacity(layout), pane);
    place_panes(out, layout);
    return out;
  });
  list.update([&](WorkspaceList& rows) {
    rows.push_back({ws.id, ws.name, std::chrono::floor<std::chrono::seconds>(now)});
  });
  loaded.update([&](WorkspaceMap& map) { map.insert_or_assign(ws.id, ws); });
  current.set(ws.id);
  if (save && *save) (*save)(ws);
  return ws;
}

void open_stored_workspace(core::ChartWorkspace ws, state::Signal<WorkspaceList> list,
                           state::Signal<std::optional<core::WorkspaceId>> current,
                           state::Signal<WorkspaceMap> loaded, core::Instant now) {
  // Copied out first, since `ws` is moved into the map below while the id is still needed for
  // `current`. The list update reads `ws.name`, so it too has to run before that move.
  const core::WorkspaceId id = ws.id;
  list.update([&](WorkspaceList& rows) {
    const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    // A row already listed keeps its name, time and place, while the loaded workspace under that
    // id is replaced below.
    if (!listed) rows.push_back({id, ws.name, std::chrono::floor<std::chrono::seconds>(now)});
  });
  loaded.update([&](WorkspaceMap& map) { map.insert_or_assign(id, std::move(ws)); });
  current.set(id);
}

// Works byte by byte, so each byte of a non-ASCII letter counts as a separator: "Café 2" becomes
// "caf-2", and "Q3: Tech & Energy" becomes "q3-tech-energy". `dash` folds a run of separators into
// one, and the check for an empty `out` keeps a dash off the front.
std::string slugify_name(std::string_view name, std::string_view workspace_id) {
  std::string out;
  bool dash = false;
  for (char c : name) {
    if (ascii_alnum(c)) {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      dash = false;
    } else if (!out.empty() && !dash) {
      out += '-';
      dash = true;
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  if (out.empty()) return "workspace-" + std::string(workspace_id);
  return out;
}

void export_file_name(const core::ChartWorkspace& workspace,
                      const state::Launcher<void(const core::WorkspaceId&, const std::string&,
                                                 const std::string&)>& export_file,
                      const std::optional<std::string>& folder) {
  if (!export_file || !*export_file) return;
  (*export_file)(workspace.id, slugify_name(workspace.name, workspace.id.str()) + ".toml",
                 folder.value_or(""));
}

core::Pane blank_pane(core::ChartType type) {
  core::Pane pane;
  pane.chart_type = type;
  return pane;
}

bool workspace_pinned(const std::vector<core::config::SidebarPinConfig>& pins, std::string_view id) {
  return std::any_of(pins.begin(), pins.end(), [&](const auto& p) {
    // Null for a pin of another kind, which then never matches, even if its text equals the id.
    const auto* w = std::get_if<core::config::SidebarPinConfig::Workspace>(&p.pin);
    return w && w->id == id;
  });
}

bool security_pinned(const std::vector<core::config::SidebarPinConfig>& pins, std::string_view symbol) {
  auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  return std::any_of(pins.begin(), pins.end(), [&](const auto& p) {
    const auto* s = std::get_if<core::config::SidebarPinConfig::Security>(&p.pin);
    // Both ends are given for both ranges, so lengths must agree: "aapl" matches "AAPL", but "BRK"
    // does not match "BRK.B".
    return s && std::equal(s->symbol.begin(), s->symbol.end(), symbol.begin(), symbol.end(),
                           [&](char a, char b) { return lower(a) == lower(b); });
  });
}

void write_if_changed(state::Signal<bool> flag, bool value) {
  // Skipping an equal value spares the flag's readers a needless update.
  if (flag.get_untracked() != value) flag.set(value);
}

}  // namespace vek::app::workspace
