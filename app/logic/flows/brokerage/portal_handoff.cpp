/*
 * Writes a small HTML page that forwards to the portal link and starts a desktop opener on it.
 * open_portal creates the page in the folder it is given and passes only the file's path to the
 * launcher, which spawns the opener with a reduced environment and normally returns without
 * waiting for it to exit. The returned HandoffPage owns the file, so the caller has to keep it
 * alive until the browser has read the page: destroying it or assigning over it deletes the file.
 */
#include "app/logic/flows/brokerage/portal_handoff.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "app/logic/flows/brokerage/lifecycle.h"
#include "data/dirs.h"
#include "data/held_folder.h"
#include "data/private_file.h"
#include "data/secret.h"
#include "data/secrets.h"
#include "log/log.h"

namespace vek::app::snaptrade_flow {
namespace {
namespace fs = std::filesystem;

// What xdg-open and the browsers it starts read to find the display, the session's
// settings and the language; credentials, proxies and everything else stay behind.
constexpr std::array<std::string_view, 16> kPassed = {"PATH",
                                                      "HOME",
                                                      "USER",
                                                      "LOGNAME",
                                                      "DISPLAY",
                                                      "WAYLAND_DISPLAY",
                                                      "XAUTHORITY",
                                                      "XDG_RUNTIME_DIR",
                                                      "XDG_CURRENT_DESKTOP",
                                                      "XDG_SESSION_TYPE",
                                                      "XDG_DATA_DIRS",
                                                      "XDG_CONFIG_DIRS",
                                                      "DBUS_SESSION_BUS_ADDRESS",
                                                      "LANG",
                                                      "LC_ALL",
                                                      "BROWSER"};

// Looks at each input character once, so the ampersand of an inserted entity is not escaped again:
// the 7 characters of a=1&b=2 come out as 11.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void reap(pid_t pid) {
  int status = 0;
  // A signal can interrupt the wait; without the retry the child would stay behind as a zombie.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // A child ended by a signal has no exit code and is logged as -1, which can't be mistaken for a
  // real code (0 to 255).
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    log::warn(kFlowLogTarget, "the browser opener did not finish cleanly",
              {{"status", std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1)}});
}
}  // namespace

std::vector<std::string> launcher_environment(const data::Env& env) {
  std::vector<std::string> out;
  for (const std::string_view name : kPassed) {
    // An Env without a lookup function gives an empty list instead of a throw from calling an
    // empty function.
    auto value = env.var ? env.var(name) : std::nullopt;
    if (value) out.push_back(std::string(name) + "=" + *value);
  }
  return out;
}

BrokerageResult<vek::Unit> XdgOpenLauncher::open_file(const std::filesystem::path& file) {
  // Must outlive the spawn call: envp holds bare pointers into these strings.
  const std::vector<std::string> environment = launcher_environment(data::Env::process());
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  // posix_spawnp finds the end of both the environment and the argument array by a null pointer.
  envp.push_back(nullptr);
  const std::string& program = program_;
  const std::string target = file.string();
  std::array<char*, 3> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()),
                               nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The opener gets an empty standard input, so it can't read from the terminal this process may
  // have been started in.
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // The error number is the return value, not errno, hence strerror(rc) below. A zero only says
  // the child was started; how it ended is seen later in reap.
  const int rc = ::posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0)
    return vek::Err(
        BrokerageError{BrokerageErrorKind::Browser, program + " could not start: " + std::strerror(rc)});
  try {
    std::thread(reap, pid).detach();
  } catch (const std::system_error&) {
    // No thread could be started, so the wait happens here: the caller blocks until the opener
    // exits, but the child is still collected.
    reap(pid);
  }
  return vek::Unit{};
}

std::shared_ptr<PortalLauncher> xdg_open_launcher() { return std::make_shared<XdgOpenLauncher>(); }

std::optional<std::filesystem::path> handoff_folder(const data::Env& env) {
  namespace fs = std::filesystem;
  if (auto runtime = env.text("XDG_RUNTIME_DIR")) {
    const fs::path dir(*runtime);
    std::error_code ec;
    // The error_code form doesn't throw; a folder that can't be examined counts as absent and the
    // data folder is tried next.
    if (dir.is_absolute() && fs::is_directory(dir, ec)) return dir;
  }
  auto data = data::paths::data_dir(env);
  if (!data || data->empty()) return std::nullopt;
  // The browser opens the page: it reaches the folder by the place it is at, not through
  // this run's descriptor.
  fs::path dir = data::held_folder::shown(*data / "tmp");
  if (!data::private_file::create_dirs(dir)) return std::nullopt;
  return dir;
}

// The link appears twice, as the immediate refresh and as a link to click should the browser not
// follow the refresh. One escaping serves both, as both sit in double-quoted attributes.
std::string forwarding_page(std::string_view link) {
  const std::string target = escaped(link);
  return "<!doctype html>\n<html><head><meta charset=\"utf-8\">\n"
         "<meta name=\"referrer\" content=\"no-referrer\">\n"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         target +
         "\">\n<title>Opening SnapTrade</title></head>\n"
         "<body><p><a href=\"" +
         target + "\">Continue to SnapTrade</a></p></body></html>\n";
}

HandoffPage& HandoffPage::operator=(HandoffPage&& o) noexcept {
  // Without this test a self-move would delete the file and lose its path.
  if (this != &o) {
    remove();
    // Leaves the source with an empty path, so its destructor removes nothing and the file keeps
    // one owner.
    path_ = std::exchange(o.path_, {});
  }
  return *this;
}

// May be called repeatedly. A file that is already gone is no error, and the path is cleared even
// after a failed removal, so the destructor doesn't try again.
void HandoffPage::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  if (ec) log::warn(kFlowLogTarget, "failed to remove the browser hand-off page: " + ec.message());
  path_.clear();
}

BrokerageResult<HandoffPage> open_portal(PortalLauncher& launcher,
                                         const std::optional<std::filesystem::path>& folder,
                                         std::string_view link) {
  if (!folder)
    return vek::Err(
        BrokerageError{BrokerageErrorKind::Browser, "no private folder for the browser hand-off"});
  // The owner exists before the file does, so each early return below also cleans up.
  HandoffPage page(*folder / ("vek-portal-" + data::mint_secret_ref() + ".html"));
  // Held as a Secret because the page's text contains the login link.
  const data::Secret body = data::Secret::adopt(forwarding_page(link));
  auto written = data::private_file::write_flushed(page.path(), body.bytes());
  if (!written) {
    // Whatever was written goes with `page`.
    return vek::Err(BrokerageError{BrokerageErrorKind::Browser,
                                   "could not write the browser hand-off: " + written.error().message});
  }
  auto opened = launcher.open_file(page.path());
  if (!opened) return vek::Err(std::move(opened).error());
  return page;
}

}  // namespace vek::app::snaptrade_flow
