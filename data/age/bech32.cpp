/*
 * Converts between key bytes and checksummed text in 5-bit groups. Encoding regroups the bytes,
 * runs the checksum over the expanded prefix and the groups, and maps groups to characters;
 * decoding goes the other way and checks the checksum before it regroups. Both keep the groups in
 * buffers that are reserved once and wiped on release.
 */
#include "data/age/bech32.h"

#include <vector>

namespace vek::data::age {

namespace {

constexpr char kBech32Chars[] = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";

// Holds 5-bit groups that may carry key bits; sized up front, wiped on release.
struct WipedGroups {
  std::vector<uint8_t> v;
  // The reservation must cover all that is ever pushed: growth would free the old block with its
  // key bits unwiped.
  explicit WipedGroups(size_t capacity) { v.reserve(capacity); }
  // Wipes the whole capacity, so bytes beyond the current size go too.
  ~WipedGroups() { wipe(v.data(), v.capacity()); }
  WipedGroups(const WipedGroups&) = delete;
  WipedGroups& operator=(const WipedGroups&) = delete;
};

// Remainder of a polynomial division over 5-bit values, held in 30 bits. Each step shifts the top
// five bits out and folds them back in through the generators. Starting from 1 makes leading zero
// groups count.
uint32_t bech32_polymod(std::span<const uint8_t> values) {
  static constexpr uint32_t gen[5] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
  uint32_t chk = 1;
  for (uint8_t v : values) {
    const uint8_t top = chk >> 25;
    chk = (chk & 0x1ffffff) << 5 ^ v;
    for (int i = 0; i < 5; ++i)
      if ((top >> i) & 1) chk ^= gen[i];
  }
  return chk;
}

// Gives the checksum the high three bits of each prefix character, a zero, then the low five bits,
// so each value fits a 5-bit group.
void append_hrp_expanded(std::string_view hrp, std::vector<uint8_t>& out) {
  for (char c : hrp) out.push_back(static_cast<uint8_t>(c) >> 5);
  out.push_back(0);
  for (char c : hrp) out.push_back(static_cast<uint8_t>(c) & 31);
}

// Regroups `from`-bit values into `to`-bit values, appending to `out` (whose capacity
// must already suffice). Without padding, leftover bits must be fewer than `from` and zero.
bool convert_bits(std::span<const uint8_t> in, int from, int to, bool pad, std::vector<uint8_t>& out) {
  uint32_t acc = 0;
  int bits = 0;
  const uint32_t maxv = (1u << to) - 1;
  bool ok = true;
  for (uint8_t v : in) {
    if (v >> from) {
      ok = false;
      break;
    }
    acc = (acc << from) | v;
    bits += from;
    // From 8 to 5 bits, 32 bytes give 51 whole groups with one bit left over; padding makes that a
    // 52nd group.
    while (bits >= to) {
      bits -= to;
      out.push_back((acc >> bits) & maxv);
    }
  }
  if (ok) {
    if (pad) {
      if (bits) out.push_back((acc << (to - bits)) & maxv);
    } else if (bits >= from || ((acc << (to - bits)) & maxv)) {
      ok = false;
    }
  }
  wipe(&acc, sizeof acc);
  return ok;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string bech32_encode(std::string_view hrp, std::span<const uint8_t> data) {
  WipedGroups values(data.size() * 8 / 5 + 1);
  // The result can be ignored: a byte never exceeds 8 bits, and the padded path refuses nothing.
  convert_bits(data, 8, 5, true, values.v);
  WipedGroups check(hrp.size() * 2 + 1 + values.v.size() + 6);
  append_hrp_expanded(hrp, check.v);
  check.v.insert(check.v.end(), values.v.begin(), values.v.end());
  // Six zero groups hold the place of the checksum while the remainder is computed.
  check.v.insert(check.v.end(), 6, 0);
  const uint32_t mod = bech32_polymod(check.v) ^ 1;
  std::string out;
  out.reserve(hrp.size() + 1 + values.v.size() + 6);
  out += hrp;
  out += '1';
  for (uint8_t v : values.v) out += kBech32Chars[v];
  for (int i = 0; i < 6; ++i) out += kBech32Chars[(mod >> (5 * (5 - i))) & 31];
  return out;
}

std::optional<Bech32> bech32_decode(std::string_view text) {
  bool lower = false, upper = false;
  for (char c : text) {
    if (c < 33 || c > 126) return std::nullopt;
    if (c >= 'a' && c <= 'z') lower = true;
    if (c >= 'A' && c <= 'Z') upper = true;
  }
  if (lower && upper) return std::nullopt;
  // The last "1" is the separator, since the data alphabet has no "1" while the prefix may contain
  // one. At least six characters must follow it for the checksum.
  const size_t sep = text.rfind('1');
  if (sep == std::string_view::npos || sep == 0 || sep + 7 > text.size()) return std::nullopt;
  Bech32 out;
  for (char c : text.substr(0, sep)) out.hrp += ascii_lower(c);
  WipedGroups values(text.size());
  for (char c : text.substr(sep + 1)) {
    // The length of 32 keeps the terminating null out of the search.
    const char* p = std::char_traits<char>::find(kBech32Chars, 32, ascii_lower(c));
    if (!p) return std::nullopt;
    values.v.push_back(static_cast<uint8_t>(p - kBech32Chars));
  }
  WipedGroups check(out.hrp.size() * 2 + 1 + values.v.size());
  append_hrp_expanded(out.hrp, check.v);
  check.v.insert(check.v.end(), values.v.begin(), values.v.end());
  if (bech32_polymod(check.v) != 1) return std::nullopt;
  WipedGroups bytes(values.v.size() * 5 / 8 + 1);
  // Drops the six checksum groups; the separator check has made sure they exist.
  if (!convert_bits({values.v.data(), values.v.size() - 6}, 5, 8, false, bytes.v)) return std::nullopt;
  out.data.append(bytes.v.data(), bytes.v.size());
  return out;
}

}  // namespace vek::data::age
