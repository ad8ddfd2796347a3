#include "agent/log_text.h"

#include <algorithm>

namespace vek::agent {

std::string_view cut_utf8(std::string_view text, size_t max) {
  if (text.size() <= max) return text;
  size_t end = max;
  // Step back over continuation bytes to the start of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string log_text(std::string_view agent_text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(agent_text.size(), kLogTextMax));
  for (size_t i = 0; i < agent_text.size(); ++i) {
    const auto c = static_cast<unsigned char>(agent_text[i]);
    std::string piece;
    switch (c) {
      case '\n': piece = "\\n"; break;
      case '\r': piece = "\\r"; break;
      case '\t': piece = "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          piece = {'\\', 'x', hex[c >> 4], hex[c & 15]};
        } else {
          // A whole UTF-8 sequence at once, so the cut never splits one.
          size_t len = 1;
          while (i + len < agent_text.size() &&
                 (static_cast<unsigned char>(agent_text[i + len]) & 0xC0) == 0x80 && len < 4)
            ++len;
          piece.assign(agent_text.substr(i, len));
          i += len - 1;
        }
    }
    if (out.size() + piece.size() > kLogTextMax) break;
    out += piece;
  }
  return out;
}

}  // namespace vek::agent
