#pragma once
// The chart workspace writes the window starts: saves (plain, with one audit entry, with
// several), the delete, the export to a TOML file and the import from one. Save failures
// raise one throttled toast; the delete and the import report to the log only; the export
// reports both ways with a toast; an import's workspace reaches the window through the
// mailbox.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/services/jobs/job_env.h"
#include "core/chart/workspace.h"
#include "core/result.h"
#include "data/repo/workspaces.h"

namespace vek::app::jobs {

// Every failed save shares this key, so a burst of failures shows one toast per 10 s.
inline constexpr std::string_view kWorkspaceSaveToastKey = "workspace-save";
inline constexpr uint64_t kWorkspaceSaveToastSeconds = 10;

// An imported file is read whole: larger ones are refused.
inline constexpr uint64_t kMaxImportBytes = 16 * 1024 * 1024;

void workspace_save_job(const JobEnv& env, const core::ChartWorkspace& ws);
void workspace_save_with_audit_job(const JobEnv& env, const core::ChartWorkspace& ws, std::string_view action,
                                   std::string_view detail);
void workspace_save_with_audit_many_job(const JobEnv& env, const core::ChartWorkspace& ws,
                                        const std::vector<data::repo::WorkspaceAuditEvent>& events);
void workspace_delete_job(const JobEnv& env, const core::WorkspaceId& id);

// Audits "workspace.exported" before the file is written (so a failed write leaves the
// entry), then replaces the file through a temporary file beside it: a failed write never
// leaves the chosen file half written.
void workspace_export_job(const JobEnv& env, const core::WorkspaceId& id, const std::filesystem::path& path);

// Stores the file's workspace as a new one and posts it for the window to open.
void workspace_import_job(const JobEnv& env, const std::filesystem::path& path);

// Why an import file was refused; the message names the path.
struct ImportFileError {
  enum class Kind : uint8_t { Unreadable, NotRegularFile, TooLarge, NotUtf8 };
  Kind kind = Kind::Unreadable;
  std::string message;
  friend bool operator==(const ImportFileError&, const ImportFileError&) = default;
};

// The file's text: refused when it is not a regular file, is larger than 16 MiB or is not
// UTF-8.
Result<std::string, ImportFileError> read_import_file(const std::filesystem::path& path);

// What the export's toast calls the file: its last component, else the whole path.
std::string export_display_name(const std::filesystem::path& path);

}  // namespace vek::app::jobs
