#pragma once
// Handing the brokerage portal link to the browser. The link logs the user in, so it never
// goes on a command line, where every local user could read it: it is written into a
// small page that forwards to it, readable by the owner alone, and the browser opens that
// file. The page is removed when the attempt ends.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/flows/brokerage/brokerage_error.h"
#include "core/result.h"
#include "data/env.h"

namespace vek::app::snaptrade_flow {

// Opens a local file in the desktop's browser; a fake in tests. Callable from any thread.
class PortalLauncher {
 public:
  virtual ~PortalLauncher() = default;
  // The error text names neither the file's contents nor anything secret.
  virtual BrokerageResult<vek::Unit> open_file(const std::filesystem::path& file) = 0;
};

// Starts `xdg-open <file>` directly (no shell) with a small environment of the display,
// session and locale variables; the child is reaped on a thread of its own.
class XdgOpenLauncher final : public PortalLauncher {
 public:
  // Another program (by path) stands in for xdg-open in tests.
  explicit XdgOpenLauncher(std::string program = "xdg-open") : program_(std::move(program)) {}
  BrokerageResult<vek::Unit> open_file(const std::filesystem::path& file) override;

 private:
  std::string program_;
};
std::shared_ptr<PortalLauncher> xdg_open_launcher();

// The variables a desktop opener needs, taken from `env` ("NAME=value", each present one
// once, in a fixed order); nothing else passes, so no credential reaches the browser.
std::vector<std::string> launcher_environment(const data::Env& env);

// $XDG_RUNTIME_DIR when it is an absolute folder; else `tmp` in the data folder (made 0700
// when missing); none when neither is known.
std::optional<std::filesystem::path> handoff_folder(const data::Env& env = data::Env::process());

// The page that forwards to `link`, escaped for the attribute and the text it sits in.
std::string forwarding_page(std::string_view link);

// The written page; removing it on destruction, whichever way the attempt ends.
class HandoffPage {
 public:
  HandoffPage() = default;
  explicit HandoffPage(std::filesystem::path path) : path_(std::move(path)) {}
  HandoffPage(HandoffPage&& o) noexcept : path_(std::exchange(o.path_, {})) {}
  HandoffPage& operator=(HandoffPage&& o) noexcept;
  HandoffPage(const HandoffPage&) = delete;
  HandoffPage& operator=(const HandoffPage&) = delete;
  ~HandoffPage() { remove(); }

  const std::filesystem::path& path() const { return path_; }
  void remove();

 private:
  std::filesystem::path path_;
};

// Writes the page (mode 0600, a fresh random name) into `folder` and hands it to the
// launcher. Errors: "no private folder for the browser hand-off", "could not write the
// browser hand-off: …", or the launcher's own text; none of them carries the link.
BrokerageResult<HandoffPage> open_portal(PortalLauncher& launcher,
                                         const std::optional<std::filesystem::path>& folder,
                                         std::string_view link);

}  // namespace vek::app::snaptrade_flow
