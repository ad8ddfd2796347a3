#pragma once
// The notes vault while the application runs: the context start-up publishes, the one
// watcher of the process, the notes reload, the start-up and relocation passes, and the
// switch to a newly configured folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/note.h"
#include "data/notes_vault/notes_vault.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::startup {

// What the watcher, the reloads and the switch share; built by each start-up run.
struct NotesWatchContext {
  data::RuntimeHandle runtime;
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;  // its waker is the window's
};
using NotesContext = std::shared_ptr<const NotesWatchContext>;

// The process-wide context slot; a later run's context replaces the earlier one.
void publish_notes_context(NotesContext context);
NotesContext published_notes_context();

// Drops the old watcher, then watches the repository's current vault, if any. A watch
// that cannot start logs "notes vault watcher failed to start: {}" and leaves none.
void start_vault_watcher(const NotesContext& context);
bool vault_watcher_running();
// The watcher stopped while the notes are moved (it would take every removed source for a
// deleted note), and started again on whichever vault the repository then holds; the start
// deletes nothing. Nothing to restart before start-up published a context.
void stop_vault_watcher();
void restart_vault_watcher();
// The folder of the vault in use; none before start-up or without a vault on disk.
std::optional<std::filesystem::path> current_vault_folder();
// The text a person had not saved, written beside the note's file in the vault in use, in a
// copy of its own (keep_new_unsaved_copy: another refused text's copy is never written over),
// or over `own`, the copy kept for this same text before (an editor's, as its person types on);
// the file written, none without a vault or when it cannot be written.
std::optional<std::filesystem::path> keep_unsaved_copy(const core::UserEvent& note, const std::string& text,
                                                       const std::optional<std::filesystem::path>& own = {});
// The same beside the note's file in `vault`; `own` vault-relative.
std::optional<std::filesystem::path> keep_unsaved_copy(data::notes_vault::NotesVault& vault,
                                                       const core::UserEvent& note, const std::string& text,
                                                       const std::optional<std::string>& own = {});
// A copy the quit wrote for a note it could not save, and what failed ("The database could
// not be written (database is locked)"); none when an older build wrote the list.
struct KeptAtQuit {
  std::string copy;  // vault-relative
  std::optional<std::string> why;
  friend bool operator==(const KeptAtQuit&, const KeptAtQuit&) = default;
};
// Remembered in the vault's own folder until the next start tells the person
// (take_kept_at_quit).
void remember_kept_at_quit(const std::filesystem::path& copy, std::string_view why);
// The copies remembered so, then forgotten; empty when there are none.
std::vector<KeptAtQuit> take_kept_at_quit(const data::notes_vault::NotesVault& vault);
// A note whose save waits for another program to let go of the database: its text is kept
// beside its file and remembered as a quit's copy is, so a run killed meanwhile leaves it for
// the next start to name. The copy, vault-relative; none when it could not be written.
inline constexpr std::string_view kWaitedForDatabase =
    "Another program held the database, and Vek stopped before it could save the note";
// `kept_before`: the copy an earlier wait of the same save kept, written over with the newest text.
std::optional<std::string> keep_while_waiting(data::notes_vault::NotesVault& vault,
                                              const core::UserEvent& note,
                                              const std::optional<std::string>& kept_before = {});
// A copy remembered so is no longer for the next start: its line goes, and with `remove`
// the file too (the note was stored, or its text given up).
void forget_kept_copy(const data::notes_vault::NotesVault& vault, const std::string& relative, bool remove);
// "The database could not be written (database is locked), so the unsaved text is kept in
// “Plan (unsaved in Vek).txt” in the notes folder. …" for the start's notice, one sentence
// per cause.
inline constexpr std::string_view kKeptAtQuitTitle = "A note was not saved when Vek last quit";
std::string kept_at_quit_text(const std::vector<KeptAtQuit>& copies);
// A note a quit stored from a dialog that held it (the note dialog, quick capture), for the
// next start to name; kept beside the copies above.
void remember_saved_at_quit(const core::UserEvent& note);
// Those notes as the store holds them now, then forgotten: a note whose save did not arrive
// (the copy above tells of it) or that was edited since is left out. Its id, title and file
// in the vault.
struct SavedAtQuit {
  std::string id;
  std::string title;
  std::optional<std::string> file;  // vault-relative
  friend bool operator==(const SavedAtQuit&, const SavedAtQuit&) = default;
};
std::vector<SavedAtQuit> take_saved_at_quit(data::notes_vault::NotesVault& vault,
                                            const data::SqliteRepository& repo);
// "Kept the note you were writing when Vek quit: “Plan”" and where it is, for the start's notice.
struct SavedAtQuitNotice {
  std::string title;
  std::string body;
};
SavedAtQuitNotice saved_at_quit_notice(const std::vector<SavedAtQuit>& notes);
// Whether the note's file in the vault in use holds a longer body than the stored, cut one.
bool note_cut_in_database(const core::UserEvent& note);
// Grows by one with every watcher started in the process.
uint64_t vault_watcher_generation();
// Empties both slots (the watcher stops): for tests, which start many runs in one process.
void clear_notes_slots();

// Reloads the notes into the mailbox's notes slot and wakes the window, on a worker.
void spawn_notes_refresh(const NotesContext& context);
void reload_notes(const NotesWatchContext& context);

// What the pass of a start found: the vault's .md entries it left alone for not being
// regular files (links, FIFOs), if any, and whether it took files into the stored notes.
struct StartPass {
  std::vector<std::string> passed_over;
  bool notes_changed = false;
};
// The pass of a start: "Notes are now markdown files" when notes were written out.
StartPass reconcile_vault_at_start(const std::shared_ptr<data::notes_vault::NotesVault>& vault,
                                   const data::SqliteRepository& repo);
// The toast when the watcher took in a note's file another program wrote from an older copy
// while the note moved on in Vek: theirs is the note's, and the copies (vault-relative) keep Vek's.
inline constexpr std::string_view kChangedOutsideTitle = "Note changed outside Vek";
std::string kept_aside_text(const std::vector<std::string>& copies);
// "Notes vault: 2 entries left alone, not regular files: a.md, b.md" (the first ten named).
std::string passed_over_text(const std::vector<std::string>& keys);
// The pass after a switch, on a worker: a toast with the outcome, then a notes reload.
void reconcile_relocated_vault(const std::shared_ptr<data::notes_vault::NotesVault>& vault,
                               const NotesContext& context);

// The full pass over the repository's open vault, through the watcher's reconciler when a
// watcher follows that vault, else at once on this thread; its failure text (none on
// success) goes to `done`. False, with `done` never called, when no vault is open.
bool reconcile_open_vault(const data::SqliteRepository& repo,
                          std::function<void(std::optional<std::string>)> done);

// After the settings stored a notes folder: opens it, moves note writes and the watcher
// there and reconciles it. Nothing when start-up published no context yet, when no folder
// is configured, or when the folder (links resolved) is the current root; an Error toast
// when it cannot be opened, everything staying on the old vault.
void switch_notes_vault();
void switch_notes_vault_to(const std::optional<std::filesystem::path>& configured);

}  // namespace vek::app::startup
