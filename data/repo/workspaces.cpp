/*
 * Stores chart workspaces as TOML text, keeps their drawings in a table of their own and records
 * changes in audit_log. The helpers in workspaces_detail do the work, and the public functions
 * after them wrap the results in core errors. A save serializes the workspace before touching the
 * database, then writes the workspace row and its drawings in one transaction. Whether the audit
 * row joins that transaction depends on the entry point: save_workspace writes it after the
 * commit, while the audited saves and save_workspace_on write it inside.
 */
#include "data/repo/workspaces.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "core/chart/drawing.h"
#include "core/chart/workspace_toml.h"
#include "data/stored/error.h"

namespace vek::data::repo {

namespace workspaces_detail {
namespace {

// Lets SQL failures and core errors travel through VEK_TRY alike. The public functions unwrap the
// value and return it again because their error type is core::CoreError.
template <class T>
using Step = stored::Result<T>;

stored::Error invalid(std::string message) {
  return stored::Error(core::CoreError::invalid_input(std::move(message)));
}

core::Instant wall_instant(const Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
}

// Floors rather than truncates, so a time before 1970 goes to the earlier second: half a second
// before the epoch gives -1.
int64_t wall_seconds(const Clock& clock) {
  return std::chrono::floor<std::chrono::seconds>(clock.wall()).time_since_epoch().count();
}

// The same text form as timestamp_text, taken from the given clock instead of the system time.
std::string audit_time(const Clock& clock) { return core::format_rfc3339_offset(wall_instant(clock)); }

Step<std::string> workspace_text(const core::ChartWorkspace& ws) {
  auto text = core::workspace_toml::write(ws);
  if (!text) return Err(invalid("TOML serialize: " + text.error().message));
  return std::move(*text);
}

// The position in ws.panes becomes the pane_index, so reordering panes changes the index stored
// with their drawings at the next save.
std::vector<PaneDrawings> pane_drawings(const core::ChartWorkspace& ws) {
  std::vector<PaneDrawings> out;
  out.reserve(ws.panes.size());
  for (size_t i = 0; i < ws.panes.size(); ++i) out.push_back({static_cast<int64_t>(i), ws.panes[i].drawings});
  return out;
}

// Takes the time as text so that several events of one save can share it. It runs on the caller's
// connection, so inside a transaction the row is committed or rolled back with the rest.
Step<vek::Unit> insert_audit_at(sql::Connection& conn, std::string_view action, std::string_view detail,
                                const std::string& created_at) {
  VEK_TRY(conn.execute("INSERT INTO audit_log (action, detail, created_at) VALUES (?, ?, ?)",
                       {action, detail, created_at}));
  return vek::Unit{};
}

// Acquires a connection of its own. The callers here have let go of theirs by then, so one
// operation does not hold two pooled connections at once.
Step<vek::Unit> audit(const SqliteRepository& repo, std::string_view action, std::string_view detail,
                      const Clock& clock) {
  VEK_TRY(auto conn, repo.pool().acquire());
  return insert_audit_at(*conn, action, detail, audit_time(clock));
}

// Makes the stored drawings of the workspace match the given set: writes what was passed, then
// deletes the rest. With a, b and c stored and only a and b passed, c is deleted. An error part
// way leaves earlier rows written, so this has to run in a transaction that the caller drops on
// failure.
Step<vek::Unit> save_drawings(sql::Connection& tx, const core::WorkspaceId& workspace_id,
                              std::span<const PaneDrawings> panes, const Clock& clock,
                              const DrawingWriter& write) {
  const int64_t updated_at = wall_seconds(clock);
  std::vector<std::string> saved;
  for (const PaneDrawings& pane : panes) {
    for (const core::Drawing& d : pane.drawings) {
      auto payload = write(d);
      if (!payload) return Err(invalid("TOML serialize drawing: " + payload.error().fmt()));
      VEK_TRY(
          tx.execute("INSERT OR REPLACE INTO drawings (id, workspace_id, pane_index, payload, updated_at) "
                     "VALUES (?, ?, ?, ?, ?)",
                     {d.id.str(), workspace_id.str(), pane.pane_index, *payload, updated_at}));
      saved.push_back(d.id.str());
    }
  }
  // With nothing saved there are no ids to spare, so the workspace loses all its stored drawings.
  if (saved.empty()) {
    VEK_TRY(tx.execute("DELETE FROM drawings WHERE workspace_id = ?", {workspace_id.str()}));
    return vek::Unit{};
  }
  // Placeholders and parameters grow together, after the workspace id. Two drawings give the list
  // "?,?" and three bound values, the workspace id first to match the order of the marks in the
  // statement.
  std::string placeholders;
  sql::Params params{workspace_id.str()};
  for (std::string& id : saved) {
    placeholders += placeholders.empty() ? "?" : ",?";
    params.emplace_back(std::move(id));
  }
  VEK_TRY(
      tx.execute("DELETE FROM drawings WHERE workspace_id = ? AND id NOT IN (" + placeholders + ")", params));
  return vek::Unit{};
}

// The shared body of both saves: the upsert and the drawings inside `tx`.
Step<vek::Unit> write_workspace(sql::Connection& tx, const core::ChartWorkspace& ws, const std::string& text,
                                int64_t updated_at, const Clock& clock) {
  // REPLACE removes the old row with this id and inserts a new one, so a column added to the table
  // but not listed here would fall back to its default on a save.
  VEK_TRY(
      tx.execute("INSERT OR REPLACE INTO chart_workspaces (id, name, spec, updated_at) VALUES (?, ?, ?, ?)",
                 {ws.id.str(), ws.name, text, updated_at}));
  const auto panes = pane_drawings(ws);
  // An error from here has to stop the owner of the transaction from committing, or the new
  // workspace row would be kept with outdated drawings.
  VEK_TRY(save_drawings(tx, ws.id, panes, clock, drawing_payload));
  return vek::Unit{};
}

Step<std::vector<WorkspaceSummary>> list(const SqliteRepository& repo, const Clock& clock) {
  VEK_TRY(auto conn, repo.pool().acquire());
  VEK_TRY(auto rows,
          conn->query("SELECT id, name, updated_at FROM chart_workspaces ORDER BY updated_at DESC"));
  // The largest count of whole seconds that fits in signed 64-bit nanoseconds: 9223372036, in the
  // year 2262.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000;
  std::vector<WorkspaceSummary> out;
  out.reserve(rows.size());
  for (const sql::Row& row : rows) {
    VEK_TRY(auto id, row.get<std::string>("id"));
    VEK_TRY(auto name, row.get<std::string>("name"));
    VEK_TRY(const int64_t seconds, row.get<int64_t>("updated_at"));
    // A count past the limit would overflow on conversion to nanoseconds, so the current second
    // stands in: 9223372036 converts, 9223372037 takes the fallback. The list order is unaffected,
    // since the query has sorted on the stored value.
    const core::Instant updated_at = seconds > kLimit || seconds < -kLimit
                                         ? std::chrono::floor<std::chrono::seconds>(wall_instant(clock))
                                         : core::Instant(std::chrono::seconds(seconds));
    out.push_back(WorkspaceSummary{core::WorkspaceId(std::move(id)), std::move(name), updated_at});
  }
  return out;
}

// Rebuilds the workspace from the spec text alone; the drawings table is not read.
Step<core::ChartWorkspace> load(const SqliteRepository& repo, const core::WorkspaceId& id) {
  VEK_TRY(auto conn, repo.pool().acquire());
  VEK_TRY(auto row, conn->query_row("SELECT spec FROM chart_workspaces WHERE id = ?", {id.str()}));
  // An unknown id is an error, not an empty workspace.
  if (!row) return Err(invalid("workspace not found: " + id.str()));
  VEK_TRY(auto spec, row->get<std::string>("spec"));
  auto ws = core::workspace_toml::parse(spec);
  if (!ws) return Err(invalid("TOML deserialize: " + ws.error().message));
  return std::move(*ws);
}

// The audit row follows the commit, so an error from it does not mean the workspace was not saved.
// Use save_audited where the two must stand or fall together.
Step<vek::Unit> save(const SqliteRepository& repo, const core::ChartWorkspace& ws, const Clock& clock) {
  VEK_TRY(auto text, workspace_text(ws));
  const int64_t updated_at = wall_seconds(clock);
  {
    // The inner block ends the transaction and gives up the connection before audit asks the pool
    // for one.
    VEK_TRY(auto conn, repo.pool().acquire());
    VEK_TRY(auto tx, conn->begin());
    VEK_TRY(write_workspace(*tx, ws, text, updated_at, clock));
    VEK_TRY(tx.commit());
  }
  return audit(repo, "sync", "saved workspace " + ws.id.str(), clock);
}

Step<vek::Unit> save_audited(const SqliteRepository& repo, const core::ChartWorkspace& ws,
                             std::span<const WorkspaceAuditEvent> events, const Clock& clock) {
  VEK_TRY(auto text, workspace_text(ws));
  const int64_t updated_at = wall_seconds(clock);
  // Read once, so the audit rows of one save carry the same time.
  const std::string created_at = audit_time(clock);
  VEK_TRY(auto conn, repo.pool().acquire());
  VEK_TRY(auto tx, conn->begin());
  VEK_TRY(write_workspace(*tx, ws, text, updated_at, clock));
  // These run before the commit: an event that fails returns early, and the workspace change is
  // not kept without its audit rows.
  for (const WorkspaceAuditEvent& e : events) VEK_TRY(insert_audit_at(*tx, e.action, e.detail, created_at));
  VEK_TRY(tx.commit());
  return vek::Unit{};
}

// The number of deleted rows is not examined, so an id with no stored workspace also gets an audit
// row.
Step<vek::Unit> remove(const SqliteRepository& repo, const core::WorkspaceId& id, const Clock& clock) {
  {
    VEK_TRY(auto conn, repo.pool().acquire());
    VEK_TRY(conn->execute("DELETE FROM chart_workspaces WHERE id = ?", {id.str()}));
  }
  return audit(repo, "delete", "deleted workspace " + id.str(), clock);
}

// Supplies import_name. One name that does not decode fails the import before anything is written.
Step<std::vector<std::string>> stored_names(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.pool().acquire());
  VEK_TRY(auto rows, conn->query("SELECT name FROM chart_workspaces"));
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (const sql::Row& row : rows) {
    VEK_TRY(auto name, row.get<std::string>("name"));
    names.push_back(std::move(name));
  }
  return names;
}

// A successful import leaves two audit rows, "sync" from save and then "workspace.imported". The
// workspace is already committed when they are written, so an error from either can be returned
// with the import stored.
Step<ImportedWorkspace> import(const SqliteRepository& repo, std::string_view document, const Clock& clock) {
  auto parsed = core::workspace_toml::parse(document);
  if (!parsed) return Err(invalid("TOML deserialize: " + parsed.error().message));
  core::ChartWorkspace ws = std::move(*parsed);
  VEK_TRY(const auto names, stored_names(repo));
  ws.name = import_name(ws.name, names);
  // New ids for the workspace and its drawings keep the INSERT OR REPLACE statements from
  // overwriting the rows of the workspace the document came from, or of an earlier import of it.
  ws.id = core::WorkspaceId::mint();
  for (core::Pane& pane : ws.panes)
    for (core::Drawing& d : pane.drawings) d.id = core::DrawingId::mint();
  VEK_TRY(save(repo, ws, clock));
  VEK_TRY(audit(repo, "workspace.imported",
                "imported workspace as " + ws.id.str() + " (name: " + ws.name + ")", clock));
  return ImportedWorkspace{ws.id, ws.name};
}

}  // namespace
}  // namespace workspaces_detail

