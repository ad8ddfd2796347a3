/*
 * Moves a notes vault to another folder and decides what the settings section shows and allows
 * around that move. The move copies, compares byte counts and only then deletes, so nothing leaves
 * the old vault before the checks have passed. start_vault_move pauses the watcher, hands the file
 * work to the off-thread runner and returns a closure to it that updates the signals, saves the
 * folder and resumes the watcher on each way out. File errors travel as VaultError values up to
 * that closure, which shows them as a toast.
 */
#include "app/logic/pages/settings/notes_vault.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/labels.h"
#include "app/logic/pages/settings/pages.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "data/dirs.h"
#include "data/held_folder.h"

namespace vek::app::settings {

namespace fs = std::filesystem;

namespace {
Err<VaultError> io_error(const std::error_code& ec, const fs::path& path) {
  return Err(VaultError{VaultErrorKind::FileSystem, path.string() + ": " + ec.message(), path, ec});
}

// Only the name is compared, so collect_notes passes over a folder of this name at any depth, not
// just at the top of the vault.
bool vault_own_folder(const std::string& name) {
  return name == "attachments" || name == ".trash" || name == ".vek";
}

bool note_name(const fs::path& name) {
  const std::string text = name.string();
  const size_t dot = text.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".md" is no note, while "a.md" and
  // "b.v2.MD" are.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string ext = text.substr(dot + 1);
  return ext.size() == 2 && (ext[0] == 'm' || ext[0] == 'M') && (ext[1] == 'd' || ext[1] == 'D');
}

// create_directories reports no error for a folder that already exists, so callers may ask for the
// same one repeatedly, as the move does for each note's parent.
Result<Unit, VaultError> make_dirs(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return io_error(ec, folder);
  return Unit{};
}

Result<uint64_t, VaultError> file_size_of(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return io_error(ec, file);
  return static_cast<uint64_t>(size);
}
}  // namespace

// Walks the tree with its own stack. The results are relative to the vault, so the move can join
// each one to the old and the new folder alike. A failure anywhere gives an error and never a
// partial list.
Result<std::vector<fs::path>, VaultError> collect_notes(const fs::path& vault) {
  std::vector<fs::path> notes;
  // The single empty path stands for the vault itself.
  std::vector<fs::path> stack{fs::path()};
  while (!stack.empty()) {
    const fs::path rel = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator it(vault / rel, ec);
    if (ec) return io_error(ec, vault / rel);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) return io_error(ec, vault / rel);
      // Does not follow links: a linked folder is not entered, so a link cycle cannot trap the
      // walk, and a linked note is not collected.
      const fs::file_status status = it->symlink_status(ec);
      if (ec) return io_error(ec, it->path());
      const fs::path name = it->path().filename();
      if (fs::is_directory(status)) {
        if (!vault_own_folder(name.string())) stack.push_back(rel / name);
      } else if (fs::is_regular_file(status) && note_name(name)) {
        notes.push_back(rel / name);
      }
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop without
    // reaching the test inside it. Without this check a broken listing would pass for a complete
    // one.
    if (ec) return io_error(ec, vault / rel);
  }
  // Directory order is unspecified; sorting makes the copy order and the report repeatable.
  std::stable_sort(notes.begin(), notes.end());
  return notes;
}

// Merges into a folder that is already there: files of the same name are replaced and others stay.
// The target is made before the listing, so empty folders are copied too.
Result<Unit, VaultError> copy_dir_recursive(const fs::path& from, const fs::path& to) {
  if (auto made = make_dirs(to); !made) return Err(std::move(made).error());
  std::error_code ec;
  fs::directory_iterator it(from, ec);
  if (ec) return io_error(ec, from);
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return io_error(ec, from);
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return io_error(ec, it->path());
    const fs::path target = to / it->path().filename();
    if (fs::is_directory(status)) {
      if (auto copied = copy_dir_recursive(it->path(), target); !copied) return copied;
    } else {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
      if (ec) return io_error(ec, target);
    }
  }
  // Catches a failed increment, as in collect_notes.
  if (ec) return io_error(ec, from);
  return Unit{};
}

