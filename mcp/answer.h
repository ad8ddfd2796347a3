#pragma once
// The answer given in the application's place when its socket cannot be reached: one
// JSON-RPC error line for the host's first request, so the host shows a clear reason
// instead of a silent hang-up.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vek::mcp {

// Longest first line read, line feed included. A longer line is not read to its end
// (the host could send without bound) and is answered with id null.
inline constexpr size_t kMaxFirstLine = size_t{16} << 20;

// Nesting past this depth answers with id null instead of copying the id.
inline constexpr int kMaxJsonDepth = 128;

enum class LineError {
  ReadFailed,  // reading standard input failed
  TooLong,     // no line feed within kMaxFirstLine bytes
};

struct FirstLine {
  std::optional<LineError> error;
  std::string bytes;  // up to and including the first line feed, or up to end of input
};

// Reads the host's first line from the descriptor, blocking; waits when the descriptor
// was left non-blocking by the host.
FirstLine read_first_line(int fd);

// The answer's message when nothing more is known: Vek is not running, or its agent access
// is off.
inline constexpr std::string_view kNotServingMessage =
    "Vek is not running or AI agent access is disabled. Open Vek and enable Settings -> AI Agents.";

// The answer line, line feed included, for a first line: its "id" member when the line
// is one JSON object holding "id", else null.
std::string unreachable_answer(const FirstLine& line, std::string_view message = kNotServingMessage);

}  // namespace vek::mcp