// The writer that workspace saves hand to save_drawings; save_drawings_on takes one from its
// caller instead.
vek::Result<std::string, core::CoreError> drawing_payload(const core::Drawing& drawing) {
  return core::drawing::payload(drawing);
}

vek::Result<std::vector<WorkspaceSummary>, core::CoreError> list_workspaces(const SqliteRepository& repo,
                                                                            const Clock& clock) {
  VEK_TRY(auto out, workspaces_detail::list(repo, clock));
  return out;
}

vek::Result<core::ChartWorkspace, core::CoreError> load_workspace(const SqliteRepository& repo,
                                                                  const core::WorkspaceId& id) {
  VEK_TRY(auto ws, workspaces_detail::load(repo, id));
  return ws;
}

vek::Result<vek::Unit, core::CoreError> save_workspace(const SqliteRepository& repo,
                                                       const core::ChartWorkspace& ws, const Clock& clock) {
  VEK_TRY(workspaces_detail::save(repo, ws, clock));
  return vek::Unit{};
}

// Works in the caller's transaction and leaves the commit to the caller. Serialization comes
// first, so a workspace that cannot be written as TOML leaves tx untouched; a later error can
// leave partial writes to roll back.
vek::Result<vek::Unit, core::CoreError> save_workspace_on(sql::Connection& tx, const core::ChartWorkspace& ws,
                                                          const Clock& clock) {
  namespace wd = workspaces_detail;
  VEK_TRY(auto text, wd::workspace_text(ws));
  VEK_TRY(wd::write_workspace(tx, ws, text, wd::wall_seconds(clock), clock));
  VEK_TRY(wd::insert_audit_at(tx, "sync", "saved workspace " + ws.id.str(), wd::audit_time(clock)));
  return vek::Unit{};
}

