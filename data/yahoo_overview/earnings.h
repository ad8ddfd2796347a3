#pragma once
// The earnings steps of the overview builder: the latest-quarter summary, one row per
// reported quarter and the analyst estimates. Each reads the result object of a
// quote-summary answer; nothing fails, an unusable part is missing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/overview.h"

namespace vek::data::yahoo_overview {

// "quarter"."fmt" of an earnings-history row, else its "period"; non-empty texts only.
std::optional<std::string> period_label(const core::json::Value* row);
// Appends the label unless an equal one is already there.
void push_unique_label(std::vector<std::string>& labels, std::string_view label);
// Rows of "earningsHistory"."history" that carry a label and at least one EPS figure.
std::vector<core::EarningsQuarter> history_quarters(const core::json::Value* history);
// Rows of "earningsTrend"."trend" for the periods 0q, +1q, 0y and +1y, in answer order.
std::vector<core::EstimateRow> estimate_rows(const core::json::Value* trend);

std::optional<core::EarningsSummary> earnings_summary(const core::json::Value* result);
std::vector<core::EarningsQuarter> earnings_history(const core::json::Value* result);
std::optional<core::AnalystEstimates> analyst_estimates(const core::json::Value* result);

}  // namespace vek::data::yahoo_overview
