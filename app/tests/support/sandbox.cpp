#include "app/tests/sandbox.h"

#include <sys/stat.h>

#include <cstdlib>

namespace vek::app::testing {

namespace {
namespace fs = std::filesystem;

// Variables a run may take from the test's own environment: finding programs, the time
// zone and the sanitizers' settings, nothing that reaches a desktop session or a keyring.
constexpr const char* kPassedThrough[] = {"PATH",          "TZ",           "ASAN_OPTIONS",
                                          "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"};
}  // namespace

Sandbox::Sandbox() {
  namespace fs = fs;
  for (const fs::path& dir :
       {home(), data_dir().parent_path(), config_dir().parent_path(), root() / "xdg-data",
        root() / "xdg-config", root() / "xdg-cache", root() / "xdg-state", runtime_dir()})
    fs::create_directories(dir);
  // The runtime folder must be private to its owner, as a session's is.
  ::chmod(runtime_dir().c_str(), 0700);
}

std::map<std::string, std::string> Sandbox::environment() const {
  std::map<std::string, std::string> env;
  for (const char* name : kPassedThrough)
    if (const char* v = std::getenv(name)) env[name] = v;
  env["HOME"] = home().string();
  env["XDG_DATA_HOME"] = (root() / "xdg-data").string();
  env["XDG_CONFIG_HOME"] = (root() / "xdg-config").string();
  env["XDG_CACHE_HOME"] = (root() / "xdg-cache").string();
  env["XDG_STATE_HOME"] = (root() / "xdg-state").string();
  env["XDG_RUNTIME_DIR"] = runtime_dir().string();
  env["VEK_DATA_DIR"] = data_dir().string();
  env["VEK_CONFIG_DIR"] = config_dir().string();
  env["QT_QPA_PLATFORM"] = "offscreen";
  env["LANG"] = "C.UTF-8";
  // Every request goes through a proxy on a local port where nothing listens, so a run
  // never reaches the internet (nor asks a name server) and its clients fail at once.
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy"}) env[name] = "http://127.0.0.1:9";
  // A session bus that does not exist: without any, the D-Bus library would start one by
  // forking under the display, and a child forked while a sanitizer lock is held hangs
  // before it can exec, leaving the program waiting for it.
  env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (root() / "no-session-bus").string();
  // Passphrase files sealed at a second's cost each would make most of a run's time.
  env["VEK_TEST_SCRYPT_WORK_FACTOR"] = "10";
  return env;
}

}  // namespace vek::app::testing
