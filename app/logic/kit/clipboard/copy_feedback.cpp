/*
 * Puts a text on the system clipboard and reports each outcome as a toast; a separate helper turns
 * a text into one line.
 */
#include "app/logic/kit/clipboard/copy_feedback.h"

#include <string>

#include "app/logic/kit/toast/toast.h"

namespace vek::app::clipboard {

bool copy_with_feedback(platform::Clipboard& clipboard, std::string_view text) {
  using toast::ToastKind;
  if (text.empty()) {
    toast::push(ToastKind::Warning, "Nothing to copy");
    return false;
  }
  switch (clipboard.set_text(std::string(text))) {
    case platform::ClipboardOutcome::Copied:
      toast::push(ToastKind::Success, "Copied to clipboard");
      return true;
    case platform::ClipboardOutcome::Unavailable:
      toast::push(ToastKind::Warning, "Copy failed", "The system clipboard is unavailable.");
      return false;
    case platform::ClipboardOutcome::Rejected:
      toast::push(ToastKind::Warning, "Copy failed", "The system clipboard rejected the copy.");
      return false;
  }
  // Reached only for an outcome outside the named ones: it counts as not copied, and no toast is
  // shown.
  return false;
}

std::string flatten_line_breaks(std::string_view text) {
  std::string out(text);
  // Replaced one for one, so the length stays and "\r\n" becomes two spaces.
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace vek::app::clipboard
