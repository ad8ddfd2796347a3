#pragma once
// Well-formedness of UTF-8 bytes, for environment values and the host's first line.

#include <string_view>

namespace vek::mcp {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace vek::mcp
