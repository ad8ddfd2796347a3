/*
 * Runs the window's chart workspace writes against the repository; the jobs return nothing, so
 * each failure ends in a log line and, for some, a toast. The saves share one failure helper,
 * while a failed delete is only logged. An export goes from stored workspace to TOML text to file.
 * An import goes the other way: checked file text is stored, loaded back by its new id and posted
 * to the window's mailbox.
 */
#include "app/logic/services/jobs/workspace_jobs.h"

#include <system_error>
#include <utility>

#include "app/logic/window/state/flow_outcome.h"
#include "core/chart/workspace_toml.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "data/private_file.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

// Logs every failure, with `what` telling the saves apart. The toast text is the same for all of
// them because they are throttled together under one key.
void save_failed(const JobEnv& env, std::string_view what, const core::CoreError& error) {
  log::error(kLogTarget, std::string(what) + " failed: " + error.fmt());
  env.toast_throttled(kWorkspaceSaveToastKey, kWorkspaceSaveToastSeconds, toast::ToastKind::Error,
                      "Couldn't save chart layout", "Recent changes may not survive a restart.");
}

// The load, the document and the audit entry; the text to write.
state::Outcome<std::string> export_text(const JobEnv& env, const core::WorkspaceId& id) {
  auto ws = data::repo::load_workspace(*env.repo, id);
  if (!ws) return Err(state::FlowError{ws.error().fmt()});
  auto text = core::workspace_toml::write(*ws);
  if (!text) return Err(state::FlowError{"TOML serialize: " + text.error().message});
  // Comes after the load and the serialization, so a workspace that fails either leaves no entry.
  // If the entry can't be stored, the text is dropped and the caller writes no file.
  auto audited = data::repo::insert_workspace_audit(*env.repo, "workspace.exported",
                                                    "exported workspace " + id.str(), env.clock_ref());
  if (!audited) return Err(state::FlowError{audited.error().fmt()});
  // `*text` is an lvalue inside the local Result; without the move the whole document would be
  // copied into the returned Outcome.
  return std::move(*text);
}

}  // namespace

void workspace_save_job(const JobEnv& env, const core::ChartWorkspace& ws) {
  if (auto r = data::repo::save_workspace(*env.repo, ws, env.clock_ref()); !r)
    save_failed(env, "workspace save", r.error());
}

void workspace_save_with_audit_job(const JobEnv& env, const core::ChartWorkspace& ws, std::string_view action,
                                   std::string_view detail) {
  if (auto r = data::repo::save_with_audit(*env.repo, ws, action, detail, env.clock_ref()); !r)
    save_failed(env, "workspace save_with_audit", r.error());
}

void workspace_save_with_audit_many_job(const JobEnv& env, const core::ChartWorkspace& ws,
                                        const std::vector<data::repo::WorkspaceAuditEvent>& events) {
  if (auto r = data::repo::save_with_audit_many(*env.repo, ws, events, env.clock_ref()); !r)
    save_failed(env, "workspace save_with_audit_many", r.error());
}

void workspace_delete_job(const JobEnv& env, const core::WorkspaceId& id) {
  if (auto r = data::repo::delete_workspace(*env.repo, id, env.clock_ref()); !r)
    log::error(kLogTarget, "workspace delete failed: " + r.error().fmt());
}

void workspace_export_job(const JobEnv& env, const core::WorkspaceId& id, const std::filesystem::path& path) {
  auto text = export_text(env, id);
  if (!text) {
    log::error(kLogTarget, "workspace export failed: " + text.error().message);
    env.toast(toast::ToastKind::Error, "Export failed", text.error().message);
    return;
  }
  const std::string shown = export_display_name(path);
  if (auto written = data::config::replace_file_text(path, *text); !written) {
    const std::string reason = error_text(written.error());
    log::error(kLogTarget, "workspace export write failed: " + reason);
    env.toast(toast::ToastKind::Error, "Export failed", "Couldn't write the file: " + reason);
    return;
  }
  env.toast(toast::ToastKind::Success, "Workspace exported", "Saved to " + shown);
}

// Each step needs the one before it. Failures up to the store's import are logged and toasted;
// those after it are only logged, as the workspace is stored by then and just isn't posted.
void workspace_import_job(const JobEnv& env, const std::filesystem::path& path) {
  // A file that does not open as a workspace is said where the person asked for it.
  auto text = read_import_file(path);
  if (!text) {
    log::error(kLogTarget, "workspace import read failed: " + text.error().message);
    env.toast(toast::ToastKind::Error, "Import failed", "Couldn't read the file: " + text.error().message);
    return;
  }
  auto imported = data::repo::import_workspace(*env.repo, *text, env.clock_ref());
  if (!imported) {
    log::error(kLogTarget, "workspace import failed: " + imported.error().fmt());
    env.toast(toast::ToastKind::Error, "Import failed",
              export_display_name(path) + " is no chart workspace: " + imported.error().fmt());
    return;
  }
  // The store must list and load what it took before the window is told; the window adds
  // the workspace to its own tab list when it opens it.
  if (auto list = data::repo::list_workspaces(*env.repo, env.clock_ref()); !list) {
    log::error(kLogTarget, "workspace list after import failed: " + list.error().fmt());
    return;
  }
  // Loaded by the id the import returned, so the window gets the workspace as the store gives it
  // back, not as the file spelled it.
  auto ws = data::repo::load_workspace(*env.repo, imported->id);
  if (!ws) {
    log::error(kLogTarget, "workspace load after import failed: " + ws.error().fmt());
    return;
  }
  env.mailbox.write([&](window::UiMailbox& m) { m.workspace_import.put(std::move(*ws)); });
}

Result<std::string, ImportFileError> read_import_file(const std::filesystem::path& path) {
  using Kind = ImportFileError::Kind;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // `status` follows symbolic links, so a link to a regular file passes. A missing path is refused
  // here or by the type check below, since `not_found` isn't `regular`.
  if (ec) return Err(ImportFileError{Kind::Unreadable, path.string() + ": " + ec.message()});
  // Opening a pipe or a device could block or never end; only plain files are read.
  if (status.type() != std::filesystem::file_type::regular)
    return Err(ImportFileError{Kind::NotRegularFile, "not a regular file: " + path.string()});
  // One byte past the limit tells a full-size file from a larger one while memory stays bounded:
  // 16,777,216 bytes pass, but a longer file yields 16,777,217 and is refused.
  auto bytes = data::private_file::read_prefix(path, kMaxImportBytes + 1);
  if (!bytes) return Err(ImportFileError{Kind::Unreadable, path.string() + ": " + bytes.error().message});
  if (bytes->size() > kMaxImportBytes)
    return Err(ImportFileError{Kind::TooLarge, "larger than 16 MiB: " + path.string()});
  // Must follow the size check: a prefix cut at the limit could end inside a multibyte character
  // and be reported as bad UTF-8 instead of too large.
  if (!core::unicode::is_valid_utf8(*bytes))
    return Err(ImportFileError{Kind::NotUtf8, "stream did not contain valid UTF-8: " + path.string()});
  return std::move(*bytes);
}

// "/tmp/a.toml" gives "a.toml", while "/tmp/" has an empty last component and is shown whole. Path
// bytes needn't be UTF-8, so both results are converted before they reach a toast.
std::string export_display_name(const std::filesystem::path& path) {
  const std::filesystem::path last = path.filename();
  if (last.empty() || last == "." || last == "..") return core::unicode::to_valid_utf8(path.string());
  return core::unicode::to_valid_utf8(last.string());
}

}  // namespace vek::app::jobs
