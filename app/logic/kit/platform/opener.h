#pragma once
// Handing a link or a file to the desktop: the opener interface the toolkit adapter
// implements, the check a target passes first, and the background launcher views call.
//
// Links come from notes, company data and release feeds, so only web and mail links and
// absolute local paths are handed over; anything else (another scheme, the empty text, an
// option-like word) is refused before it reaches the system.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vek::app::platform {

enum class TargetKind : uint8_t { Url, Path };

// A target that passed the check; the adapter builds a URL from a path itself
// (a local-file URL), so a path is never read as a URL or an argument.
struct OpenTarget {
  TargetKind kind = TargetKind::Url;
  std::string text;
  friend bool operator==(const OpenTarget&, const OpenTarget&) = default;
};

struct OpenError {
  std::string message;
};

class Opener {
 public:
  virtual ~Opener() = default;
  // Opens the target with its default handler and waits for the hand-over to finish.
  virtual Result<Unit, OpenError> open(const OpenTarget& target) = 0;
  // Shows the path selected in the file manager, or opens its folder.
  virtual Result<Unit, OpenError> reveal(const std::filesystem::path& path) = 0;
};

// http, https and mailto links (scheme letters in any case) and absolute paths pass.
Result<OpenTarget, OpenError> check_target(std::string_view text);

// Checks the target and opens it on the calling thread; a refusal or a failure is logged
// as a warning naming the target and otherwise dropped.
void open_url(Opener& opener, std::string target);

// Copies the target and opens it on a detached thread of its own; returns at once.
void open_external(std::shared_ptr<Opener> opener, std::string_view target);

}  // namespace vek::app::platform
