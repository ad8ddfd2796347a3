#pragma once
// The notes vault as the repository sees it: a folder of markdown note files with a
// metadata record (content digests of the files the application wrote), and the file
// operations that follow a committed note or tag change. The note file format and the
// metadata file belong to the vault; the repository reaches them through this class.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/ids.h"
#include "core/note.h"
#include "core/result.h"
#include "data/error.h"
#include "data/sha256.h"

namespace vek::data::notes_vault {

// What vault.json holds, and when it was last written.
struct VaultMeta {
  static constexpr uint32_t kVersion = 1;
  static constexpr std::string_view kProfile = "vek";

  uint32_t version = kVersion;
  std::string profile = std::string(kProfile);  // the build that last wrote the vault
  std::optional<core::Instant> last_reconcile;  // end of the last full pass
  // Note id to the vault-relative path of its file ("/" between parts).
  std::map<std::string, std::string> paths;
  // Vault-relative path ("/" between parts) to the SHA-256 of the text last written there.
  std::map<std::string, std::string> digests;
  bool dirty = false;
  std::optional<std::chrono::steady_clock::time_point> last_save;
};

// Records `relative` as the note's file. A file holds one note, so any other note
// recorded at that path loses its entry: it no longer has a file of its own. Call with
// the vault's meta_mutex() held.
void set_note_path(VaultMeta& meta, std::string_view note_id, std::string_view relative);

// A tag's name by its id; none for a tag that no longer exists.
using TagNameLookup = std::function<std::optional<std::string>(const core::TagId&)>;

class NotesVault {
 public:
  explicit NotesVault(std::filesystem::path root) : root_(std::move(root)) {}
  virtual ~NotesVault() = default;
  NotesVault(const NotesVault&) = delete;
  NotesVault& operator=(const NotesVault&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Guards meta(). Hold it for bookkeeping only, never while reading or writing notes.
  std::mutex& meta_mutex() { return meta_mu_; }
  VaultMeta& meta() { return meta_; }

  // The digest recorded for the path, and the note whose recorded path it is.
  std::optional<std::string> digest_for(std::string_view relative);
  std::optional<std::string> note_id_for_path(std::string_view relative);
  std::optional<std::string> note_path_of(std::string_view note_id);
  // Records the note's file and its digest (set_note_path); the digest of an earlier path
  // of the note stays for the caller to drop. Saves vault.json when due.
  void record_file(std::string_view note_id, std::string_view relative, std::string_view digest);
  // Marks the metadata dirty and saves it when the last save is at least 5 s old, so a
  // burst of writes rewrites vault.json once. Call with meta_mutex() held.
  void save_meta_if_due();

  // Writes `relative` under the root through a temporary file in the same folder
  // (".vek-write-<pid>-<counter>.tmp") renamed over the target; creates missing folders.
  // DataError::Io on failure, with the target unchanged: "<name> is read-only" for a
  // target without write permission.
  vek::Result<vek::Unit, DataError> write_atomic(std::string_view relative, std::string_view text);
  // The text in a new temporary file of that folder (created when missing), for the
  // caller to rename into place. Its name is write_temporary_name's.
  vek::Result<std::filesystem::path, DataError> write_temporary(const std::filesystem::path& folder,
                                                                std::string_view text);

  // The note's markdown file: name from the title, front matter, body, tag names looked
  // up by id; "author: agent" when the agent saved it. Updates the metadata.
  virtual vek::Result<vek::Unit, DataError> write_note(const core::UserEvent& note,
                                                       const TagNameLookup& tag_name,
                                                       bool agent_authored) = 0;
  // Moves the note's file into the vault's .trash folder and updates the metadata.
  virtual vek::Result<vek::Unit, DataError> trash_note(const core::UserEventId& id) = 0;
  // Writes the metadata file; on success clears `dirty` and sets `last_save`. Logs its
  // own failures. Call with meta_mutex() held.
  virtual void save_meta() = 0;

  // The note file format, as far as a tag rename needs it: the tag names a note file
  // lists, in file order (none when the text is not a note file), and the same file with
  // another tag list. `key` is the file's vault-relative path without ".md"; `today`
  // stands in for a missing date.
  virtual std::optional<std::vector<std::string>> note_file_tags(std::string_view text, std::string_view key,
                                                                 core::Date today) const = 0;
  virtual std::string with_note_file_tags(std::string_view text, std::string_view key, core::Date today,
                                          const std::vector<std::string>& tags) const = 0;

 protected:
  // The monotonic clock of the save timing; tests move a manual one.
  virtual std::chrono::steady_clock::time_point steady_now() const {
    return std::chrono::steady_clock::now();
  }

 private:
  std::filesystem::path root_;
  std::mutex meta_mu_;
  VaultMeta meta_;
  std::atomic<uint64_t> write_counter_{0};
};

// ".vek-write-<pid>-<counter>.tmp", and the writing process's id read back from a name of
// exactly that shape (none for any other name).
std::string write_temporary_name(int64_t pid, uint64_t counter);
std::optional<int64_t> write_temporary_writer(std::string_view name);
// The "<pid>-<counter>" of such a name (none for any other name).
std::optional<std::string_view> write_temporary_tag(std::string_view name);

// Appends the .md files (any letter case) below `folder`, recursing into sub-folders.
// Names beginning with "." are skipped, so are symbolic links and, at depth 0, the
// "attachments" folder. A folder that cannot be listed adds nothing. `passed_over`, when
// given, gets the .md names that are not regular files (links, FIFOs, sockets, devices).
void collect_markdown_files(const std::filesystem::path& folder, int depth,
                            std::vector<std::filesystem::path>& out,
                            std::vector<std::filesystem::path>* passed_over = nullptr);

// A vault-relative path without a final ".md" or ".MD".
std::string note_key(std::string_view relative_path);

// The digest the bookkeeping keeps per note: SHA-256 of the text.
inline std::string content_digest(std::string_view text) { return sha256_hex(text); }

// The last component of a vault-relative path without a final ".md" or ".MD".
std::string file_stem(std::string_view relative_path);

}  // namespace vek::data::notes_vault