// Adds up file bytes and link lengths. Folders add nothing of their own, so the total does not
// depend on how a file system sizes its directories.
Result<uint64_t, VaultError> dir_size(const fs::path& folder) {
  uint64_t total = 0;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return io_error(ec, folder);
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return io_error(ec, folder);
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return io_error(ec, it->path());
    if (fs::is_directory(status)) {
      auto inner = dir_size(it->path());
      if (!inner) return inner;
      total += *inner;
    } else if (fs::is_symlink(status)) {
      // The link itself: the length of the path it holds.
      const fs::path target = fs::read_symlink(it->path(), ec);
      if (ec) return io_error(ec, it->path());
      total += target.native().size();
    } else {
      auto size = file_size_of(it->path());
      if (!size) return size;
      total += *size;
    }
  }
  if (ec) return io_error(ec, folder);
  return total;
}

// Compares whole path parts, not text, so "/a/notes2" is not within "/a/notes". A folder counts as
// within itself. Both sides go through found_folder first, so links and relative spellings do not
// hide a match.
bool path_within(const fs::path& inner, const fs::path& outer) {
  const fs::path a = found_folder(inner);
  const fs::path b = found_folder(outer);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi) {
    if (bi->empty()) continue;  // the trailing separator's empty part
    // The inner path ran out or took another branch: "/a" is not within "/a/b".
    if (ai == a.end() || *ai != *bi) return false;
    ++ai;
  }
  return true;
}

// The order carries the guarantee: refuse overlapping folders, collect, copy all, verify all,
// delete. Each step returns at its first error, and until the deletion starts the originals are
// still in place.
Result<VaultMoveReport, VaultError> move_vault_notes(const fs::path& old_vault, const fs::path& new_vault) {
  // Each within the other means one and the same folder, which is a success with nothing moved. It
  // has to come first, since the next test is true for that case as well.
  if (path_within(new_vault, old_vault) && path_within(old_vault, new_vault)) return VaultMoveReport{};
  // Copying into a folder of the vault itself lets one note's copy overwrite another note
  // before that one is copied.
  if (path_within(new_vault, old_vault))
    return Err(VaultError{VaultErrorKind::InsideVault, std::string(kInsideVaultMessage), new_vault, {}});
  // So does copying into a folder that holds the vault: a note under a folder named like the
  // vault lands on a note of the vault's top.
  if (path_within(old_vault, new_vault))
    return Err(VaultError{VaultErrorKind::HoldsVault, std::string(kHoldsVaultMessage), new_vault, {}});

  if (auto made = make_dirs(new_vault); !made) return Err(std::move(made).error());
  auto collected = collect_notes(old_vault);
  if (!collected) return Err(std::move(collected).error());
  VaultMoveReport report;
  report.notes = std::move(*collected);

  std::error_code ec;
  for (const fs::path& rel : report.notes) {
    // A note such as "work/a.md" needs "work" in the new vault before it can be copied.
    if (auto made = make_dirs((new_vault / rel).parent_path()); !made) return Err(std::move(made).error());
    // Overwriting lets a second attempt succeed over the copies that a failed one left behind.
    fs::copy_file(old_vault / rel, new_vault / rel, fs::copy_options::overwrite_existing, ec);
    if (ec) return io_error(ec, new_vault / rel);
  }
  const fs::path old_attachments = old_vault / "attachments";
  const fs::path new_attachments = new_vault / "attachments";
  // A vault without attachments is no error: the answer is false, the code is cleared, and the
  // later attachment steps are skipped.
  report.attachments_moved = fs::is_directory(old_attachments, ec);
  ec.clear();
  if (report.attachments_moved) {
    if (auto copied = copy_dir_recursive(old_attachments, new_attachments); !copied)
      return Err(std::move(copied).error());
  }

  // A loop of its own, after all copying, so a short copy of the last note is found before the
  // first original is deleted. It compares sizes, not contents.
  for (const fs::path& rel : report.notes) {
    auto before = file_size_of(old_vault / rel);
    if (!before) return Err(std::move(before).error());
    auto after = file_size_of(new_vault / rel);
    if (!after) return Err(std::move(after).error());
    if (*before != *after)
      return Err(VaultError{
          VaultErrorKind::CopyMismatch, "byte count mismatch copying " + rel.string(), new_vault / rel, {}});
  }
  if (report.attachments_moved) {
    // The folders are compared by their totals, not file by file.
    auto before = dir_size(old_attachments);
    if (!before) return Err(std::move(before).error());
    auto after = dir_size(new_attachments);
    if (!after) return Err(std::move(after).error());
    if (*before != *after)
      return Err(VaultError{
          VaultErrorKind::CopyMismatch, "byte count mismatch copying attachments", new_attachments, {}});
  }

  // Deletion starts here. An error from now on can leave some originals gone, but each of them has
  // a copy of equal size in the new vault. Only the listed notes and the attachments are removed;
  // other files and the emptied folders stay.
  for (const fs::path& rel : report.notes) {
    fs::remove(old_vault / rel, ec);
    if (ec) return io_error(ec, old_vault / rel);
  }
  if (report.attachments_moved) {
    fs::remove_all(old_attachments, ec);
    if (ec) return io_error(ec, old_attachments);
  }
  return report;
}

