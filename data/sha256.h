#pragma once
// The one SHA-256 of the data layer, written as the lower-case hexadecimal text that
// fingerprints statement files, vault notes and remembered column maps.

#include <string>
#include <string_view>

namespace vek::data {

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace vek::data
