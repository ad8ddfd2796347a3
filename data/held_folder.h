#pragma once
// The data folder a run opened and holds. Every path of the run is named through the
// open folder ("/proc/self/fd/<n>/vek.db"), so a folder moved away, or another one put at
// its path, while the run goes on still takes every write of the run, and the folder now
// at the path gets none. A text a person reads names the folder where it is now.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "data/error.h"

namespace vek::data::held_folder {

struct FolderIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// A folder's path as two are compared: absolute, lexically normal, without a trailing
// separator.
std::filesystem::path normal_path(const std::filesystem::path& path);

// The folder (or file) at a path as stat sees it; none when there is none.
std::optional<FolderIdentity> identity_at(const std::filesystem::path& path);

class HeldFolder {
 public:
  // The folder open at `dir_fd`, first opened at `named`, through a descriptor of its own
  // (no lock taken through `dir_fd` goes with it). That descriptor stays open until the
  // process ends, one per folder: a path through it that something keeps past the run must
  // never reach another folder that took its number.
  static Result<std::shared_ptr<const HeldFolder>, DataError> open(int dir_fd, std::filesystem::path named);

  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  const std::filesystem::path& named() const { return named_; }
  // The path that reaches the folder through its descriptor; the named path where the
  // system offers no such path.
  const std::filesystem::path& root() const { return root_; }
  FolderIdentity identity() const { return identity_; }
  // Where the folder is now; none once it was removed.
  std::optional<std::filesystem::path> where_now() const;
  // Whether the named path still leads to this folder.
  bool at_its_path() const;

 private:
  HeldFolder() = default;
  int fd_ = -1;
  std::filesystem::path named_;
  std::filesystem::path root_;
  FolderIdentity identity_;
};

// Whether the path is named through a held folder.
bool through_held(std::string_view path);
// The text with each path through a held folder written from the folder's place now; a
// folder removed is named at the path it was held at.
std::string text_as_shown(std::string_view text);
std::string shown(const std::filesystem::path& path);
// The path with its links resolved, except one through a held folder, which is kept as
// it is: resolved, it would name the place the folder had at that moment.
std::filesystem::path resolved(const std::filesystem::path& path);

}  // namespace vek::data::held_folder
