/*
 * Ties the notes vault on disk to the stored notes while the application runs. Start-up publishes
 * a context, and later calls take the repository, runtime and mailbox from it; one watcher at a
 * time follows the repository's vault and feeds file events to a reconciler, whose changes end in
 * a notes reload posted to the window's mailbox. Passes over a watched vault go through that same
 * reconciler, others run directly. Two small lists inside the vault folder carry news of unsaved
 * and late-saved notes from a quit to the next start, which reads each list once and removes it.
 */
#include "app/logic/services/vault/vault_tasks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/background/markers.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/services/vault/vault_watcher.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "core/spoken_list.h"
#include "core/unicode.h"
#include "data/held_folder.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/reconcile.h"
#include "data/private_file.h"
#include "data/repo/notes.h"
#include "log/log.h"

namespace vek::app::startup {

namespace fs = std::filesystem;
using data::notes_vault::DiskVault;
using data::notes_vault::VaultReconciler;

namespace {
// The vault pointer serves as identity: reconciler_of compares it with the vault a caller holds.
// Members are destroyed in reverse order, so the watcher goes while the reconciler its callbacks
// use is still there.
struct RunningWatcher {
  std::shared_ptr<const data::notes_vault::NotesVault> vault;
  std::shared_ptr<VaultReconciler> reconciler;
  std::unique_ptr<VaultWatcher> watcher;  // declared last: stops before the rest goes
};

// context_mu guards the context; watcher_mu guards the watcher and the generation. No function
// here holds both at once, so there is no lock order to keep; a change that nests them would
// create one.
struct Slots {
  std::mutex context_mu;
  NotesContext context;
  std::mutex watcher_mu;
  std::optional<RunningWatcher> watcher;
  uint64_t generation = 0;
};

// A function-local static is built on the first call, and the language makes that safe when
// several threads arrive together.
Slots& slots() {
  static Slots s;
  return s;
}

// The reconciler of the running watcher when it watches this vault: passes of one vault
// go through it so they never overlap its batches.
std::shared_ptr<VaultReconciler> reconciler_of(const std::shared_ptr<data::notes_vault::NotesVault>& vault) {
  // The match is by object, not by folder: a second vault object opened on the same root gets null
  // here. The returned pointer keeps the reconciler alive after the lock is released, even if the
  // watcher is stopped meanwhile.
  Slots& s = slots();
  std::lock_guard lock(s.watcher_mu);
  if (s.watcher && s.watcher->vault == vault) return s.watcher->reconciler;
  return nullptr;
}
}  // namespace

void publish_notes_context(NotesContext context) {
  auto& s = slots();
  std::lock_guard lock(s.context_mu);
  s.context = std::move(context);
}

NotesContext published_notes_context() {
  auto& s = slots();
  std::lock_guard lock(s.context_mu);
  // The caller gets its own reference, so a context replaced a moment later stays valid for the
  // work already using it.
  return s.context;
}

// The vault is read from the repository, not passed in, so a switch must call set_vault first. The
// lock is held from dropping the old watcher to storing the new one, so two starts cannot
// interleave and other threads never see a half-built entry.
void start_vault_watcher(const NotesContext& context) {
  std::shared_ptr<data::notes_vault::NotesVault> vault = context->repo->vault();
  auto& s = slots();
  std::lock_guard lock(s.watcher_mu);
  // Dropped before the checks below: a repository without a vault on disk, or a watch that fails
  // to start, leaves no watcher rather than one on the old folder.
  s.watcher.reset();
  auto disk = std::dynamic_pointer_cast<DiskVault>(vault);
  if (!disk) return;
  // Holds the context by value, so the runtime and repository live as long as the callbacks that
  // may ask for a reload.
  std::function<void()> on_change = [context] { spawn_notes_refresh(context); };
  auto reconciler = std::make_shared<VaultReconciler>(
      context->runtime, disk, std::weak_ptr<const data::SqliteRepository>(context->repo), on_change,
      [](const std::vector<std::string>& kept) {
        toast::push(toast::ToastKind::Warning, kChangedOutsideTitle, kept_aside_text(kept));
      });
  auto watcher = VaultWatcher::start(
      disk->root(),
      [reconciler](const std::vector<data::notes_vault::VaultEvent>& events) {
        reconciler->on_vault_events(events, false);
      },
      [reconciler, on_change] {
        // When events were lost, nobody knows which files changed, so the whole vault is compared
        // again. The notes are reloaded if the pass imported or rewrote something; a pass that
        // just exported files starts no reload.
        reconciler->reconcile_then(
            [on_change](vek::Result<data::notes_vault::ReconcileReport, data::DataError> r) {
              if (!r)
                log::warn(kLogTarget, "notes vault full pass after lost events failed: " + r.error().fmt());
              else if (r->imported || r->rewritten)
                on_change();
            });
      });
  if (!watcher) {
    log::warn(kLogTarget, "notes vault watcher failed to start: " + watcher.error().message);
    return;
  }
  // The count grows after a successful start alone, so a failed one leaves the generation as it
  // was.
  s.watcher = RunningWatcher{disk, std::move(reconciler), std::move(*watcher)};
  ++s.generation;
}

void stop_vault_watcher() {
  auto& s = slots();
  std::lock_guard lock(s.watcher_mu);
  s.watcher.reset();
}

void restart_vault_watcher() {
  if (const NotesContext context = published_notes_context()) start_vault_watcher(context);
}

std::optional<std::filesystem::path> current_vault_folder() {
  const NotesContext context = published_notes_context();
  if (!context || !context->repo) return std::nullopt;
  auto disk = std::dynamic_pointer_cast<DiskVault>(context->repo->vault());
  if (!disk) return std::nullopt;
  return disk->root();
}

std::optional<std::filesystem::path> keep_unsaved_copy(const core::UserEvent& note, const std::string& text,
                                                       const std::optional<std::filesystem::path>& own) {
  const NotesContext context = published_notes_context();
  if (!context || !context->repo) return std::nullopt;
  const auto vault = context->repo->vault();
  if (!vault) return std::nullopt;
  std::optional<std::string> relative;
  if (own) relative = own->lexically_relative(vault->root()).generic_string();
  return keep_unsaved_copy(*vault, note, text, relative);
}

std::optional<std::filesystem::path> keep_unsaved_copy(data::notes_vault::NotesVault& vault,
                                                       const core::UserEvent& note, const std::string& text,
                                                       const std::optional<std::string>& own) {
  // A copy of its own is this text's earlier state: written over. Any other is someone's
  // refused text, kept as it is.
  if (own && !own->empty() && !own->starts_with("..")) {
    // A failed overwrite ends here with none; it does not fall back to a new copy, so one text
    // does not spread over several files.
    if (auto written = vault.write_atomic(*own, text); written)
      return vault.root() / *own;
    else
      log::warn(kLogTarget, "could not keep the unsaved note text beside its file",
                {{"path", *own}, {"error", written.error().fmt()}});
    return std::nullopt;
  }
  auto kept = data::notes_vault::keep_new_unsaved_copy(vault, note, text);
  if (!kept) {
    log::warn(kLogTarget, "could not keep the unsaved note text beside its file",
              {{"path", data::notes_vault::unsaved_copy_path(vault, note)}, {"error", kept.error().fmt()}});
    return std::nullopt;
  }
  return vault.root() / *kept;
}

namespace {
// Both lists lie under the vault's root, so a switch to another folder leaves them with the notes
// they speak of.
fs::path kept_at_quit_list(const fs::path& root) { return root / ".vek" / "kept-at-quit"; }
fs::path saved_at_quit_list(const fs::path& root) { return root / ".vek" / "saved-at-quit"; }

// “a”, “a” and “b”, “a”, “b” and “c”.
std::string quoted_list(const std::vector<std::string>& names) {
  return core::spoken_list(names, [](const std::string& name) { return "\u201c" + name + "\u201d"; });
}

// A list's field holds no tab or line break.
std::string one_field(std::string_view text) {
  std::string out(text);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return out;
}

// Empty when the list is not there.
std::string read_whole(const fs::path& file) {
  return data::private_file::read_all(file).value_or(std::string());
}

// Writes the list anew with the line added, by way of a neighbouring .tmp file. A failure is
// logged and goes no further: the caller is not told.
void append_line(const fs::path& list, const std::string& line) {
  const std::string text = read_whole(list) + line + "\n";
  if (auto w = data::private_file::replace(list, list.string() + ".tmp", std::string_view(text)); !w)
    log::warn(kLogTarget, "could not remember a note for the next start: " + w.error().message);
}

// The kept-at-quit list without the line of the copy at `relative`; true when it had one.
bool drop_kept_line(const fs::path& root, const std::string& relative) {
  const fs::path list = kept_at_quit_list(root);
  std::istringstream in(read_whole(list));
  std::string kept;
  bool dropped = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // The part before the last tab is the path: "a.txt", tab, "cause" compares as "a.txt". A line
    // without a tab makes rfind return npos, and substr then gives the whole line, so entries
    // without a cause match too.
    if (line.substr(0, line.rfind('\t')) == relative) {
      dropped = true;
      continue;
    }
    kept += line + "\n";
  }
  // Without a match the file is not touched, which spares a rewrite in the common case of a copy
  // not yet listed.
  if (!dropped) return false;
  std::error_code ec;
  // Losing its last line removes the list itself, so no empty file is left behind.
  if (kept.empty())
    fs::remove(list, ec);
  else if (auto w = data::private_file::replace(list, list.string() + ".tmp", std::string_view(kept)); !w)
    log::warn(kLogTarget, "could not update the notes kept for the next start: " + w.error().message);
  return true;
}

// One line a copy: its path, a tab, the cause; the cause holds no tab or line break, so
// the last tab of the line ends the path. A copy listed already keeps one line, the newest cause.
void remember_kept(const fs::path& root, const std::string& relative, std::string_view why) {
  // The drop must come first: after the append it would take out the new line as well. A copy
  // listed again therefore moves to the end of the list.
  drop_kept_line(root, relative);
  append_line(kept_at_quit_list(root), relative + "\t" + one_field(why));
}
}  // namespace

