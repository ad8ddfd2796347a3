// The hash fed in whole words gives what it gives fed byte by byte, at every offset a word or
// a text may start at: the fingerprints kept across runs must not move.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/siphash.h"

namespace vek::core {
namespace {

TEST(SipHash13, WordsAndTextsGiveWhatTheirBytesGiveAtEveryOffset) {
  const std::string text = "The quick brown fox jumps over the lazy dog, twice over: 0123456789";
  const uint64_t word = 0x0123456789ABCDEFULL;
  for (size_t lead = 0; lead < 9; ++lead) {
    for (size_t length = 0; length <= text.size(); length += 7) {
      SipHash13 fast;
      SipHash13 slow;
      for (size_t i = 0; i < lead; ++i) {
        fast.feed_byte(static_cast<uint8_t>(i));
        slow.feed_byte(static_cast<uint8_t>(i));
      }
      fast.feed(std::string_view(text).substr(0, length));
      fast.feed_u64(word);
      for (size_t i = 0; i < length; ++i) slow.feed_byte(static_cast<uint8_t>(text[i]));
      for (int i = 0; i < 8; ++i) slow.feed_byte(static_cast<uint8_t>(word >> (8 * i)));
      EXPECT_EQ(fast.finish(), slow.finish()) << lead << " bytes before " << length;
    }
  }
}

}  // namespace
}  // namespace vek::core
