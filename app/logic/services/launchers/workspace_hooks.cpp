/*
 * Installs the launchers that save, delete, export and import chart workspaces as background jobs.
 * Work on a known workspace is posted to a strand keyed by its id, which runs that workspace's
 * jobs one at a time in the order posted. Export and import first ask a file chooser for a path,
 * and without a chooser they are declared absent while saving and deleting still work.
 */
#include "app/logic/services/launchers/workspace_hooks.h"

#include <utility>

#include "app/logic/services/jobs/workspace_jobs.h"
#include "app/logic/services/launchers/key_strand.h"
#include "app/logic/services/launchers/launcher.h"
#include "core/config/readers.h"

namespace vek::app::services {

namespace {

platform::FilePanel toml_panel(std::string title, const std::string& start_folder) {
  platform::FilePanel panel;
  panel.title = std::move(title);
  panel.filters = {{"TOML", {"toml"}}};
  panel.start_folder = start_folder;
  return panel;
}

}  // namespace

platform::FilePanel export_panel(const std::string& start_folder, const std::string& suggested_name) {
  auto panel = toml_panel("Export Workspace", start_folder);
  panel.suggested_name = suggested_name;
  return panel;
}

platform::FilePanel import_panel(const std::string& start_folder) {
  return toml_panel("Import Workspace", start_folder);
}

void install_workspace_hooks(state::CallbackSlots& c, const WorkspaceHookInputs& in) {
  const data::RuntimeHandle rt = in.runtime;
  const jobs::JobEnv env = in.env;
  // One workspace's writes in the order asked: two quick saves store the later copy and
  // keep their audit rows in order; an export reads what the saves before it stored.
  auto strands = std::make_shared<KeyStrands>([rt](KeyStrands::Work work) { rt.spawn(std::move(work)); });
  // The strands live as long as a launcher or a running worker holds them. Save, delete and export
  // must share this one object: with separate ones, a delete could overtake the save asked for
  // before it.
  state::WorkspaceSlots slots;
  slots.save_workspace =
      launcher<void(const core::ChartWorkspace&)>([strands, env](const core::ChartWorkspace& ws) {
        // The workspace is copied at the call, so later changes in the window don't reach this
        // save. env.write is also called now; only the function it returns waits in the strand.
        strands->post(ws.id.str(), env.write([env, ws] { jobs::workspace_save_job(env, ws); }));
      });
  slots.delete_workspace =
      launcher<void(const core::WorkspaceId&)>([strands, env](const core::WorkspaceId& id) {
        strands->post(id.str(), env.write([env, id] { jobs::workspace_delete_job(env, id); }));
      });
  slots.save_workspace_with_audit =
      launcher<void(const core::ChartWorkspace&, const std::string&, const std::string&)>(
          [strands, env](const core::ChartWorkspace& ws, const std::string& action,
                         const std::string& detail) {
            strands->post(ws.id.str(), env.write([env, ws, action, detail] {
              jobs::workspace_save_with_audit_job(env, ws, action, detail);
            }));
          });
  slots.save_workspace_with_audit_many =
      launcher<void(const core::ChartWorkspace&, const std::vector<data::repo::WorkspaceAuditEvent>&)>(
          [strands, env](const core::ChartWorkspace& ws,
                         const std::vector<data::repo::WorkspaceAuditEvent>& events) {
            strands->post(ws.id.str(), env.write([env, ws, events] {
              jobs::workspace_save_with_audit_many_job(env, ws, events);
            }));
          });
  // Comes before the chooser check, so the early return below still leaves the save and delete
  // slots installed.
  state::install(c, std::move(slots));
  if (!in.chooser) {
    state::declare_absent(c, state::Provider::WorkspaceFiles, "no file chooser");
    return;
  }
  const auto chooser = in.chooser;
  state::WorkspaceFileSlots files;
  files.export_workspace = launcher<void(const core::WorkspaceId&, const std::string&, const std::string&)>(
      [strands, env, chooser](const core::WorkspaceId& id, const std::string& suggested,
                              const std::string& start) {
        // The path is settled before anything is queued, and no path means no job. The export
        // therefore takes its place in the strand once the panel has answered, behind saves posted
        // up to then.
        auto path = chooser->save_panel(export_panel(start, suggested));
        if (!path) return;
        strands->post(id.str(), env.write([env, id, path = std::move(*path)] {
          jobs::workspace_export_job(env, id, path);
        }));
      });
  files.import_workspace = launcher<void(const std::string&)>([rt, env, chooser](const std::string& start) {
    auto path = chooser->open_panel(import_panel(start));
    if (!path) return;
    // Goes straight to the runtime, since no workspace id is known here to serve as a strand key;
    // an import has no fixed order against the other writes.
    rt.spawn(env.write([env, path = std::move(*path)] { jobs::workspace_import_job(env, path); }));
  });
  state::install(c, std::move(files));
}

}  // namespace vek::app::services