// Does nothing without a published context or a vault on disk. The path is stored relative to the
// root, so the entry still holds if the whole folder is moved.
void remember_kept_at_quit(const fs::path& copy, std::string_view why) {
  const auto root = current_vault_folder();
  if (!root) return;
  remember_kept(*root, copy.lexically_relative(*root).generic_string(), why);
}

// The returned path is meant to come back as `kept_before` on the next wait: the same file is then
// written over and its line replaced, so a long wait leaves one copy and one line. A note without
// a body is kept as empty text.
std::optional<std::string> keep_while_waiting(data::notes_vault::NotesVault& vault,
                                              const core::UserEvent& note,
                                              const std::optional<std::string>& kept_before) {
  const auto copy = keep_unsaved_copy(vault, note, note.body.value_or(std::string()), kept_before);
  if (!copy) return std::nullopt;
  const std::string relative = copy->lexically_relative(vault.root()).generic_string();
  remember_kept(vault.root(), relative, kWaitedForDatabase);
  return relative;
}

void forget_kept_copy(const data::notes_vault::NotesVault& vault, const std::string& relative, bool remove) {
  // Only a listed copy is this run's to remove; one a person was told of earlier stays.
  if (!drop_kept_line(vault.root(), relative) || !remove) return;
  std::error_code ec;
  fs::remove(vault.root() / relative, ec);
}

