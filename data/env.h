#pragma once
// The process environment as the folder, key and encryption rules read it. Values are
// raw bytes; tests pass a lookup of their own instead of changing the real environment.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vek::data {

struct Env {
  // The variable's value, none when it is absent.
  std::function<std::optional<std::string>(std::string_view name)> var;
  // The home directory recorded for the current user in the system's user database.
  std::function<std::optional<std::string>()> user_db_home;

  // Reads the real environment and user database.
  static const Env& process();

  // The value when the variable is present and valid UTF-8; a value that is not valid
  // UTF-8 counts as absent.
  std::optional<std::string> text(std::string_view name) const;
};

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace vek::data
