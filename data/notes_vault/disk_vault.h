#pragma once
// The notes vault on disk: the folder with its hidden ".vek/vault.json", ".trash" and
// "attachments", the note files written from database notes, and the slot that holds
// the vault currently open.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/note.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/error.h"
#include "data/notes_vault/notes_vault.h"

namespace vek::data::notes_vault {

class DiskVault final : public NotesVault {
  struct Private {};

 public:
  DiskVault(Private, std::filesystem::path root, std::shared_ptr<const Clock> clock);

  // When open writes vault.json back (with this version's marks): at once, or `Later`, by the
  // caller's flush on another thread (a large vault's record takes a while to write).
  enum class RecordWrite : uint8_t { Now, Later };
  // Creates the folder and its layout and reads vault.json (a missing or malformed one
  // starts empty). DataError::Io when a folder cannot be created.
  static vek::Result<std::shared_ptr<DiskVault>, DataError> open(
      const std::filesystem::path& folder, std::shared_ptr<const Clock> clock = SystemClock::shared(),
      RecordWrite write = RecordWrite::Now);

  // Writes vault.json when anything changed since the last write.
  void flush();

  // Writes the note's file (named after its title at the root the first time, renamed
  // with the title while its name is the derived one) and records it; keeps the extra
  // front-matter lines of the existing file. The absolute path written.
  vek::Result<std::filesystem::path, DataError> write_note_file(const core::UserEvent& note,
                                                                const TagNameLookup& tag_name, bool agent);
  // Moves the note's file into .trash under a free name and forgets it.
  vek::Result<vek::Unit, DataError> move_to_trash(const core::UserEventId& id);

  // Whether the path, symbolic links resolved, lies below the root.
  bool contains(const std::filesystem::path& path) const;

  vek::Result<vek::Unit, DataError> write_note(const core::UserEvent& note, const TagNameLookup& tag_name,
                                               bool agent_authored) override;
  vek::Result<vek::Unit, DataError> trash_note(const core::UserEventId& id) override;
  void save_meta() override;
  std::optional<std::vector<std::string>> note_file_tags(std::string_view text, std::string_view key,
                                                         core::Date today) const override;
  std::string with_note_file_tags(std::string_view text, std::string_view key, core::Date today,
                                  const std::vector<std::string>& tags) const override;

 protected:
  std::chrono::steady_clock::time_point steady_now() const override { return clock_->now(); }

 private:
  // Writes the text under `candidate` or, when another entry takes that name first, the
  // next free " (n)" name of the stem in `folder`; the relative path written.
  vek::Result<std::string, DataError> place_new_file(const std::string& folder, const std::string& stem,
                                                     std::string candidate, std::string_view text);

  // A note file's write, told to the vault's folder before it lands (see writes_file), and
  // settled once it is recorded or failed; meta_mutex() held for both record and settle.
  void announce(const std::string& line);
  void settle_announced(const std::string& line);
  void replace_announcements(const std::string& text);

  std::shared_ptr<const Clock> clock_;
  std::vector<std::string> announced_;  // writes running now, under meta_mutex()
};

// Whether the note's file holds a longer body than the note's stored one, which is that
// body cut to the stored limit: such a note is only read in the application, never edited.
bool file_body_longer_than_stored(NotesVault& vault, const core::UserEvent& note);
// The length in characters of that longer body; none when the note is not cut so.
std::optional<size_t> file_body_chars_when_cut(NotesVault& vault, const core::UserEvent& note);

// The digest recorded for the note's file: of the text the application last wrote or read
// there; none when no file is recorded.
std::optional<std::string> recorded_file_digest(NotesVault& vault, const core::UserEventId& id);
// Whether the note's recorded file now holds other text than the one of `digest`: another
// program edited it since. A file gone or unreadable is no edit to keep.
bool file_changed_since(NotesVault& vault, const core::UserEventId& id, std::string_view digest);

// What writes stopped between their temporary file and its rename left below the vault's
// root (write_temporary_name, of a process no longer running; the folders notes live in, no
// hidden ones). One whose text a note in `notes` (the database's, by id) holds, as the same
// save or an earlier one than the stored, goes. Any other may be typed work that reached no
// note: it is kept in its folder under a name no pass takes in, "<note> (unsaved in Vek).txt"
// for a note's file, else "Unsaved text recovered <pid>-<counter>.txt". Gives the kept files'
// vault-relative paths; nothing else is touched.
std::vector<std::string> settle_write_leftovers(NotesVault& vault,
                                                const std::map<std::string, core::UserEvent>& notes);

// Where the application keeps the text a person had not saved when the note's file changed
// outside it: beside the note's file ("<name> (unsaved in Vek).txt"), or at the vault's top
// level under the title when the note has no file any more. Not a note file, so no pass
// takes it in. Vault-relative, "/" between parts.
std::string unsaved_copy_path(NotesVault& vault, const core::UserEvent& note);
inline constexpr std::string_view kUnsavedCopySuffix = " (unsaved in Vek).txt";
// `text` kept in a file of its own there: unsaved_copy_path, else that name numbered (" 2",
// " 3", ...) when it is taken. A copy is never written over; one that holds this very text
// already is the one. Vault-relative.
vek::Result<std::string, DataError> keep_new_unsaved_copy(NotesVault& vault, const core::UserEvent& note,
                                                          std::string_view text);

// The copies kept so of the note's text (the name of unsaved_copy_path and its numbered
// ones), vault-relative, in the order they were kept.
std::vector<std::string> unsaved_copies_of(NotesVault& vault, const core::UserEvent& note);
// A kept copy the person has dealt with, moved into .trash under a free name: never deleted
// outright, as it may hold the only copy of typed work.
vek::Result<vek::Unit, DataError> trash_unsaved_copy(NotesVault& vault, const std::string& relative);
// The note's kept copies whose text its body now holds (copied back in), moved into .trash;
// their vault-relative paths.
std::vector<std::string> settle_unsaved_copies(NotesVault& vault, const core::UserEvent& note);

// Why a text does not read as vault.json ("not JSON", "missing field `version`").
struct VaultMetaError {
  std::string message;
  friend bool operator==(const VaultMetaError&, const VaultMetaError&) = default;
};

// vault.json's text, and the record read back from it. Entries of "paths" and "digests"
// that are not plain relative ".md" paths are dropped: the file sits in a synced folder.
std::string encode_meta(const VaultMeta& meta);
vek::Result<VaultMeta, VaultMetaError> decode_meta(std::string_view text);
// A relative path with non-empty, non-hidden components, ending in ".md" in any case.
bool is_note_path(std::string_view relative);

// The open vault, replaced whole when the notes folder moves.
class CurrentVault {
 public:
  std::shared_ptr<NotesVault> get() const;
  void set(std::shared_ptr<NotesVault> vault);
  // The recorded path of the note's file in the current vault.
  std::optional<std::string> note_path_of(std::string_view note_id) const;

 private:
  mutable std::mutex mu_;
  std::shared_ptr<NotesVault> vault_;
};

}  // namespace vek::data::notes_vault
