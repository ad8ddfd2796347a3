#pragma once
// The private folders and the environment of one run of Vek in a test: its own home, data,
// configuration and runtime folders, the offscreen display, a proxy and a session bus that
// lead nowhere. The started binary (vek_process.h) and the in-process window
// (vek_harness.h) both run inside one.

#include <filesystem>
#include <map>
#include <string>

#include "data/tests/temp_dir.h"

namespace vek::app::testing {

// The folders of one run; removed with the sandbox.
class Sandbox {
 public:
  Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return tmp_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path data_dir() const { return root() / "data"; }             // VEK_DATA_DIR
  std::filesystem::path config_dir() const { return root() / "config"; }         // VEK_CONFIG_DIR
  std::filesystem::path runtime_dir() const { return root() / kRuntimeFolder; }  // XDG_RUNTIME_DIR
  // The runtime folder's name under the root: a copied sandbox leaves it behind (its sockets
  // and locks are the run's).
  static constexpr const char* kRuntimeFolder = "run";
  // The per-user folder outside VEK_DATA_DIR: the crash log and the key file live here.
  std::filesystem::path platform_data_dir() const { return root() / "xdg-data" / "vek"; }
  std::filesystem::path crash_log() const { return platform_data_dir() / "crashes" / "crashes.log"; }

  // The environment of every run: the sandbox's folders, the offscreen display, PATH, the
  // time zone, the sanitizer options, a proxy where nothing listens and a session bus that
  // does not exist; nothing else of the test's own environment.
  std::map<std::string, std::string> environment() const;

 private:
  data::testing::TempDir tmp_;
};

}  // namespace vek::app::testing
