#include "data/snaptrade/user.h"

#include <array>
#include <cstdint>
#include <random>

#include "data/age/crypto.h"

namespace vek::data::snaptrade::user {

std::string new_user_id() {
  std::array<uint8_t, 16> b{};
  if (!age::random_bytes(b)) {
    // The system generator failing leaves the process without any secure source; the
    // identifier names a user, it is no secret, so the OS's own entropy device will do.
    std::random_device rd;
    for (auto& x : b) x = static_cast<uint8_t>(rd());
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0xF]);
  }
  return out;
}

}  // namespace vek::data::snaptrade::user
