#pragma once
// The margins card without a display: the three margin histories over the research window
// and cadence, the overlay chart's input, and the ratio table of trailing and window-average
// returns and margins with the derivation of every value.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/pages/security/derivations.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/growth.h"
#include "core/overview.h"

namespace vek::app::charts {
struct ChartSpec;
}
namespace vek::app::components {
struct MiniTable;
struct ContextMenuHost;
}  // namespace vek::app::components

namespace vek::app::security::research {

// Gross, operating and net margin, always in this order; the position is the series colour.
struct MarginSeries {
  std::string_view label;
  core::growth::Series points;  // (period end, margin as a fraction)
};
using MarginSet = std::array<MarginSeries, 3>;

// Annual periods for Annual, quarterly ones otherwise; Ttm sums runs of four quarters.
// Points dated before the last selected period's end moved back by the window are dropped.
MarginSet margin_series(std::span<const core::FundamentalPeriod> periods, core::ValuationWindow window,
                        core::Cadence cadence);

// The overlay chart: all three margins in percent on a signed-percent axis with ticks at the
// first non-empty series' period ends; none unless some margin has two points.
std::optional<charts::ChartSpec> overlay_chart(const MarginSet& margins);

// "1Y" … "10Y", "All-time" for Max; the average column's header "{} avg".
std::string window_label(core::ValuationWindow window);
std::string average_header(core::ValuationWindow window);
// Over the trend rows, whose latest margin is the last period's at the cadence while the
// ratio table reads trailing twelve months: "Latest quarter · change over 3Y".
std::string trend_caption(core::Cadence cadence, core::ValuationWindow window);

struct RatioRow {
  std::string label;
  RatioCell now;
  std::optional<core::Decimal> average;
  std::optional<core::Derivation> average_derivation;
  bool snapshot = false;  // ROA: a value of today, no history
};

// ROE, ROA, FCF Margin (TTM), Gross Margin (TTM). "Now" sums each field over its own last
// four quarters (of all quarters, not only the window's); the average is the mean of the
// window's annual ratios. ROE's "Now" is the overview's, as the key statistics, the peers and
// the agent read it, and the statements' only where the overview states none; ROA is the
// overview's alone.
std::array<RatioRow, 4> ratio_rows(std::span<const core::FundamentalPeriod> periods,
                                   const core::CompanyOverview* overview, core::ValuationWindow window);

components::MiniTable ratio_table(const std::array<RatioRow, 4>& rows, core::ValuationWindow window,
                                  const std::optional<components::ContextMenuHost>& context);

inline constexpr std::string_view kNoFundamentals = "No fundamentals reported for this security";
inline constexpr std::string_view kNoMarginHistory = "No margin history in the selected range.";

}  // namespace vek::app::security::research
