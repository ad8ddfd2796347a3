#pragma once
// The body of the estimates module: price target, recommendation, forward estimates and
// forward valuation, each as a titled block; and the range bar both markers sit on.

#include <optional>

#include "app/ui/kit/toolkit/view.h"
#include "core/decimal.h"
#include "core/overview.h"

namespace vek::app::ui::security::research {

// None: no overview loaded for the security.
struct EstimatesCardInput {
  const core::CompanyOverview* overview = nullptr;
  std::optional<core::Decimal> price;  // in the overview's currency
};

ui::toolkit::View* analyst_estimates_card(const EstimatesCardInput& input);
ui::toolkit::View* price_target_view(const std::optional<core::Decimal>& low,
                                     const std::optional<core::Decimal>& mean,
                                     const std::optional<core::Decimal>& high,
                                     const std::optional<core::Decimal>& price, core::Currency currency);
ui::toolkit::View* recommendation_view(const core::AnalystEstimates& estimates);
// A 4 px track with a tick and a dot at percentages of its width; an absent marker is
// kept hidden. The colours follow the theme; the places follow the bar's width.
ui::toolkit::View* range_marker_bar(std::optional<double> tick, std::optional<double> dot);

}  // namespace vek::app::ui::security::research
