#include "app/logic/services/jobs/record_jobs.h"

#include <filesystem>
#include <system_error>

#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "data/attachments.h"
#include "data/repo/notes.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

void post_notes(const JobEnv& env) {
  auto update = main::refresh_notes(*env.repo);
  env.mailbox.write([&](main::UiMailbox& m) { m.notes.put(std::move(update)); });
}

void remove_attachment_dir(const JobEnv& env, const core::UserEventId& id) {
  const auto vault = main::notes_vault_dir(env.env);
  if (!vault) return;
  const std::filesystem::path dir = data::attachments::note_dir(*vault, id.str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    log::warn("vek::attachments", "could not remove note attachment directory",
              {{"path", dir.string()}, {"error", ec.message()}});
}

}  // namespace

void saved_view_upsert_job(const JobEnv& env, const data::views::SavedView& view) {
  if (auto r = data::views::upsert_saved_view(*env.repo, view); !r)
    log::error(kLogTarget, "saved view save failed: " + error_text(r.error()));
}

void saved_view_delete_job(const JobEnv& env, const std::string& id) {
  if (auto r = data::views::delete_saved_view(*env.repo, id); !r)
    log::error(kLogTarget, "saved view delete failed: " + error_text(r.error()));
}

void saved_view_star_job(const JobEnv& env, const std::string& id) {
  if (auto r = data::views::star_saved_view(*env.repo, kHoldingsScope, id); !r)
    log::error(kLogTarget, "saved view star failed: " + error_text(r.error()));
}

void note_save_job(const JobEnv& env, const core::UserEvent& note) {
  if (auto r = data::repo::save_note_task(*env.repo, note); !r) {
    log::error(kLogTarget, "user event save failed: " + r.error().fmt());
    if (env.failed_notes) env.failed_notes->failed(note, env.clock_ref().now());
    env.toast(toast::ToastKind::Error, "Note save failed", r.error().fmt());
    // The editor keeps the text and says it is not saved.
    env.mailbox.write([&](main::UiMailbox& m) {
      m.note_saves.push_back({0, note.id, note.updated_at, r.error().fmt()});
    });
    return;
  }
  if (env.failed_notes) env.failed_notes->stored(note);
  auto update = main::refresh_notes(*env.repo);
  env.mailbox.write([&](main::UiMailbox& m) {
    m.notes.put(std::move(update));
    m.note_saves.push_back({0, note.id, note.updated_at, std::nullopt});
  });
}

void note_delete_job(const JobEnv& env, const core::UserEventId& id) {
  if (auto r = data::repo::delete_note(*env.repo, id, data::stored::AuditActor::User, true); !r) {
    log::error(kLogTarget, "user event delete failed: " + r.error().fmt());
    env.toast(toast::ToastKind::Error, "Note delete failed", r.error().fmt());
    return;
  }
  if (env.failed_notes) env.failed_notes->discard(id);
  remove_attachment_dir(env, id);
  post_notes(env);
}

}  // namespace vek::app::jobs
