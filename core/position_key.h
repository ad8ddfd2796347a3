#pragma once
// An account's position in a security as views of its two ids, hashed: a ledger-long walk
// looks a position up per row without copying or comparing the ids as text.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "core/ids.h"

namespace vek::core {

// Views into the ids it was made from, which must outlive it.
using PositionKey = std::pair<std::string_view, std::string_view>;

inline PositionKey position_key(const AccountId& account_id, const SecurityId& security_id) {
  return {account_id.str(), security_id.str()};
}

struct PositionKeyHash {
  size_t operator()(const PositionKey& k) const {
    const size_t a = std::hash<std::string_view>{}(k.first);
    return a ^ (std::hash<std::string_view>{}(k.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

}  // namespace vek::core
