#pragma once
// Two small text routines of the storage layer: cutting a stored list into its items, and
// a byte count written for people.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek::data::text {

// The pieces between commas and Unicode white space (White_Space: tab to carriage return,
// space, next line, no-break space, ogham space mark, U+2000 to U+200A, the line and
// paragraph separators, narrow no-break, medium mathematical and ideographic spaces),
// empty pieces dropped, in order. Malformed UTF-8 bytes stay inside their piece.
std::vector<std::string> split_list(std::string_view text);

// "1023 B", then KB, MB, GB and TB in powers of 1024 with one digit after the point,
// rounded: 1048575 bytes is "1024.0 KB".
std::string human_bytes(uint64_t count);

}  // namespace vek::data::text
