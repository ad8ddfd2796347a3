#include "app/logic/services/jobs/record_jobs.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "app/logic/services/jobs/failed_note_saves.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "app/logic/window/effects/saved_views_store.h"
#include "data/attachments.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/reconcile.h"
#include "data/repo/notes.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

// `from_files`: read after the job took a note's file edited outside in, so an open editor's
// question names the file.
void post_notes(const JobEnv& env, bool from_files = false) {
  auto update = window::refresh_notes(*env.repo);
  update.from_files = from_files;
  env.mailbox.write([&](window::UiMailbox& m) { m.notes.put(std::move(update)); });
}

void remove_attachment_dir(const JobEnv& env, const core::UserEventId& id) {
  const auto vault = services::notes_vault_dir(env.env);
  if (!vault) return;
  const std::filesystem::path dir = data::attachments::note_dir(*vault, id.str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    log::warn("vek::attachments", "could not remove note attachment directory",
              {{"path", dir.string()}, {"error", ec.message()}});
}

// The note's changed file read into the database, so the open editor sees it as changed
// outside; false when that could not be done yet.
bool take_in_outside_edit(const JobEnv& env, const core::UserEvent& note) {
  auto disk = std::dynamic_pointer_cast<data::notes_vault::DiskVault>(env.repo->vault());
  const auto relative = disk ? disk->note_path_of(note.id.str()) : std::nullopt;
  if (!relative) return false;
  auto report = data::notes_vault::reconcile_paths({disk->root() / *relative}, *disk, *env.repo);
  if (!report || report->failed > 0) return false;
  // A file passed over (empty, or changing while it was read: another program still writing
  // it) was not read in: the vault's record of it is not what it holds now.
  const auto recorded = data::notes_vault::recorded_file_digest(*disk, note.id);
  return recorded && !data::notes_vault::file_changed_since(*disk, note.id, *recorded);
}

// The window showed the write at once: it gets the views as stored back, and the reason.
void refuse_saved_view(const JobEnv& env, state::SavedViewRefusal::Action action, const std::string& id,
                       std::string name, std::string error) {
  state::SavedViewRefusal refusal{action, id, std::move(name), std::move(error),
                                  window::read_saved_view_rows(*env.repo)};
  if (refusal.name.empty() && refusal.stored) {
    for (const state::SavedViewRow& row : *refusal.stored)
      if (row.id == id) refusal.name = row.name;
  }
  env.mailbox.write([&](window::UiMailbox& m) { m.saved_view_refusals.push_back(std::move(refusal)); });
}

// A saved view's write, waiting out another program's hold on the database for the env's
// `held_retry_for` as a tag edit does: the window shows the view meanwhile, and its typed name
// is stored once the hold ends. The refusal that is left, told as the window tells it.
std::optional<std::string> write_view_through_holds(
    const JobEnv& env, const std::function<vek::Result<vek::Unit, data::DataError>()>& write) {
  std::optional<std::string> refused;
  (void)write_saying_holds(
      env, "saved-view:held", "View not saved yet", [&]() -> data::stored::Result<vek::Unit> {
        auto done = write();
        if (done) {
          refused.reset();
          return vek::Unit{};
        }
        const auto* db = done.error().as<data::DataError::Db>();
        data::stored::Error error(data::sql::Error{db ? db->code : 0, error_text(done.error())});
        refused = write_failure(error);
        return Err(std::move(error));
      });
  return refused;
}

}  // namespace

void saved_view_upsert_job(const JobEnv& env, const data::views::SavedView& view) {
  if (auto refused =
          write_view_through_holds(env, [&] { return data::views::upsert_saved_view(*env.repo, view); })) {
    log::error(kLogTarget, "saved view save failed: " + *refused);
    refuse_saved_view(env, state::SavedViewRefusal::Action::Save, view.id, view.name, *refused);
  }
}

void saved_view_delete_job(const JobEnv& env, const std::string& id) {
  if (auto refused =
          write_view_through_holds(env, [&] { return data::views::delete_saved_view(*env.repo, id); })) {
    log::error(kLogTarget, "saved view delete failed: " + *refused);
    refuse_saved_view(env, state::SavedViewRefusal::Action::Delete, id, {}, *refused);
  }
}

void saved_view_star_job(const JobEnv& env, const std::string& id) {
  if (auto refused = write_view_through_holds(
          env, [&] { return data::views::star_saved_view(*env.repo, kHoldingsScope, id); })) {
    log::error(kLogTarget, "saved view star failed: " + *refused);
    refuse_saved_view(env, state::SavedViewRefusal::Action::Star, id, {}, *refused);
  }
}

