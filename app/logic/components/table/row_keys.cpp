/*
 * Builds string keys for table lines from an id and the line's displayed content, so a key changes
 * when the shown text does. Group and cash lines append a hash of their texts in hex; sum lines
 * append the amount itself. The hasher is a running state: bytes are fed in order, then `finish`
 * is called once, since it alters the state.
 */
#include "app/logic/components/table/row_keys.h"

#include <array>
#include <cstddef>

namespace vek::app::components::table {

namespace {

// `b` must lie between 1 and 63, because shifting a 64-bit value by 64 is undefined.
constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash with one compression round per block and three finalisation rounds, fed byte by
// byte so texts and separators stream in without being joined first.
class SipHash13 {
 public:
  void feed(std::string_view bytes) {
    for (char c : bytes) feed_byte(static_cast<uint8_t>(c));
  }
  void feed_byte(uint8_t b) {
    // Bytes fill the block from the low end: 0x61 then 0x62 gives 0x6261. The eighth byte
    // completes the block and starts a new one.
    block_ |= uint64_t{b} << (8 * fill_);
    ++length_;
    if (++fill_ == 8) {
      compress(block_);
      block_ = 0;
      fill_ = 0;
    }
  }
  uint64_t finish() {
    // At most seven bytes are pending here, so the top byte is free for the low eight bits of the
    // length.
    compress(block_ | (uint64_t{length_ & 0xFF} << 56));
    v_[2] ^= 0xFF;
    for (int i = 0; i < 3; ++i) round();
    return v_[0] ^ v_[1] ^ v_[2] ^ v_[3];
  }

 private:
  void round() {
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
  void compress(uint64_t m) {
    v_[3] ^= m;
    round();
    v_[0] ^= m;
  }

  // The zero key leaves the initial words as the constants.
  std::array<uint64_t, 4> v_{0x736f6d6570736575ULL, 0x646f72616e646f6dULL, 0x6c7967656e657261ULL,
                             0x7465646279746573ULL};
  uint64_t block_ = 0;
  uint64_t length_ = 0;
  size_t fill_ = 0;
};

std::string hashed_key(std::string_view prefix, std::string_view id,
                       const std::vector<std::string_view>& texts) {
  std::string key(prefix);
  key += id;
  key += '#';
  key += hex_u64(hash_texts(texts));
  return key;
}

}  // namespace

uint64_t hash_texts(const std::vector<std::string_view>& texts) {
  SipHash13 h;
  for (std::string_view t : texts) {
    h.feed(t);
    // Closes each text with a byte that valid UTF-8 never contains, so {"ab", "c"} and {"a", "bc"}
    // feed different streams.
    h.feed_byte(0xFF);
  }
  return h.finish();
}

std::string hex_u64(uint64_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // The test comes last so that zero still yields "0". There is no padding: 255 gives "ff" and 16
  // gives "10".
  do {
    out.insert(out.begin(), kDigits[n & 0xF]);
    n >>= 4;
  } while (n != 0);
  return out;
}

std::string group_line_key(const Group& g) {
  // A missing value text hashes like an empty one, so the two share a key.
  return hashed_key("g:", g.key,
                    {g.info.label, g.info.value_text ? std::string_view(*g.info.value_text) : ""});
}

std::string cash_line_key(const Cash& c) { return hashed_key("c:", c.id, {c.value_text}); }

std::string sum_line_key(const Sum& s) { return "s:" + s.id + "#" + s.amount.to_string(); }

}  // namespace vek::app::components::table
