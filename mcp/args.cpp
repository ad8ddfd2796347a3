#include "mcp/args.h"

namespace vek::mcp {

Args parse_args(std::span<const std::string_view> args) {
  Args out;
  bool socket_seen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--version") out.version = true;
    // Only the first "--socket" counts; as the last argument it names nothing and the
    // default path applies.
    if (args[i] == "--socket" && !socket_seen) {
      socket_seen = true;
      if (i + 1 < args.size()) out.socket = std::string(args[i + 1]);
    }
  }
  return out;
}

}  // namespace vek::mcp
