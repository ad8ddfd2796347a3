#pragma once
// What a running Vek says about the data folder an agent socket path belongs to, when the
// socket cannot be reached: the application locks its data folder for its whole run, and
// keeps a note of where that folder went when it was moved from its path. Both are read
// without taking a lock: a lock taken here, even for a moment, could refuse a Vek starting
// at that moment.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vek::mcp {

// The data folder of a socket path: the folder above its "agent" folder.
std::filesystem::path data_folder_of(const std::filesystem::path& socket_path);

// True when the system's lock list (the text of /proc/locks) holds an exclusive whole-file
// lock on the file of that device and inode.
bool lock_listed(std::string_view locks, unsigned long long device, unsigned long long inode);

// What a running Vek notes of the folder it opened at a path: the notes folder holds one
// small JSON file per data folder path, {"path": …, "moved_to": …, "agent_serving": …},
// locked while its Vek runs.
struct RunningNote {
  std::optional<std::filesystem::path> moved_to;  // where the folder went, once moved from the path
  bool agent_serving = false;                     // its agent server listens
};
// The note of a running Vek for `folder`; none when no running Vek keeps one.
std::optional<RunningNote> running_note_of(const std::filesystem::path& notes_dir,
                                           const std::filesystem::path& folder, std::string_view locks);

// Where those notes are: "vek/folders" in $XDG_STATE_HOME, else in ~/.local/state.
std::optional<std::filesystem::path> folder_notes_dir();

// Why the socket at the path cannot be reached when a running Vek is behind it: its socket
// file removed under it, its agent access off, or its folder moved from the path. None when
// nothing says more than that Vek is not running or its agent access is off.
std::optional<std::string> why_unreachable(const std::filesystem::path& socket_path);

}  // namespace vek::mcp
