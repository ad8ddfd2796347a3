#pragma once
// What a run keeps about its data folder outside of it: which folder it opened at its path,
// whether a run holds it now, and where it went when it was moved from the path. A start on
// that path reads it before it takes the folder there: a folder put at the path while
// another run holds the one that was there, or since that run ended, is not opened as if it
// were the person's data without a word, and a folder gone from the path is not replaced by
// an empty one without a word. One small file per path, in the state folder.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/result.h"
#include "data/error.h"
#include "data/held_folder.h"
#include "data/unique_fd.h"

namespace vek::data::folder_note {

struct Note {
  std::filesystem::path named;                    // the path the run opened
  held_folder::FolderIdentity folder;             // the folder it found there
  std::optional<std::filesystem::path> moved_to;  // where it was last seen, once moved from the path
  bool sealed = false;                            // the run ended with the data encrypted there
  // The folder the run saved the data of a removed folder or database in, as it found it then.
  std::optional<std::filesystem::path> rescued_to;
  std::optional<held_folder::FolderIdentity> rescued_folder;
  std::optional<held_folder::FolderIdentity> rescued_copy;  // its vek.db.age, else its vek.db
  bool agent_serving = false;  // its agent server listens (the socket belongs there)
  bool held = false;           // a running instance holds it now (read, never written)
  friend bool operator==(const Note&, const Note&) = default;
};

// The note's file for a data folder path: <notes dir>/<digest of the path>.json.
std::filesystem::path note_file(const std::filesystem::path& notes_dir, const std::filesystem::path& named);

// The note of the path; none when there is none or it does not read.
std::optional<Note> read(const std::filesystem::path& notes_dir, const std::filesystem::path& named);
// Removes the note of the path, unless a running instance holds it.
void remove(const std::filesystem::path& notes_dir, const std::filesystem::path& named);

// The note of the running instance, locked for its run; its calls may come from any thread.
class Keeper {
 public:
  // Writes the note of the held folder, at its path as it is now. Fails when another running
  // instance keeps the note of that path.
  static Result<std::shared_ptr<Keeper>, DataError> take(const std::filesystem::path& notes_dir,
                                                         const held_folder::HeldFolder& folder);

  // What changed of the folder's place since the last call.
  enum class Change { None, Moved, Back, Removed };
  // Notes where the folder is now; a folder removed keeps the place it was last seen at, and
  // is said once. After finish, nothing changes.
  Change follow(const held_folder::HeldFolder& folder);
  // Notes the folder the data was saved in once its folder or database was removed.
  void rescued(const std::filesystem::path& dir);
  // Notes whether the agent server listens, so a bridge that finds no socket can tell a
  // removed one from access switched off.
  void agent_serving(bool serving);
  // The run ends: the note says whether the data was sealed, and for a folder moved away,
  // where it is.
  void finish(const held_folder::HeldFolder& folder, bool sealed);

  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

 private:
  Keeper() = default;
  void write_locked();

  std::mutex mu_;
  UniqueFd fd_;
  std::filesystem::path file_;
  Note note_;
  bool removal_said_ = false;
};

}  // namespace vek::data::folder_note
