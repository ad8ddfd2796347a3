#pragma once
// What the valuation module's upper panel shows from its record: the period-end multiples
// as a mini table, or the selected multiple's history as a line chart with its median and
// quartile band, and the legend under either the chart or its placeholder.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/security/valuation/view_model.h"

namespace vek::app::security::valuation {

inline constexpr std::string_view kNoPeriodMultiples = "No period-end multiples in the selected range.";
inline constexpr std::string_view kNoMultipleHistory = "No multiple history in the selected range.";
inline constexpr std::string_view kNoFundamentals = "No fundamentals reported for this security";
inline constexpr std::string_view kNoMultiples = "No valuation multiples available for this security.";
inline constexpr double kChartHeight = 170;

// "Period", then the five labels; a linked label opens its filing index page.
components::MiniTable period_table(std::span<const PeriodMultiplesRow> rows,
                                   std::shared_ptr<platform::Opener> opener);

// The chart of the history; none below two points.
std::optional<charts::ChartSpec> history_chart(const ValuationView& view);

struct LegendEntry {
  std::string_view label;
  core::theme::Color color;
};
// "Multiple", and "Median" when quartiles exist.
std::vector<LegendEntry> history_legend(const ValuationView& view);

// Whether any multiple has a current value (else the list shows its placeholder).
bool has_current_values(const ValuationView& view);

}  // namespace vek::app::security::valuation
