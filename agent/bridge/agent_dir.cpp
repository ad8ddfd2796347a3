/*
 * Builds the agent paths under a data directory, and makes or checks the folder that holds the
 * socket. Preparing and checking share one test of the folder's type and owner. Preparing then
 * sets the mode, while checking only compares it and changes nothing.
 */
#include "agent/bridge/agent_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace vek::agent::bridge {

namespace {
namespace agent_dir_detail {

std::string mode_text(mode_t mode) {
  // The mask leaves at most four octal digits, so the text and its NUL fit: st_mode 040755 gives
  // "0755".
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
  return buf;
}

// A real directory owned by us; its mode is the caller's concern.
vek::Result<mode_t, AgentDirError> own_directory(const std::filesystem::path& folder) {
  using Kind = AgentDirError::Kind;
  // lstat describes a symbolic link itself, so a link to a directory fails the S_ISDIR test below.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0)
    return Err(AgentDirError{Kind::Io,
                             "cannot inspect agent folder " + folder.string() + ": " + std::strerror(errno)});
  if (!S_ISDIR(st.st_mode))
    return Err(
        AgentDirError{Kind::NotADirectory, "agent folder " + folder.string() + " is not a real directory"});
  if (st.st_uid != ::geteuid())
    return Err(AgentDirError{Kind::OwnedByAnother, "agent folder " + folder.string() + " is owned by uid " +
                                                       std::to_string(st.st_uid) + ", not " +
                                                       std::to_string(::geteuid())});
  return st.st_mode;
}

}  // namespace agent_dir_detail
}  // namespace

AgentPaths agent_paths(const std::filesystem::path& data_dir) {
  return {data_dir / "agent", data_dir / "agent" / "agent.sock", data_dir / "vek.db"};
}

vek::Result<vek::Unit, AgentDirError> prepare_agent_dir(const std::filesystem::path& folder) {
  using Kind = AgentDirError::Kind;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Err(AgentDirError{Kind::Io, ec.message()});
  // Must come before the chmod, which follows symbolic links and would change the target's mode.
  VEK_TRY(agent_dir_detail::own_directory(folder));
  // A new folder's mode depends on the umask and an existing one keeps its own, so it is set
  // either way.
  if (::chmod(folder.c_str(), 0700) != 0) return Err(AgentDirError{Kind::Io, std::strerror(errno)});
  return vek::Unit{};
}

vek::Result<vek::Unit, AgentDirError> check_agent_dir(const std::filesystem::path& folder) {
  VEK_TRY(mode_t mode, agent_dir_detail::own_directory(folder));
  // The set-id and sticky bits count too: 02700 is refused.
  if ((mode & 07777) != 0700)
    return Err(AgentDirError{
        AgentDirError::Kind::WrongMode,
        "agent folder " + folder.string() + " has mode " + agent_dir_detail::mode_text(mode) + ", not 0700"});
  return vek::Unit{};
}

}  // namespace vek::agent::bridge
