/*
 * One table ties each hit kind to its key text and rank: going from a kind is an index into it,
 * going from a text a linear scan.
 */
#include "core/search_hit.h"

#include <array>

namespace vek::core {

namespace {

struct HitKindRow {
  HitKind kind;
  std::string_view key;
  uint8_t rank;
};

// Rows stand in enumerator order, because `key` and `hit_rank` index by the enum's value:
// ChartOnly is 2 and so must be the third row.
constexpr std::array<HitKindRow, 6> kHitKinds{{
    {HitKind::Held, "held", 0},
    {HitKind::Tagged, "tagged", 10},
    {HitKind::ChartOnly, "chart_only", 15},
    {HitKind::Portfolio, "portfolio", 20},
    {HitKind::Account, "account", 30},
    {HitKind::Remote, "remote", 50},
}};

}  // namespace

std::string_view key(HitKind k) { return kHitKinds[static_cast<size_t>(k)].key; }

HitKind hit_kind_from_key(std::string_view text) {
  for (const HitKindRow& row : kHitKinds)
    if (row.key == text) return row.kind;
  return HitKind::Remote;
}

uint8_t hit_rank(HitKind k) { return kHitKinds[static_cast<size_t>(k)].rank; }

}  // namespace vek::core