// Reading consumes the list, so a second call returns nothing. The copies themselves stay in the
// folder; just the memory of them goes.
std::vector<KeptAtQuit> take_kept_at_quit(const data::notes_vault::NotesVault& vault) {
  const fs::path list = kept_at_quit_list(vault.root());
  std::ifstream in(list, std::ios::binary);
  if (!in) return {};
  std::vector<KeptAtQuit> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const size_t tab = line.rfind('\t');
    // A line without a tab carries no cause, and kept_at_quit_text then supplies a general one.
    if (tab == std::string::npos)
      out.push_back({line, std::nullopt});
    else
      out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  // Closed before the removal, since Windows does not let an open file of this kind be deleted.
  in.close();
  std::error_code ec;
  fs::remove(list, ec);
  return out;
}

// Copies a and b with cause X and c with cause Y give two sentences, “a” and “b” under X and “c”
// under Y, then the closing advice. An empty list gives the advice alone, so a caller checks for
// that first.
std::string kept_at_quit_text(const std::vector<KeptAtQuit>& copies) {
  // The causes in the order first met, each with its copies.
  std::vector<std::pair<std::string, std::vector<std::string>>> by_cause;
  for (const KeptAtQuit& k : copies) {
    // An older build only kept copies when the database refused the note.
    const std::string cause = k.why && !k.why->empty() ? *k.why : "The database could not be written";
    // A linear search over a vector keeps the causes in the order met, where a map would sort
    // them; the causes are few.
    auto it = std::find_if(by_cause.begin(), by_cause.end(), [&](const auto& e) { return e.first == cause; });
    if (it == by_cause.end()) it = by_cause.insert(by_cause.end(), {cause, {}});
    it->second.push_back(k.copy);
  }
  std::string text;
  for (const auto& [cause, names] : by_cause)
    text += cause + ", so the unsaved text is kept in " + quoted_list(names) + " in the notes folder. ";
  return text + "Open the note to add it back or discard it.";
}

