#include "mcp/holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vek::mcp {

std::filesystem::path data_folder_of(const std::filesystem::path& socket_path) {
  return socket_path.parent_path().parent_path();
}

bool lock_listed(std::string_view locks, unsigned long long device, unsigned long long inode) {
  std::istringstream lines{std::string(locks)};
  std::string line;
  while (std::getline(lines, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10960901 0 EOF"; a waiting lock's line starts "->".
    std::istringstream words(line);
    std::string number, kind, advisory, mode, pid, where;
    if (!(words >> number >> kind >> advisory >> mode >> pid >> where)) continue;
    if (number == "->" || kind != "FLOCK" || mode != "WRITE") continue;
    unsigned int major_id = 0;
    unsigned int minor_id = 0;
    unsigned long long ino = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_id, &minor_id, &ino) != 3) continue;
    if (ino == inode && ::makedev(major_id, minor_id) == device) return true;
  }
  return false;
}

bool socket_missing_under_running_vek(const std::filesystem::path& socket_path) {
  struct stat st {};
  if (::lstat(socket_path.c_str(), &st) == 0) return false;
  const std::filesystem::path folder = data_folder_of(socket_path);
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::ifstream in("/proc/locks");
  if (!in) return false;
  const std::string locks((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return lock_listed(locks, st.st_dev, st.st_ino);
}

}  // namespace vek::mcp
