#pragma once
// list_holdings: the stored positions with their latest quote, valued in the position's own
// currency and in the base currency, narrowed by account, tag or ticker, and on request
// with the per-security cost-basis entry.

#include <string_view>

#include "agent/dto/holding.h"
#include "agent/reply.h"
#include "agent/tools/allocation.h"
#include "agent/tools/params.h"

namespace vek::agent::tools {

// The read cache keeps the whole list of each account, tag and lots choice under a key of
// this prefix, for the file's version and the day: the pages of one list are taken from one
// build.
inline constexpr std::string_view kWholeListKey = "agent_holdings_list:";

// Blocks its thread on the read-only pool; `include_lots` adds a pass over every
// transaction.
AgentResult<dto::HoldingListDto> list_holdings_body(const PortfolioSource& source,
                                                    const ListHoldingsParams& params);

}  // namespace vek::agent::tools
