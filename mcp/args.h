#pragma once
// The command line: `--version` and `--socket PATH`, in any order; everything else is
// ignored so hosts can pass options of their own without breaking the relay.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vek::mcp {

struct Args {
  bool version = false;
  // The path after the first "--socket", verbatim (raw bytes, never parsed).
  std::optional<std::string> socket;
};

// The arguments after the program name.
Args parse_args(std::span<const std::string_view> args);

}  // namespace vek::mcp