// The stamp is the raw tick count of updated_at, which take_saved_at_quit reads back as
// nanoseconds; a change of unit must be made in both.
void remember_saved_at_quit(const core::UserEvent& note) {
  const auto root = current_vault_folder();
  if (!root) return;
  // One line a note: its id and the stamp of the copy stored; the title is read from the
  // store at the next start.
  append_line(saved_at_quit_list(*root),
              note.id.str() + "\t" + std::to_string(note.updated_at.time_since_epoch().count()));
}

std::vector<SavedAtQuit> take_saved_at_quit(data::notes_vault::NotesVault& vault,
                                            const data::SqliteRepository& repo) {
  const fs::path list = saved_at_quit_list(vault.root());
  const std::string text = read_whole(list);
  if (text.empty()) return {};
  std::error_code ec;
  // Removed before the store is read, so a list is told of at most once, also when that read
  // fails.
  fs::remove(list, ec);
  auto stored = data::repo::list_user_events(repo);
  if (!stored) {
    log::warn(kLogTarget, "could not read the notes a quit kept: " + stored.error().fmt());
    return {};
  }
  std::vector<SavedAtQuit> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string id = line.substr(0, tab);
    int64_t stamp = 0;
    const char* from = line.data() + tab + 1;
    // Stops at the next tab or at the string's closing null, so further fields after the stamp are
    // tolerated.
    const char* to = from + std::strcspn(from, "\t");
    // The number must fill its field: "12" passes, while "12x" or an empty field skips the line.
    if (const auto read = std::from_chars(from, to, stamp); read.ec != std::errc() || read.ptr != to)
      continue;
    const auto it = std::find_if(stored->begin(), stored->end(),
                                 [&](const core::UserEvent& n) { return n.id.str() == id; });
    // Only the copy the quit stored: an older one means its save did not arrive (the copy
    // kept beside the note tells of it), a newer one an edit since, which the person made.
    // To the second, as the note's file carries it: a start that read the file in again
    // holds the same copy.
    using std::chrono::floor;
    using std::chrono::seconds;
    // With a stamp of 5900000000 ns, a stored time of 5.0 s matches because both floor to 5; one
    // of 6.0 s or 4.9 s does not, and the note is left out. A note deleted since is left out too.
    if (it == stored->end() ||
        floor<seconds>(it->updated_at) != floor<seconds>(core::Instant(std::chrono::nanoseconds(stamp))))
      continue;
    // A note saved twice during a quit has two lines, and both can match within one second; it is
    // named once.
    if (std::any_of(out.begin(), out.end(), [&](const SavedAtQuit& s) { return s.id == id; })) continue;
    out.push_back({id, it->title, vault.note_path_of(id)});
  }
  return out;
}

// One note is named in the title with its file in the body; several are counted in the title and
// listed in the body. An empty list takes the plural wording with a count of 0.
SavedAtQuitNotice saved_at_quit_notice(const std::vector<SavedAtQuit>& notes) {
  SavedAtQuitNotice n;
  if (notes.size() == 1) {
    n.title = "Kept the note you were writing when Vek quit: \u201c" + notes[0].title + "\u201d";
    n.body = notes[0].file
                 ? "It is in Notes, saved as \u201c" + *notes[0].file + "\u201d in the notes folder."
                 : std::string("It is in Notes.");
    return n;
  }
  std::vector<std::string> titles;
  for (const SavedAtQuit& s : notes) titles.push_back(s.title);
  n.title = "Kept the " + std::to_string(notes.size()) + " notes you were writing when Vek quit";
  n.body = quoted_list(titles) + " are in Notes.";
  return n;
}

