/*
 * A single ordered table drives both directions, so position is the number: kind 1 writes "bar",
 * and "bar" reads back as 1.
 */
#include "app/logic/window/allocation/chart_kinds.h"

#include <array>

namespace vek::app::allocation {

namespace {
constexpr std::array<std::string_view, 3> kNames = {"donut", "bar", "treemap"};
}

std::string_view chart_kind_name(size_t kind) { return kind < kNames.size() ? kNames[kind] : kNames[0]; }

std::optional<size_t> chart_kind_from_name(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return i;
  return std::nullopt;
}

}  // namespace vek::app::allocation
