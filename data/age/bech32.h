#pragma once
// Bech32 (checksum constant 1) without the 90-character limit, the encoding of age
// identity and recipient texts. The data bytes may be key material: they are held in a
// wiped buffer, and no intermediate copy is left behind.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/secret.h"

namespace vek::data::age {

struct Bech32 {
  std::string hrp;  // lower case
  Secret data;
};

// Lower-case text: hrp, "1", the data in 5-bit groups, the six checksum characters.
std::string bech32_encode(std::string_view hrp, std::span<const uint8_t> data);
// Either case (not mixed); none for a bad checksum, a bad character or bad padding.
std::optional<Bech32> bech32_decode(std::string_view text);

}  // namespace vek::data::age
