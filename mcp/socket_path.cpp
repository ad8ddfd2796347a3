/*
 * Builds the default socket path from the environment, with the user database as the last source
 * of a home directory. Helpers return nullopt when they have nothing to offer, and their caller
 * then tries the next source or falls back to a relative path. Nothing is cached, so a call sees
 * the environment as it is then.
 */
#include "mcp/socket_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "mcp/utf8.h"

namespace vek::mcp {

namespace {
namespace socket_path_detail {

std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> user_db_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, so 16384 bytes stand in. The found pw_dir
  // points into this buffer and must be copied before it goes.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  return std::string(found->pw_dir);
}

std::optional<std::filesystem::path> home_dir() {
  if (auto h = env_var("HOME"); h && !h->empty()) return std::filesystem::path(*h);
  if (auto h = user_db_home(); h && !h->empty()) return std::filesystem::path(*h);
  return std::nullopt;
}

std::optional<std::filesystem::path> data_dir() {
  if (auto v = env_var("VEK_DATA_DIR"); v && is_valid_utf8(*v)) return std::filesystem::path(*v);
  // XDG_DATA_HOME only counts with a home directory, as the application reads it.
  auto home = home_dir();
  if (!home) return std::nullopt;
  if (auto x = env_var("XDG_DATA_HOME"); x && !x->empty() && (*x)[0] == '/')
    return std::filesystem::path(*x) / "vek";
  return *home / ".local/share" / "vek";
}

}  // namespace socket_path_detail
}  // namespace

std::filesystem::path default_socket_path() {
  auto dir = socket_path_detail::data_dir();
  return (dir ? *dir : std::filesystem::path()) / "agent" / "agent.sock";
}

}  // namespace vek::mcp
