#pragma once
// SipHash-1-3 with an all-zero key: the one stable 64-bit hash of the window's line keys
// and the snapshot's fingerprints. Fed byte by byte, so texts, separators and numbers
// stream in without being joined first; the same input gives the same value on every run
// and machine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vek::core {

class SipHash13 {
 public:
  void feed(std::string_view bytes);
  void feed_byte(uint8_t b);
  // The eight bytes, least significant first.
  void feed_u64(uint64_t v);
  uint64_t finish();

 private:
  void round();
  void compress(uint64_t m);

  // The zero key leaves the initial words as the constants.
  std::array<uint64_t, 4> v_{0x736f6d6570736575ULL, 0x646f72616e646f6dULL, 0x6c7967656e657261ULL,
                             0x7465646279746573ULL};
  uint64_t block_ = 0;
  uint64_t length_ = 0;
  size_t fill_ = 0;
};

}  // namespace vek::core
