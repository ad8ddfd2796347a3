#pragma once
// Base64 as age headers write it: the standard alphabet without padding. Only the
// canonical form decodes (no padding, no white space, unused low bits zero).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek::data::age {

std::string base64_encode(std::span<const uint8_t> bytes);
// None for any text that is not canonical unpadded base64.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace vek::data::age