// With no events the workspace is saved without an audit row.
vek::Result<vek::Unit, core::CoreError> save_with_audit_many(const SqliteRepository& repo,
                                                             const core::ChartWorkspace& ws,
                                                             std::span<const WorkspaceAuditEvent> events,
                                                             const Clock& clock) {
  VEK_TRY(workspaces_detail::save_audited(repo, ws, events, clock));
  return vek::Unit{};
}

vek::Result<vek::Unit, core::CoreError> save_with_audit(const SqliteRepository& repo,
                                                        const core::ChartWorkspace& ws,
                                                        std::string_view action, std::string_view detail,
                                                        const Clock& clock) {
  // The span below points at this local, which stays alive until the call has finished.
  const WorkspaceAuditEvent event{std::string(action), std::string(detail)};
  return save_with_audit_many(repo, ws, std::span(&event, 1), clock);
}

vek::Result<vek::Unit, core::CoreError> insert_workspace_audit(const SqliteRepository& repo,
                                                               std::string_view action,
                                                               std::string_view detail, const Clock& clock) {
  VEK_TRY(workspaces_detail::audit(repo, action, detail, clock));
  return vek::Unit{};
}

// The panes must hold the complete set for the workspace, not just the changed ones, because
// stored drawings missing from them are deleted. An empty span clears the workspace's drawings.
vek::Result<vek::Unit, core::CoreError> save_drawings_on(sql::Connection& tx,
                                                         const core::WorkspaceId& workspace_id,
                                                         std::span<const PaneDrawings> panes,
                                                         const Clock& clock, const DrawingWriter& write) {
  VEK_TRY(workspaces_detail::save_drawings(tx, workspace_id, panes, clock, write));
  return vek::Unit{};
}