void note_save_job(const JobEnv& env, const core::UserEvent& note, bool checked) {
  // What a failed save told the person is over once a save of the note lands.
  const std::string told_about = note_save_subject(note.id);
  // Whether this failure starts a spell of them (the others are retries the person was told of).
  const auto report_failure = [&](const std::string& why) {
    bool first = true;
    if (env.failed_notes) {
      const auto vault = env.repo->vault();
      first = env.failed_notes->failed(
          note, env.clock_ref().now(),
          vault ? data::notes_vault::recorded_file_digest(*vault, note.id) : std::nullopt);
    }
    // The editor keeps the text and says it is not saved.
    env.mailbox.write([&](window::UiMailbox& m) {
      m.note_saves.push_back({0, note.id, note.updated_at, why});
    });
    return first;
  };
  // The note's file holds an edit made outside that nothing took in yet.
  const auto settle_outside_edit = [&] {
    // Their text is read in for the editor's question; ours is kept beside the file. Until
    // both are done the text stays with the failed saves.
    const bool taken_in = take_in_outside_edit(env, note);
    const auto copy = taken_in ? startup::keep_unsaved_copy(*env.repo->vault(), note, note.body.value_or(""))
                               : std::nullopt;
    if (!copy) {
      // Once a spell: its quiet retries fail the same way.
      if (report_failure(std::string(kEditedOutsideError)))
        log::warn(
            kLogTarget,
            taken_in
                ? "a note's file was edited outside while its save failed; its text could not be kept aside"
                : "a note's file was edited outside while its save failed; the file could not be read in",
            {{"note", note.id.str()}});
      if (taken_in) post_notes(env, true);
      return;
    }
    // The copy kept while the save waited is now the one the person is told of.
    if (const auto waiting = env.failed_notes->discard(note.id)) {
      const auto told = copy->lexically_relative(env.repo->vault()->root()).generic_string();
      startup::forget_kept_copy(*env.repo->vault(), *waiting, *waiting != told);
    }
    log::warn(kLogTarget, "a note's file was edited outside while its save failed; its text was kept aside",
              {{"note", note.id.str()}, {"copy", copy->string()}});
    env.toast_about(told_about, toast::ToastKind::Warning, "Note changed outside Vek",
                    "Your unsaved text is kept in \u201c" + copy->filename().string() + "\u201d.");
    auto update = window::refresh_notes(*env.repo);
    update.from_files = true;
    env.mailbox.write([&](window::UiMailbox& m) {
      m.notes.put(std::move(update));
      m.note_saves.push_back({0, note.id, note.updated_at, std::string(kEditedOutsideError)});
    });
    return;
  };
  if (file_edited_outside(env, note)) return settle_outside_edit();
  // The database holds this text already, only its file failed: the retry writes the file
  // alone, where each one stored the rows again with an audit entry of its own.
  if (const auto in_rows = env.failed_notes ? env.failed_notes->rows_without_file(note.id) : std::nullopt;
      in_rows && core::note::same_content(*in_rows, note)) {
    if (auto w = data::repo::write_note_file(*env.repo, *in_rows, data::stored::AuditActor::User); !w) {
      const auto* io = w.error().as<data::DataError::Io>();
      report_failure(io ? io->message : w.error().fmt());
      return;
    }
  } else if (auto r = data::repo::save_note_task(
                 *env.repo, note,
                 checked && env.failed_notes && !env.failed_notes->take_gone(note.id)
                     ? env.failed_notes->known(note.id)
                     : std::vector<core::UserEvent>());
             !r) {
    if (r.error().changed_elsewhere || r.error().deleted_elsewhere) {
      const bool gone = r.error().deleted_elsewhere;
      // Theirs stays; ours is kept beside the file, and an editor still open asks which to keep.
      // A save that carries the text as it was read (a link added from the palette) has none
      // to keep: a copy would only hold the old text, over a copy kept for typed text before.
      const std::vector<core::UserEvent> read =
          env.failed_notes ? env.failed_notes->known(note.id) : std::vector<core::UserEvent>();
      const bool typed = std::none_of(read.begin(), read.end(), [&](const core::UserEvent& k) {
        return core::note::same_row_text(k, note);
      });
      const auto vault = env.repo->vault();
      const auto copy =
          vault && typed ? startup::keep_unsaved_copy(*vault, note, note.body.value_or("")) : std::nullopt;
      if (env.failed_notes) {
        if (const auto waiting = env.failed_notes->discard(note.id); waiting && vault)
          startup::forget_kept_copy(
              *vault, *waiting, copy && *waiting != copy->lexically_relative(vault->root()).generic_string());
        // The person now knows it went: a save after this one ("Keep as a new note") stores it again.
        if (gone) env.failed_notes->told_gone(note.id);
      }
      // Withdrawn once the person chooses (the editor then removes the copy it names).
      // Every door that saves a note over the copy it read tells it so: an editor, or a door
      // that has already closed (the palette, a dialog, a panel).
      const std::string what = gone ? "Another program deleted this note after Vek read it"
                                    : "Another program changed this note after Vek read it";
      env.toast_about(told_about, toast::ToastKind::Warning,
                      gone ? "Note deleted outside Vek" : "Note changed outside Vek",
                      copy ? what + ". Your text is kept in \u201c" + copy->filename().string() + "\u201d."
                      : typed
                          ? what + (gone ? "; it was not stored again" : "; nothing was written over it") +
                                ", and your text could not be kept in a file."
                      : gone ? what + ", so your change was not saved."
                             : what +
                                   ", so your change was not saved over it. Make it again on the note as it "
                                   "is now.");
      auto update = window::refresh_notes(*env.repo);
      env.mailbox.write([&](window::UiMailbox& m) {
        m.notes.put(std::move(update));
        m.note_saves.push_back({0, note.id, note.updated_at, r.error().fmt()});
      });
      return;
    }
    // The file changed outside between the check above and the file's write, which left it.
    if (r.error().rows_stored && file_edited_outside(env, note)) return settle_outside_edit();
    const std::optional<data::stored::Error>& disk = r.error().disk_refused;
    if (!r.error().held_elsewhere && !disk) {
      // A failure of the file alone leaves the text in the database (and in any copy of it
      // Vek saves): the person hears that beside the reason the file was not written.
      const bool first = report_failure(r.error().fmt());
      if (r.error().rows_stored && env.failed_notes) {
        env.failed_notes->holds(note);
        env.failed_notes->file_only_failed(note);
      }
      if (first) {
        log::error(kLogTarget, "user event save failed: " + r.error().fmt());
        env.toast_about(
            told_about, toast::ToastKind::Error, "Note save failed",
            r.error().rows_stored ? r.error().fmt() + ". " + std::string(kFileOnlyFailure) : r.error().fmt());
      }
      return;
    }
    // A script or another tool holding the file, or a disk with no room: the text is tried
    // again, so the person hears that it waits rather than SQLite's word alone. Until then it
    // is kept beside the note's file too (where the notes folder still has room): a run
    // killed meanwhile would lose what only memory holds.
    log::error(kLogTarget, "user event save failed: " + r.error().fmt());
    const bool first = report_failure(disk ? std::string(data::stored::disk_refused_reason(*disk))
                                           : std::string(kHeldDatabaseError));
    if (const auto vault = env.repo->vault(); vault && env.failed_notes && env.failed_notes->newest(note))
      if (auto copy = startup::keep_while_waiting(*vault, note, env.failed_notes->kept_copy(note.id)))
        env.failed_notes->kept_aside(note.id, *copy);
    if (first && disk)
      env.toast_about(told_about, toast::ToastKind::Error, "Note not saved yet",
                      data::stored::disk_refused_cause(*disk) +
                          ". Your text stays in the editor, and Vek saves it again by itself once there "
                          "is room.");
    else if (first)
      env.toast_about(told_about, toast::ToastKind::Warning, "Note not saved yet",
                      "Another program holds the database. Your text is kept, and Vek saves it once the "
                      "database is free.");
    return;
  }
  if (env.failed_notes) {
    env.failed_notes->holds(note);
    if (const auto waiting = env.failed_notes->stored(note); waiting && env.repo->vault())
      startup::forget_kept_copy(*env.repo->vault(), *waiting, true);
  }
  // A text kept beside the note that the person copied back in has done its work.
  if (const auto vault = env.repo->vault()) (void)data::notes_vault::settle_unsaved_copies(*vault, note);
  env.withdraw_toasts(told_about);
  auto update = window::refresh_notes(*env.repo);
  env.mailbox.write([&](window::UiMailbox& m) {
    m.notes.put(std::move(update));
    m.note_saves.push_back({0, note.id, note.updated_at, std::nullopt});
  });
}

std::string note_save_subject(const core::UserEventId& id) { return "note-save:" + id.str(); }

void note_save_given_up_job(const JobEnv& env, const core::UserEventId& id) {
  if (env.failed_notes)
    if (const auto waiting = env.failed_notes->discard(id); waiting && env.repo && env.repo->vault())
      startup::forget_kept_copy(*env.repo->vault(), *waiting, true);
  env.withdraw_toasts(note_save_subject(id));
}

void note_delete_job(const JobEnv& env, const core::UserEventId& id) {
  if (auto r = data::repo::delete_note(*env.repo, id, data::stored::AuditActor::User, true); !r) {
    log::error(kLogTarget, "user event delete failed: " + r.error().fmt());
    env.toast(toast::ToastKind::Error, "Note delete failed", write_failure(r.error()));
    return;
  }
  if (env.failed_notes)
    if (const auto waiting = env.failed_notes->discard(id); waiting && env.repo->vault())
      startup::forget_kept_copy(*env.repo->vault(), *waiting, true);
  remove_attachment_dir(env, id);
  post_notes(env);
}

}  // namespace vek::app::jobs
