#pragma once
// The chart page's workspace hooks: each starts one job on the runtime and returns at once;
// the saves, deletes and exports of one workspace run one after another in the order asked.
// Export and import first ask for the file on the calling (main) thread; a cancelled
// dialog starts nothing.

#include <memory>
#include <string>
#include <string_view>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/services/jobs/job_env.h"
#include "app/logic/window/state/callback_slots.h"
#include "core/config/config.h"
#include "data/runtime.h"

namespace vek::app::services {

// The dialogs: "Export Workspace" and "Import Workspace", one "TOML" file type (*.toml),
// opened in the start folder (empty: the platform's default).
platform::FilePanel export_panel(const std::string& start_folder, const std::string& suggested_name);
platform::FilePanel import_panel(const std::string& start_folder);

struct WorkspaceHookInputs {
  data::RuntimeHandle runtime;
  jobs::JobEnv env;
  std::shared_ptr<platform::FileChooser> chooser;  // null: export and import are absent
};

// Installs the workspace launchers and, with a chooser, the export and import.
void install_workspace_hooks(state::CallbackSlots& c, const WorkspaceHookInputs& in);

}  // namespace vek::app::services