// Without a context, repository or vault there is no file to compare with, and the answer is
// false.
bool note_cut_in_database(const core::UserEvent& note) {
  const NotesContext context = published_notes_context();
  if (!context || !context->repo) return false;
  const auto vault = context->repo->vault();
  return vault && data::notes_vault::file_body_longer_than_stored(*vault, note);
}

// Two equal readings mean that no watcher was started between them; a stop does not show here.
uint64_t vault_watcher_generation() {
  auto& s = slots();
  std::lock_guard lock(s.watcher_mu);
  return s.generation;
}

bool vault_watcher_running() {
  auto& s = slots();
  std::lock_guard lock(s.watcher_mu);
  return s.watcher.has_value();
}

void clear_notes_slots() {
  auto& s = slots();
  {
    // The inner scope lets go of watcher_mu before publish_notes_context takes context_mu. The
    // generation is not reset, so it keeps growing over the runs of one process.
    std::lock_guard lock(s.watcher_mu);
    s.watcher.reset();
  }
  publish_notes_context(nullptr);
}

void spawn_notes_refresh(const NotesContext& context) {
  // The job holds its own reference to the context, so the repository and mailbox outlive a
  // context replaced before the worker gets to it.
  context->runtime.spawn([context] { reload_notes(*context); });
}

void reload_notes(const NotesWatchContext& context) {
  // The notes are read before the mailbox is entered, so the slow part does not run inside the
  // write; the callback merely moves the result in.
  window::NotesUpdate notes = window::refresh_notes(*context.repo);
  notes.from_files = true;
  context.mailbox.write([&](window::UiMailbox& m) { m.notes.put(std::move(notes)); });
}

// A vault that is not on disk and a failed pass both give an empty StartPass, so the start goes on
// without a notice; the failure is in the log.
StartPass reconcile_vault_at_start(const std::shared_ptr<data::notes_vault::NotesVault>& vault,
                                   const data::SqliteRepository& repo) {
  auto disk = std::dynamic_pointer_cast<DiskVault>(vault);
  if (!disk) return {};
  auto report = data::notes_vault::reconcile(*disk, repo);
  if (!report) {
    log::warn(kLogTarget, "notes vault reconcile failed: " + report.error().fmt());
    return {};
  }
  const uint64_t n = report->exported;
  if (n > 0)
    toast::push(toast::ToastKind::Info, "Notes are now markdown files",
                std::to_string(n) + " note" + (n == 1 ? "" : "s") + " written to " + disk->root().string());
  StartPass pass;
  pass.passed_over = data::notes_vault::entries_passed_over(*disk);
  // Exports write files out of stored notes and change none of them, so imports alone decide the
  // flag.
  pass.notes_changed = report->imported > 0;
  if (!pass.passed_over.empty())
    log::info(kLogTarget, "notes vault entries that are not regular files were left alone",
              {{"count", std::to_string(pass.passed_over.size())}});
  return pass;
}

// The file name alone is shown: "sub/Plan.txt" is listed as “Plan.txt”. One test on the count
// picks singular or plural in every sentence.
std::string kept_aside_text(const std::vector<std::string>& copies) {
  std::vector<std::string> names;
  for (const std::string& c : copies) names.push_back(fs::path(c).filename().string());
  const bool one = names.size() == 1;
  return std::string(
             one ? "Another program wrote this note's file from a copy older than Vek's last save. "
                 : "Other programs wrote these notes' files from copies older than Vek's last saves. ") +
         (one ? "Its text is the note's now; the text Vek had saved is kept in "
              : "Their texts are the notes' now; the texts Vek had saved are kept in ") +
         quoted_list(names) + "." +
         (one ? " Open the note to add it back or discard it."
              : " Open the notes to add them back or discard them.");
}

