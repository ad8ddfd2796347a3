/*
 * Explains an unreachable socket by matching the kernel's lock list against the data folder and
 * the notes kept about it. why_unreachable drives the rest: it derives the folder from the socket
 * path, finds that folder's locked note, then picks a message by whether the folder itself is
 * locked too. Failures to read or parse lead to no explanation instead of an error.
 */
#include "mcp/holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace vek::mcp {

namespace {
namespace holder_detail {

// A file that cannot be opened reads as empty, the same as an empty one; callers treat both as no
// information.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder's path as the application compares two: absolute, lexically normal, without a
// trailing separator.
std::filesystem::path normal(const std::filesystem::path& path) {
  std::error_code ec;
  auto out = std::filesystem::absolute(path, ec).lexically_normal();
  if (ec) out = path.lexically_normal();
  // Normalizing keeps a trailing separator, so "/a/b/" has an empty filename and its parent is
  // "/a/b". The root is left as it is.
  if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
  return out;
}

// stat follows symbolic links, so the lock is looked up on the file a link leads to. A path that
// cannot be examined counts as unlocked.
bool locked(std::string_view locks, const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && lock_listed(locks, st.st_dev, st.st_ino);
}

}  // namespace holder_detail
}  // namespace

// Purely lexical: "/d/agent/agent.sock" gives "/d", while the relative "agent/agent.sock" gives an
// empty path, which why_unreachable reads as the current directory.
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
    // Device numbers are hexadecimal and the inode decimal: "fe:00:10960901" reads as major 254,
    // minor 0, inode 10960901.
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_id, &minor_id, &ino) != 3) continue;
    if (ino == inode && ::makedev(major_id, minor_id) == device) return true;
  }
  return false;
}

std::optional<RunningNote> running_note_of(const std::filesystem::path& notes_dir,
                                           const std::filesystem::path& folder, std::string_view locks) {
  std::error_code ec;
  const auto wanted = holder_detail::normal(folder);
  // The error_code overloads keep a missing or unreadable notes folder from throwing; the loop
  // ends and no note is found.
  for (std::filesystem::directory_iterator it(notes_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    // With exceptions off, malformed JSON yields a discarded value, which the object test below
    // skips.
    const auto note = nlohmann::json::parse(holder_detail::read_file(it->path()), nullptr, false);
    if (!note.is_object() || !note.contains("path") || !note["path"].is_string()) continue;
    if (holder_detail::normal(note["path"].get<std::string>()) != wanted) continue;
    // The lock is what proves a note current: an unlocked one may remain from a run that has
    // ended.
    if (!holder_detail::locked(locks, it->path())) continue;
    RunningNote out;
    // A member of the wrong type counts as absent, so a damaged note still yields a result.
    if (note.contains("moved_to") && note["moved_to"].is_string())
      out.moved_to = std::filesystem::path(note["moved_to"].get<std::string>());
    out.agent_serving = note.contains("agent_serving") && note["agent_serving"].is_boolean() &&
                        note["agent_serving"].get<bool>();
    return out;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> folder_notes_dir() {
  // A relative XDG_STATE_HOME is passed over in favour of HOME.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
    return std::filesystem::path(state) / "vek" / "folders";
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return std::filesystem::path(home) / ".local" / "state" / "vek" / "folders";
  return std::nullopt;
}

std::optional<std::string> why_unreachable(const std::filesystem::path& socket_path) {
  struct stat st {};
  // Anything present at the path, even a dangling link since lstat does not follow it, ends the
  // search: the messages below all concern a missing socket.
  if (::lstat(socket_path.c_str(), &st) == 0) return std::nullopt;
  // Read once, so the note and the folder are judged against the same snapshot.
  const std::string locks = holder_detail::read_file("/proc/locks");
  if (locks.empty()) return std::nullopt;
  const std::filesystem::path folder = data_folder_of(socket_path);
  const auto notes = folder_notes_dir();
  const auto note = notes ? running_note_of(*notes, folder, locks) : std::nullopt;
  if (holder_detail::locked(locks, folder.empty() ? std::filesystem::path(".") : folder)) {
    // Without its note nothing tells a socket removed from agent access switched off.
    if (!note) return std::nullopt;
    if (!note->agent_serving)
      return std::string(
          "Vek is running on this data folder, but AI agent access is switched off. Enable it in Settings -> "
          "AI Agents.");
    return std::string(
        "Vek is running on this data folder, but its agent socket is missing: something removed it while Vek "
        "ran. Vek makes it again within a few seconds; try again, or turn AI agent access off and on in "
        "Settings -> AI Agents.");
  }
  // Here the folder's path holds no locked folder, but a locked note may still name that path;
  // only a recorded move explains this.
  if (!note || !note->moved_to) return std::nullopt;
  const std::string was = holder_detail::normal(folder).string();
  const std::filesystem::path& moved = *note->moved_to;
  return "Vek is running on your data folder, but it was moved from " + was + " to " + moved.string() +
         " while Vek ran, so no agent socket is at " + socket_path.string() +
         ". Start vek-mcp with --socket " + (moved / "agent" / "agent.sock").string() +
         ", or quit Vek and move the folder back to " + was + ".";
}

}  // namespace vek::mcp
