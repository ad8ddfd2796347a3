#pragma once
// One result of a symbol search: what it leads to, its texts, and the group that orders
// it. The local index fills it; other lists that show hits add a type label or a detail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/ids.h"

namespace vek::core {

// The whole portfolio; it carries no identifier.
struct PortfolioTarget {
  friend bool operator==(const PortfolioTarget&, const PortfolioTarget&) = default;
};

using SearchTarget = std::variant<SecurityId, AccountId, PortfolioTarget, TagId>;

enum class HitKind : uint8_t { Held, Tagged, ChartOnly, Portfolio, Account, Remote };
std::string_view key(HitKind k);  // "held", "tagged", "chart_only", "portfolio", "account", "remote"
// Exact texts only; any other text (or none) reads as Remote.
HitKind hit_kind_from_key(std::string_view text);
// The group's place in a result list, lower first: held 0, tagged 10, chart-only 15,
// portfolio 20, account 30, remote 50.
uint8_t hit_rank(HitKind k);

struct SearchHit {
  SearchTarget target;
  std::string ticker;
  std::string name;
  std::optional<std::string> type_label;
  std::optional<std::string> detail;
  HitKind kind = HitKind::Remote;
  uint8_t rank = 50;

  friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

}  // namespace vek::core
