/*
 * Builds the theme list by parsing the embedded texts and then the files of the user's folder,
 * both through parse_theme. The two sources treat failure differently: a bad built-in text aborts,
 * while a bad user file costs a warning and is skipped. User themes are sorted among themselves
 * and then appended, so they never mix with the built-in ones.
 */
#include "data/themes/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "data/dirs.h"
#include "data/env.h"
#include "data/private_file.h"
#include "data/themes/builtin.h"
#include "data/themes/theme_file.h"
#include "data/unique_fd.h"
#include "log/log.h"

namespace vek::data::themes {

namespace {

constexpr std::string_view kLogTarget = "vek_data::themes";

using core::theme::Theme;

// The whole file as text. Only regular files are read: the descriptor is opened without
// waiting, so a FIFO or a device named like a theme file cannot block start-up.
Result<std::string, std::string> read_theme_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.is_open()) return Err(private_file::os_error(errno));
  // The check runs on the open descriptor, not the path, so it describes the very file that is
  // read afterwards even if the path is replaced meanwhile.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Err(private_file::os_error(errno));
  // Opening a directory for reading succeeds, so it is caught here and gets the system's own
  // message.
  if (S_ISDIR(st.st_mode)) return Err(private_file::os_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return Err(std::string("not a regular file"));
  std::string text;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Err(private_file::os_error(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  // Checked on the whole text, since a multi-byte character may be split between two reads of the
  // buffer.
  if (!is_valid_utf8(text)) return Err(std::string("stream did not contain valid UTF-8"));
  return text;
}

std::vector<Theme> parse_builtin_themes() {
  std::vector<Theme> out;
  for (const BuiltinThemeText& b : builtin_theme_texts()) {
    auto theme = parse_theme(b.text);
    if (!theme) {
      std::string message =
          "built-in theme " + std::string(b.file) + " failed to parse: " + theme.error().message;
      log::error(kLogTarget, message);
      std::fprintf(stderr, "%s\n", message.c_str());
      std::abort();
    }
    out.push_back(std::move(theme).value());
  }
  return out;
}

void warn_theme(std::string_view message, const std::filesystem::path& path, std::string error) {
  log::warn(kLogTarget, message, {{"path", path.string()}, {"error", std::move(error)}});
}

std::vector<Theme> load_user_themes(const std::filesystem::path& dir) {
  std::vector<Theme> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) {
    // Having no themes folder is an ordinary state and stays silent; other failures to open it are
    // logged.
    if (ec != std::errc::no_such_file_or_directory) {
      warn_theme("failed to read user themes directory", dir, private_file::os_error(ec.value()));
    }
    return out;
  }
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;  // an entry the listing could not read ends it; what was read stays
    const std::filesystem::path path = it->path();
    // Filtering by name before opening keeps unrelated files from causing warnings.
    if (!has_theme_extension(path.filename().string())) continue;
    auto text = read_theme_file(path);
    if (!text) {
      warn_theme("failed to read user theme file", path, std::move(text).error());
      continue;
    }
    auto theme = parse_theme(text.value());
    if (!theme) {
      warn_theme("failed to parse user theme file", path, std::move(theme).error().message);
      continue;
    }
    out.push_back(std::move(theme).value());
  }
  // The key is the name inside the theme, not the file name: z.toml naming "Aurora" comes before
  // a.toml naming "Birch".
  std::stable_sort(out.begin(), out.end(), [](const Theme& a, const Theme& b) { return a.name < b.name; });
  return out;
}

}  // namespace

bool has_theme_extension(std::string_view file_name) {
  // "my.dark.toml" passes; ".toml", "toml", "a.TOML" and "a.toml.bak" do not.
  size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return file_name.substr(dot + 1) == "toml";
}

std::vector<Theme> load_all(const std::optional<std::filesystem::path>& config_dir) {
  std::vector<Theme> themes = parse_builtin_themes();
  if (!config_dir) return themes;
  std::vector<Theme> user = load_user_themes(*config_dir / "themes");
  // Names are not compared across the two lists: a user theme named like a built-in one is added
  // beside it and replaces nothing.
  themes.insert(themes.end(), std::make_move_iterator(user.begin()), std::make_move_iterator(user.end()));
  return themes;
}

std::vector<Theme> load_all() { return load_all(paths::config_dir()); }

}  // namespace vek::data::themes
