#pragma once
// Copying a text for the user and telling them the outcome with a toast.

#include <string_view>

#include "app/logic/kit/platform/clipboard.h"

namespace vek::app::clipboard {

// True when the text is now on the clipboard. The empty text is not copied.
bool copy_with_feedback(platform::Clipboard& clipboard, std::string_view text);

// Tabs, line feeds and carriage returns become spaces, so a cell copies as one line.
std::string flatten_line_breaks(std::string_view text);

}  // namespace vek::app::clipboard
