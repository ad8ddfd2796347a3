#pragma once
// get_portfolio: one snapshot of the portfolio assembled part by part (totals, accounts,
// tags) with allocation breakdowns by the dimensions asked for. A failing part or
// dimension is reported in `include` and leaves the others answering.

#include <optional>
#include <string>
#include <string_view>

#include "agent/dto/portfolio.h"
#include "agent/reply.h"
#include "agent/tools/allocation.h"
#include "agent/tools/params.h"

namespace vek::agent::tools {

// "****" and four digits from the nickname or the stored account id, or none: four digits
// behind a run of "*" in the nickname, else the last four of the first longest digit run
// of five or more, in the nickname, then in the id (not in an id made up as "manual-" and a
// digest, whose digits are none of the account's). The account number is never read.
std::optional<std::string> number_mask(std::string_view nickname, std::string_view account_id);

// Blocks its thread on the read-only pool.
AgentResult<dto::PortfolioDto> get_portfolio_body(const PortfolioSource& source,
                                                  const GetPortfolioParams& params);

}  // namespace vek::agent::tools
