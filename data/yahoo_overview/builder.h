#pragma once
// The company overview built from one quote-summary answer: profile, price and valuation
// figures (deriving those the answer leaves out), earnings, estimates and ownership. Pure:
// no input or output; the fetch requests the answer and fills `related` afterwards.

#include <optional>
#include <string_view>

#include "core/datetime.h"
#include "core/overview.h"

namespace vek::data::yahoo_overview {

// The modules asked for, in this order; the builder reads no others.
inline constexpr std::string_view kOverviewModules =
    "price,summaryDetail,defaultKeyStatistics,assetProfile,financialData,earnings,earningsHistory,"
    "earningsTrend,calendarEvents,majorHoldersBreakdown,institutionOwnership,fundOwnership,insiderHolders,"
    "insiderTransactions,netSharePurchaseActivity";

// None when the body is not one JSON document or lacks "quoteSummary"."result" as a
// non-empty array; otherwise a record from its first result, with every figure the answer
// does not give missing. `related` is left empty.
std::optional<core::CompanyOverview> parse_overview(std::string_view body, std::string_view symbol,
                                                    core::Instant fetched_at);

}  // namespace vek::data::yahoo_overview
