#pragma once
// The chart workspace store: each workspace whole as its TOML document in
// chart_workspaces, and each of its drawings as a row of its own in drawings, kept in
// step on every save (upserts first, then the rows of drawings no longer in the
// workspace pruned). A save is one transaction. Audit rows use the three-column form.
//
// Every failure is CoreError::InvalidInput with one message: the database's own text,
// "TOML serialize: …", "TOML serialize drawing: …", "workspace not found: …" or
// "TOML deserialize: …". Calls block: run them on worker threads.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/workspace.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/sql.h"

namespace vek::data::repo {

struct WorkspaceSummary {
  core::WorkspaceId id;
  std::string name;
  core::Instant updated_at{};  // whole seconds
  friend bool operator==(const WorkspaceSummary&, const WorkspaceSummary&) = default;
};

struct WorkspaceAuditEvent {
  std::string action;
  std::string detail;
};

// One pane's drawings with the pane's position in the workspace.
struct PaneDrawings {
  int64_t pane_index = 0;
  std::span<const core::Drawing> drawings;
};

// Writes one drawing as its payload text.
using DrawingWriter = std::function<vek::Result<std::string, core::CoreError>(const core::Drawing&)>;
vek::Result<std::string, core::CoreError> drawing_payload(const core::Drawing& drawing);

// Last saved first; an updated_at out of the date range reads as now. Workspaces saved
// within one second have no defined order among themselves.
vek::Result<std::vector<WorkspaceSummary>, core::CoreError> list_workspaces(
    const SqliteRepository& repo, const Clock& clock = *SystemClock::shared());

// The workspace as its stored document says; a document that does not parse fails and
// stays as stored.
vek::Result<core::ChartWorkspace, core::CoreError> load_workspace(const SqliteRepository& repo,
                                                                  const core::WorkspaceId& id);

// Saves the workspace and its drawings in one transaction, then writes the audit row
// ("sync", "saved workspace <id>") outside it: when only that row fails, the save stays
// and the error is still returned.
vek::Result<vek::Unit, core::CoreError> save_workspace(const SqliteRepository& repo,
                                                       const core::ChartWorkspace& ws,
                                                       const Clock& clock = *SystemClock::shared());

// The same rows, the audit row included, inside the caller's transaction.
vek::Result<vek::Unit, core::CoreError> save_workspace_on(sql::Connection& tx, const core::ChartWorkspace& ws,
                                                          const Clock& clock = *SystemClock::shared());

// The same save with the caller's audit rows inside the transaction, in order, all with
// one created_at; no "sync" row. An empty list writes no audit row.
vek::Result<vek::Unit, core::CoreError> save_with_audit_many(const SqliteRepository& repo,
                                                             const core::ChartWorkspace& ws,
                                                             std::span<const WorkspaceAuditEvent> events,
                                                             const Clock& clock = *SystemClock::shared());
vek::Result<vek::Unit, core::CoreError> save_with_audit(const SqliteRepository& repo,
                                                        const core::ChartWorkspace& ws,
                                                        std::string_view action, std::string_view detail,
                                                        const Clock& clock = *SystemClock::shared());

// One audit row on its own connection, for the jobs that delete, export and import.
vek::Result<vek::Unit, core::CoreError> insert_workspace_audit(const SqliteRepository& repo,
                                                               std::string_view action,
                                                               std::string_view detail,
                                                               const Clock& clock = *SystemClock::shared());

// Deletes the row (its drawings go with it), then writes the audit row ("delete",
// "deleted workspace <id>") whether or not a row matched.
vek::Result<vek::Unit, core::CoreError> delete_workspace(const SqliteRepository& repo,
                                                         const core::WorkspaceId& id,
                                                         const Clock& clock = *SystemClock::shared());

// The name an imported workspace takes: its own when no stored workspace has it (compared
// byte for byte), else the first free of "<name> (copy)", "<name> (copy 2)", "<name> (copy 3)", …
std::string import_name(const std::string& name, std::span<const std::string> stored_names);

struct ImportedWorkspace {
  core::WorkspaceId id;
  std::string name;
};

// Stores a workspace read from an exported document as a new one: a fresh workspace id and
// fresh drawing ids (a drawing id names one row of one workspace, so the file's ids would
// move another workspace's drawings), the name made free by import_name. Saved as
// save_workspace does, then audited "workspace.imported". A save that succeeded stays when
// a later step fails.
vek::Result<ImportedWorkspace, core::CoreError> import_workspace(const SqliteRepository& repo,
                                                                 std::string_view document,
                                                                 const Clock& clock = *SystemClock::shared());

// Inside the caller's transaction: upserts every drawing (a later one with the same id
// wins, a moved one keeps its row), then deletes the workspace's rows of drawings not
// written here. The two saves use it; `write` is the payload writer.
vek::Result<vek::Unit, core::CoreError> save_drawings_on(sql::Connection& tx,
                                                         const core::WorkspaceId& workspace_id,
                                                         std::span<const PaneDrawings> panes,
                                                         const Clock& clock,
                                                         const DrawingWriter& write = drawing_payload);

}  // namespace vek::data::repo
