/*
 * Builds the keys of group, cash and sum lines. The first two hash their shown texts through
 * hashed_key, while a sum carries its amount in plain text.
 */
#include "app/logic/kit/components/table/row_keys.h"

#include "core/siphash.h"

namespace vek::app::components::table {

namespace {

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
  core::SipHash13 h;
  for (std::string_view t : texts) {
    h.feed(t);
    // 0xFF occurs in no valid UTF-8, so it marks where a text ends: "ab", "c" and "a", "bc" hash
    // differently.
    h.feed_byte(0xFF);
  }
  return h.finish();
}

std::string hex_u64(uint64_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Testing after the first digit is what gives "0" for zero.
  do {
    out.insert(out.begin(), kDigits[n & 0xF]);
    n >>= 4;
  } while (n != 0);
  return out;
}

std::string group_line_key(const Group& g) {
  // Everything the header shows: a header whose count or sums changed is built again.
  std::vector<std::string_view> texts = {g.info.label,
                                         g.info.value_text ? std::string_view(*g.info.value_text) : "",
                                         g.count_text, g.info.badge ? std::string_view(*g.info.badge) : ""};
  // The values vary in number and go last; an absent value text or badge still holds its place as
  // an empty text.
  for (const GroupValue& v : g.info.values) texts.push_back(v.text);
  return hashed_key("g:", g.key, texts);
}

std::string cash_line_key(const Cash& c) { return hashed_key("c:", c.id, {c.value_text}); }

std::string sum_line_key(const Sum& s) { return "s:" + s.id + "#" + s.amount.to_string(); }

}  // namespace vek::app::components::table