// The count covers notes only, and attachments are named separately. Moving an empty vault reads
// "0 file(s) moved to" and the folder.
std::string moved_toast_body(const VaultMoveReport& report, const fs::path& new_vault) {
  std::string body = std::to_string(report.notes.size()) + " file(s) moved to " + new_vault.string();
  if (report.attachments_moved) body += "; attachments moved";
  return body;
}

NotesInputs run_notes_inputs(const state::SharedHandles* shared, const data::Env& env) {
  NotesInputs in;
  if (auto dir = data::paths::data_dir(env)) in.data_dir = dir->string();
  // A function, not a stored path, so the folder is looked up when asked for and follows a later
  // switch.
  in.current_vault = []() -> std::optional<std::string> {
    if (auto vault = startup::current_vault_folder()) return vault->string();
    return std::nullopt;
  };
  // Without shared handles the chooser and the runner are left unset; choose_vault_folder and
  // start_vault_move then return without doing anything.
  if (shared) {
    in.file_chooser = shared->file_chooser;
    in.run_off_thread = shared->callbacks.reads.run_off_thread;
  }
  in.pause_watcher = [] { startup::stop_vault_watcher(); };
  in.resume_watcher = [] { startup::restart_vault_watcher(); };
  in.save_vault_dir = [](const std::string& text) -> Result<Unit, VaultError> {
    auto written = data::config::set_user_value(kVaultKey, core::config::ConfigValue(text));
    if (!written) return Err(VaultError{VaultErrorKind::Settings, written.error().fmt(), {}, {}});
    return Unit{};
  };
  in.switch_vault = [] { startup::switch_notes_vault(); };
  return in;
}

void choose_vault_folder(const NotesInputs& in, const reactive::Signal<std::string>& field) {
  if (!in.file_chooser) return;
  platform::FilePanel panel;
  panel.title = std::string(kChooseVaultTitle);
  const auto chosen = in.file_chooser->folder_panel(panel);
  // No choice leaves the field as it was. A choice only fills the field; moving and saving are
  // separate steps.
  if (!chosen) return;
  field.set(chosen->string());
}

void reveal_vault_folder(const NotesInputs& in, const std::optional<std::string>& in_use) {
  if (!in_use) {
    toast::push(toast::ToastKind::Error, kRevealFailedTitle, kRevealFailedBody);
    return;
  }
  // A missing opener is passed over silently, unlike a missing folder, which gets a toast.
  if (!in.opener) return;
  if (auto shown = in.opener->reveal(fs::path(*in_use)); !shown)
    toast::push(toast::ToastKind::Error, kRevealFailedTitle, shown.error().message);
}

std::string shown_vault_path(const std::optional<std::string>& data_dir, std::string_view field) {
  if (!data_dir) return std::string(kNoDataDirText);
  // Goes through the same resolution as the move, so a blank field shows the default folder that
  // the notes would go to.
  return data::held_folder::shown(resolve_vault_dir(field, *data_dir));
}

std::string shown_attachments_path(const std::optional<std::string>& data_dir, std::string_view field) {
  if (!data_dir) return std::string(kNoDataDirText);
  return data::held_folder::shown(fs::path(resolve_vault_dir(field, *data_dir)) / "attachments");
}