std::string passed_over_text(const std::vector<std::string>& keys) {
  constexpr size_t kNamed = 10;
  const size_t n = keys.size();
  std::string out = "Notes vault: " + std::to_string(n) + (n == 1 ? " entry" : " entries") +
                    " left alone, not regular files (links, FIFOs): ";
  // Twelve keys give ten names followed by ", and 2 more"; exactly ten give no such tail. File
  // names may hold bytes that are not UTF-8, so they are repaired before display.
  for (size_t i = 0; i < n && i < kNamed; ++i) {
    if (i) out += ", ";
    out += core::unicode::to_valid_utf8(keys[i]);
  }
  if (n > kNamed) out += ", and " + std::to_string(n - kNamed) + " more";
  return out;
}

void reconcile_relocated_vault(const std::shared_ptr<data::notes_vault::NotesVault>& vault,
                               const NotesContext& context) {
  auto disk = std::dynamic_pointer_cast<DiskVault>(vault);
  if (!disk) return;
  // Shared by both paths below, and it owns the vault and the context because it may run after
  // this function has returned. The reload follows failure as well as success.
  auto finish = [disk, context](vek::Result<data::notes_vault::ReconcileReport, data::DataError> report) {
    if (report) {
      log::info(kLogTarget, "notes vault relocated and reconciled",
                {{"root", disk->root().string()},
                 {"imported", std::to_string(report->imported)},
                 {"exported", std::to_string(report->exported)}});
      toast::push(toast::ToastKind::Info, "Notes folder changed",
                  "Now reading and writing notes in " + disk->root().string());
    } else {
      log::warn(kLogTarget, "notes vault reconcile after relocation failed: " + report.error().fmt());
      toast::push(toast::ToastKind::Error, "Notes folder changed, but it couldn't be read",
                  report.error().fmt());
    }
    spawn_notes_refresh(context);
  };
  // After a switch the new watcher normally follows this vault, and the pass queues with its
  // batches. The worker job below serves the case where no watcher does, for example because it
  // failed to start.
  if (auto reconciler = reconciler_of(vault)) {
    reconciler->reconcile_then(std::move(finish));
    return;
  }
  context->runtime.spawn([disk, context, finish = std::move(finish)] {
    finish(data::notes_vault::reconcile(*disk, *context->repo));
  });
}

bool reconcile_open_vault(const data::SqliteRepository& repo,
                          std::function<void(std::optional<std::string>)> done) {
  auto vault = repo.vault();
  auto disk = std::dynamic_pointer_cast<DiskVault>(vault);
  if (!disk) return false;
  // Turns the result into the caller's form: none for success, the error's text otherwise.
  auto report = [done = std::move(done)](vek::Result<data::notes_vault::ReconcileReport, data::DataError> r) {
    done(r ? std::nullopt : std::optional<std::string>(r.error().fmt()));
  };
  if (auto reconciler = reconciler_of(vault)) {
    reconciler->reconcile_then(std::move(report));
    return true;
  }
  // Runs on the calling thread, so `done` has been called before true is returned. True means that
  // a vault was there, not that the pass succeeded.
  report(data::notes_vault::reconcile(*disk, repo));
  return true;
}

void switch_notes_vault() { switch_notes_vault_to(services::notes_vault_dir()); }

void switch_notes_vault_to(const std::optional<fs::path>& configured) {
  NotesContext context = published_notes_context();
  if (!context || !configured) return;
  std::shared_ptr<data::notes_vault::NotesVault> current = context->repo->vault();
  if (current && current->root() == data::held_folder::resolved(*configured)) return;

  // Opened before anything is changed, so a failure leaves the repository and the watcher on the
  // old vault. Its record is left for write_vault_records below, which skips the null that a
  // current vault not on disk becomes.
  auto opened = DiskVault::open(*configured, context->runtime.shared_clock(), DiskVault::RecordWrite::Later);
  if (!opened) {
    toast::push(toast::ToastKind::Error, "Couldn't open the notes folder",
                configured->string() + ": " + opened.error().fmt());
    return;
  }
  // Both records off the window's thread, the old one first.
  services::write_vault_records(context->runtime, {std::dynamic_pointer_cast<DiskVault>(current), *opened});
  std::shared_ptr<data::notes_vault::NotesVault> vault = std::move(*opened);
  // The order matters: start_vault_watcher reads the vault from the repository, so it must be set
  // first, and the pass finds the new reconciler only once that watcher runs.
  context->repo->set_vault(vault);
  start_vault_watcher(context);
  reconcile_relocated_vault(vault, context);
}

}  // namespace vek::app::startup
