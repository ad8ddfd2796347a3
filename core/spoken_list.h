#pragma once
// Items joined for a sentence: "a", "a and b", "a, b and c" (or another last word).

#include <iterator>
#include <string>
#include <string_view>

namespace vek::core {

template <class Items, class Show>
std::string spoken_list(const Items& items, Show show, std::string_view last = " and ") {
  std::string out;
  const size_t n = std::size(items);
  size_t i = 0;
  for (const auto& item : items) {
    if (i) out += i + 1 == n ? last : std::string_view(", ");
    out += show(item);
    ++i;
  }
  return out;
}

template <class Items>
std::string spoken_list(const Items& items, std::string_view last = " and ") {
  return spoken_list(
      items, [](const auto& item) { return std::string_view(item); }, last);
}

}  // namespace vek::core
