#pragma once
// Moving the notes of the vault in use into another folder: the notes (markdown files
// anywhere below the vault, its own folders aside) and the top-level attachments folder are
// copied, every copy is checked against its source's size, and only then are the sources
// removed. Blocking file work: the caller runs it off the window's thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/config/config.h"
#include "core/result.h"
#include "data/env.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

inline constexpr std::string_view kMoveFailedTitle = "Couldn't move notes";
inline constexpr std::string_view kMovedTitle = "Notes moved";
inline constexpr std::string_view kMovedNotSavedTitle = "Notes moved but the vault folder wasn't saved";
inline constexpr std::string_view kInsideVaultMessage = "The new folder is inside the current vault.";
inline constexpr std::string_view kHoldsVaultMessage = "The new folder holds the current vault.";
inline constexpr std::string_view kVaultKey = "notes.vault_dir";
inline constexpr std::string_view kReadableWidthKey = "notes.readable_width";
inline constexpr std::string_view kChooseVaultTitle = "Choose Notes Vault Folder";
inline constexpr std::string_view kNoDataDirText = "(data directory unavailable)";
inline constexpr std::string_view kMoveLabel = "Move existing notes to the new folder";
inline constexpr std::string_view kMovingLabel = "Moving notes\u2026";
inline constexpr std::string_view kRevealLabel = "Reveal in File Manager";
inline constexpr std::string_view kRevealFailedTitle = "Can't reveal vault folder";
inline constexpr std::string_view kRevealFailedBody = "The data directory could not be resolved.";
inline constexpr std::string_view kVaultTakesEffect =
    "Takes effect when you save. Notes already in the old folder stay there unless you move them below.";
inline constexpr std::string_view kMoveHelp =
    "Copies every note and the attachments folder into the new location, verifies nothing was lost, then "
    "removes them from the old one.";
inline constexpr std::string_view kNotesAbout =
    "Notes are plain markdown files, readable by any text editor or notes app. They are not covered by "
    "database encryption.";

enum class VaultErrorKind {
  InsideVault,   // the new folder lies inside the vault
  HoldsVault,    // the new folder holds the vault
  CopyMismatch,  // a copy's size differs from its original, so nothing was removed
  FileSystem,    // the system refused a step on `path`
  Settings,      // the new folder could not be kept in the settings
};

// Why the vault could not be moved, or its new folder kept: its kind, the text the toast
// shows, and the path and system error where there is one.
struct VaultError {
  VaultErrorKind kind = VaultErrorKind::FileSystem;
  std::string message;
  std::filesystem::path path;
  std::error_code os_error;
  friend bool operator==(const VaultError&, const VaultError&) = default;
};

// What a finished move did.
struct VaultMoveReport {
  std::vector<std::filesystem::path> notes;  // relative to the vault, in the order moved
  bool attachments_moved = false;
  friend bool operator==(const VaultMoveReport&, const VaultMoveReport&) = default;
};

// The note files below `vault` relative to it, sorted: regular files whose extension is "md"
// in any case (".md" alone is no note), found without following links, outside the folders
// named attachments, .trash and .vek at any depth.
Result<std::vector<std::filesystem::path>, VaultError> collect_notes(const std::filesystem::path& vault);

// The source tree copied into `to` (created with its parents); the first error.
Result<Unit, VaultError> copy_dir_recursive(const std::filesystem::path& from,
                                            const std::filesystem::path& to);
// Every byte under the folder, links counted as themselves; the first error.
Result<uint64_t, VaultError> dir_size(const std::filesystem::path& folder);

// True when `inner` is `outer` or lies below it, compared component by component as the
// file system finds both (found_folder).
bool path_within(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Copies, verifies and then removes, in that order; the first error as its text. A new
// folder inside the old one is refused before anything is copied.
Result<VaultMoveReport, VaultError> move_vault_notes(const std::filesystem::path& old_vault,
                                                     const std::filesystem::path& new_vault);

// "3 file(s) moved to /new/folder" and "; attachments moved" when they were.
std::string moved_toast_body(const VaultMoveReport& report, const std::filesystem::path& new_vault);

// What the Notes section acts through; each can be replaced in tests.
struct NotesInputs {
  std::optional<std::string> data_dir;
  // The vault the application uses, read when the page is built (none without one).
  std::function<std::optional<std::string>()> current_vault;
  std::shared_ptr<platform::FileChooser> file_chooser;
  std::shared_ptr<platform::Opener> opener;  // set by the window's view
  // The move's file work on a worker; its answer runs on the window's thread.
  state::Slot<void(state::OffThreadWork)> run_off_thread;
  std::function<void()> pause_watcher;
  std::function<void()> resume_watcher;
  // Writes the trimmed folder to user.toml.
  std::function<Result<Unit, VaultError>(const std::string& text)> save_vault_dir;
  // Opens the vault the configuration now names.
  std::function<void()> switch_vault;
};
// The run's: the data folder (through the folder the run holds, so it is the one the vault in
// use is in wherever it was moved), the vault in use, the window's chooser, its worker, the
// vault watcher and the notes switch.
NotesInputs run_notes_inputs(const state::SharedHandles* shared, const data::Env& env = data::Env::process());

// The section's signals: the draft's vault field, the folder in use (replaced only by a
// move) and whether a move runs.
struct NotesSectionState {
  reactive::Signal<std::string> field;
  reactive::Signal<std::optional<std::string>> in_use;
  reactive::Signal<bool> moving;
};

// "Choose…": the chosen folder becomes the field's text; a cancel changes nothing.
void choose_vault_folder(const NotesInputs& in, const reactive::Signal<std::string>& field);
// "Reveal in File Manager" on the folder in use; an Error toast without one.
void reveal_vault_folder(const NotesInputs& in, const std::optional<std::string>& in_use);
// The path the field resolves to, where a person finds it, or "(data directory unavailable)";
// and its attachments.
std::string shown_vault_path(const std::optional<std::string>& data_dir, std::string_view field);
std::string shown_attachments_path(const std::optional<std::string>& data_dir, std::string_view field);
// False while a move runs or the move has nothing to do.
bool vault_move_enabled(const NotesInputs& in, const NotesSectionState& st);
// Why Move and Reveal cannot be used, for their tooltips; none while they can, or while the
// notes move (the button says so).
std::optional<std::string> vault_move_refusal(const NotesInputs& in, const NotesSectionState& st);
std::optional<std::string> vault_reveal_refusal(const NotesSectionState& st);
inline constexpr std::string_view kNoVaultInUse = "No notes folder is in use yet";
inline constexpr std::string_view kMoveNeedsOtherFolder =
    "Choose another folder first: the notes are already in this one";
// The move: the watcher paused, the files moved on a worker while the button reads
// "Moving notes…", then on the window's thread the folder in use, the saved setting, the live
// configuration, the draft's saved value, the switch and the toast; the watcher restarted on
// the vault in use.
void start_vault_move(const NotesInputs& in, const NotesSectionState& st, const SettingsDraft& draft,
                      reactive::Signal<core::config::LayeredConfig> live);

}  // namespace vek::app::settings
