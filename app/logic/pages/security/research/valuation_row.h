#pragma once
// The texts of a valuation multiple's row against its own history: the value with its
// percentile in the window, the related companies' median, and where the dot sits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/pages/security/valuation/view_model.h"

namespace vek::app::security::research {

inline constexpr std::string_view kHistoryRowTooltip =
    "Current value vs the security's own history over the window";

// The places every multiple of the list is written at, current values and related medians
// alike: "6.0×" above "6.9×".
uint32_t history_places(std::span<const valuation::MultipleHistoryRow> rows);
// "—" without a current value; "23.4×"; with a rank "23.4× · 62nd pct of 5Y".
std::string history_value_text(const valuation::MultipleHistoryRow& row, std::string_view window_label,
                               uint32_t places);
// "Peer median 12.3×": whose figure it is, beside the security's own above it (the peers are
// those of the page's comparison, the security left out); none without one.
std::optional<std::string> related_median_text(const valuation::MultipleHistoryRow& row, uint32_t places);
// The dot's centre in percent of the bar's width; none hides the dot.
std::optional<double> dot_percent(const valuation::MultipleHistoryRow& row);

}  // namespace vek::app::security::research
