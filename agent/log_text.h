#pragma once
// Text that came from an agent, made fit for a log line: control characters escaped and
// cut to a bounded length, so a client can neither forge log lines nor flood the log.

#include <cstddef>
#include <string>
#include <string_view>

namespace vek::agent {

inline constexpr size_t kLogTextMax = 200;

// Control characters (and DEL) become \n, \r, \t or \xNN; the result is at most
// kLogTextMax bytes, cut on a character boundary.
std::string log_text(std::string_view agent_text);

// At most `max` bytes of `text`, cut where no UTF-8 sequence is split.
std::string_view cut_utf8(std::string_view text, size_t max);

}  // namespace vek::agent
