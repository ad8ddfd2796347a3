#pragma once
// Whether a running Vek holds the data folder an agent socket path belongs to: the
// application locks its data folder for its whole run. Read from the system's list of
// file locks, never by taking the lock: a lock taken here, even for a moment, could refuse
// a Vek starting at that moment.

#include <filesystem>
#include <string_view>

namespace vek::mcp {

// The data folder of a socket path: the folder above its "agent" folder.
std::filesystem::path data_folder_of(const std::filesystem::path& socket_path);

// True when the system's lock list (the text of /proc/locks) holds an exclusive whole-file
// lock on the folder of that device and inode.
bool lock_listed(std::string_view locks, unsigned long long device, unsigned long long inode);

// A running Vek holds the folder, and no socket file is at the path: something removed it.
bool socket_missing_under_running_vek(const std::filesystem::path& socket_path);

}  // namespace vek::mcp
