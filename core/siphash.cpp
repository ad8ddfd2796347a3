/*
 * Packs bytes into 64-bit words, mixes each in with one round, and closes with the length and
 * three more rounds. Bytes short of a word wait in `block_`, counted by `fill_`, so the way input
 * is cut into calls does not change the hash.
 */
#include "core/siphash.h"

namespace vek::core {

namespace siphash_detail {
namespace {
constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
}  // namespace
}  // namespace siphash_detail

void SipHash13::feed(std::string_view bytes) {
  // Tops up a waiting block first: the word loop bypasses `block_` and would put bytes out of
  // order unless `fill_` is 0.
  size_t i = 0;
  while (i < bytes.size() && fill_ != 0) feed_byte(static_cast<uint8_t>(bytes[i++]));
  // Whole words at once: the bytes of each, least significant first, as feed_byte packs them.
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    for (int k = 7; k >= 0; --k) word = word << 8 | static_cast<uint8_t>(bytes[i + static_cast<size_t>(k)]);
    compress(word);
    length_ += 8;
  }
  while (i < bytes.size()) feed_byte(static_cast<uint8_t>(bytes[i++]));
}

void SipHash13::feed_byte(uint8_t b) {
  block_ |= uint64_t{b} << (8 * fill_);
  ++length_;
  if (++fill_ == 8) {
    compress(block_);
    block_ = 0;
    fill_ = 0;
  }
}

void SipHash13::feed_u64(uint64_t v) {
  if (fill_ == 0) {
    compress(v);
    length_ += 8;
    return;
  }
  for (int i = 0; i < 8; ++i) feed_byte(static_cast<uint8_t>(v >> (8 * i)));
}

// Changes the state, so it is called once, after the last feed. The final word holds the 0 to 7
// waiting bytes and, in its top byte, the length modulo 256: 3 after "abc".
uint64_t SipHash13::finish() {
  compress(block_ | (uint64_t{length_ & 0xFF} << 56));
  v_[2] ^= 0xFF;
  for (int i = 0; i < 3; ++i) round();
  return v_[0] ^ v_[1] ^ v_[2] ^ v_[3];
}

void SipHash13::round() {
  using siphash_detail::rotl;
  auto& [v0, v1, v2, v3] = v_;
  v0 += v1;
  v1 = rotl(v1, 13) ^ v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16) ^ v2;
  v0 += v3;
  v3 = rotl(v3, 21) ^ v0;
  v2 += v1;
  v1 = rotl(v1, 17) ^ v2;
  v2 = rotl(v2, 32);
}

void SipHash13::compress(uint64_t m) {
  v_[3] ^= m;
  round();
  v_[0] ^= m;
}

}  // namespace vek::core
