#pragma once
// The allocation page's chart kinds (0 donut, 1 bar, 2 treemap) as the settings table keeps
// them: one row per chart, the kind's name as its text, written as the person picks it so
// a kill keeps the choice as well as a quit.

#include <cstddef>
#include <optional>
#include <string_view>

namespace vek::app::allocation {

inline constexpr std::string_view kChartKindKey = "allocation.chart_kind";
inline constexpr std::string_view kSectorChartKindKey = "allocation.sector_chart_kind";

// "donut", "bar", "treemap"; a kind past the list is the donut.
std::string_view chart_kind_name(size_t kind);
// Exact names only; anything else (an older or hand-edited row) is none.
std::optional<size_t> chart_kind_from_name(std::string_view name);

}  // namespace vek::app::allocation