bool vault_move_enabled(const NotesInputs& in, const NotesSectionState& st) {
  // vault_move_disabled answers false when there is no data folder, so that case must be turned
  // down here.
  if (st.moving.get() || !in.data_dir) return false;
  const auto in_use = st.in_use.get();
  if (!in_use) return false;
  return !vault_move_disabled(in.data_dir, st.field.get(), in_use);
}

// Tests the same conditions as vault_move_enabled in turn, so the last message is left for just
// one case: the field names the folder already in use. A running move gives no text, although the
// move is not enabled then.
std::optional<std::string> vault_move_refusal(const NotesInputs& in, const NotesSectionState& st) {
  if (st.moving.get()) return std::nullopt;
  if (!in.data_dir) return std::string(kRevealFailedBody);
  if (!st.in_use.get()) return std::string(kNoVaultInUse);
  if (!vault_move_enabled(in, st)) return std::string(kMoveNeedsOtherFolder);
  return std::nullopt;
}

std::optional<std::string> vault_reveal_refusal(const NotesSectionState& st) {
  if (st.in_use.get()) return std::nullopt;
  return std::string(kNoVaultInUse);
}

void start_vault_move(const NotesInputs& in, const NotesSectionState& st, const SettingsDraft& draft,
                      reactive::Signal<core::config::LayeredConfig> live) {
  // Repeats the conditions of vault_move_enabled, since a call may come regardless of what the
  // control shows. The reads are untracked because this is an action, not an effect.
  if (st.moving.get_untracked() || !in.data_dir || !in.run_off_thread || !*in.run_off_thread) return;
  const auto in_use = st.in_use.get_untracked();
  const std::string field = st.field.get_untracked();
  if (!in_use || vault_move_disabled(in.data_dir, field, in_use)) return;
  const fs::path old_vault(*in_use);
  const std::string new_text = resolve_vault_dir(field, *in.data_dir);
  // Differs from new_text when the field is blank: the files go to the data folder's notes, but an
  // empty text is stored, which resolve_vault_dir turns into that same default again.
  const std::string stored = std::string(core::unicode::trim(field));
  // Set before the work is handed over, so a second call stops at the guard above.
  st.moving.set(true);
  if (in.pause_watcher) in.pause_watcher();
  (*in.run_off_thread)([in, st, draft, live, old_vault, new_text, stored]() -> std::function<void()> {
    // This outer function does file work only; the signal writes and toasts are in the closure it
    // returns. The shared pointer lets that closure, which std::function must be able to copy,
    // carry the result without copying it.
    auto moved = std::make_shared<Result<VaultMoveReport, VaultError>>(move_vault_notes(old_vault, new_text));
    return [in, st, draft, live, moved, new_text, stored] {
      // The section may have been closed while the files were copied, so each signal is checked
      // for life before it is written.
      if (st.moving.is_alive()) st.moving.set(false);
      if (!moved->ok()) {
        toast::push(toast::ToastKind::Error, kMoveFailedTitle, moved->error().message);
        if (in.resume_watcher) in.resume_watcher();
        return;
      }
      // The notes are in the new folder from here on, so this is updated before saving and stays
      // true even if saving fails.
      if (st.in_use.is_alive()) st.in_use.set(new_text);
      // Having no save function counts as saved.
      auto saved = in.save_vault_dir ? in.save_vault_dir(stored) : Result<Unit, VaultError>(Unit{});
      if (!saved) {
        toast::push(toast::ToastKind::Error, kMovedNotSavedTitle, saved.error().message);
        if (in.resume_watcher) in.resume_watcher();
        return;
      }
      // Puts the stored text into the user layer of the configuration in memory, to match what was
      // just saved.
      if (live.is_alive())
        live.update([&](core::config::LayeredConfig& c) {
          core::config::set_dotted(c.user, kVaultKey, core::config::ConfigValue(stored));
        });
      // Written already: a Discard now would show the folder the notes left.
      mark_saved(draft, kVaultKey, core::config::ConfigValue(stored));
      // Switched before the watcher resumes, so that watching does not restart while the old
      // folder is still the current one.
      if (in.switch_vault) in.switch_vault();
      if (in.resume_watcher) in.resume_watcher();
      toast::push(toast::ToastKind::Success, kMovedTitle, moved_toast_body(**moved, new_text));
    };
  });
}

}  // namespace vek::app::settings
