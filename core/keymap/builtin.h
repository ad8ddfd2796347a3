#pragma once
// The keymaps compiled into the program: the "default" and "vim" texts, and the small
// keymap the window starts with before the configured one is loaded.

#include <optional>
#include <string_view>

#include "core/keymap/keymap.h"

namespace vek::core::keymap {

// The text of the built-in layer "default" or "vim" (exact names); none otherwise.
std::optional<std::string_view> builtin_text(std::string_view layer);

// The 31 bindings the window's keymap holds until start-up loads the configured one.
Keymap initial_bindings();

}  // namespace vek::core::keymap