vek::Result<vek::Unit, core::CoreError> delete_workspace(const SqliteRepository& repo,
                                                         const core::WorkspaceId& id, const Clock& clock) {
  VEK_TRY(workspaces_detail::remove(repo, id, clock));
  return vek::Unit{};
}

// Names are compared exactly, so a difference in case makes a name free. With "Tech" and "Tech
// (copy)" stored, importing "Tech" finds both taken and returns "Tech (copy 2)".
std::string import_name(const std::string& name, std::span<const std::string> stored_names) {
  const auto taken = [&](const std::string& candidate) {
    return std::find(stored_names.begin(), stored_names.end(), candidate) != stored_names.end();
  };
  if (!taken(name)) return name;
  std::string candidate = name + " (copy)";
  // Counting starts at 2 because the unnumbered copy is the first. The suffix is put on the
  // original name each time, so suffixes do not pile up, and the loop ends because the stored
  // names are finite and the candidates differ.
  for (uint64_t n = 2; taken(candidate); ++n) candidate = name + " (copy " + std::to_string(n) + ")";
  return candidate;
}

vek::Result<ImportedWorkspace, core::CoreError> import_workspace(const SqliteRepository& repo,
                                                                 std::string_view document,
                                                                 const Clock& clock) {
  VEK_TRY(auto imported, workspaces_detail::import(repo, document, clock));
  return imported;
}

}  // namespace vek::data::repo
