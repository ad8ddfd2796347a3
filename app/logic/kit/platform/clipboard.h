#pragma once
// The system clipboard, behind an interface so copy feedback runs headless in tests.

#include <string>

namespace vek::app::platform {

enum class ClipboardOutcome : uint8_t { Copied, Unavailable, Rejected };

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual ClipboardOutcome set_text(const std::string& text) = 0;
};

}  // namespace vek::app::platform
