#pragma once
// A company's overview with the multiples the security page shows for it now: its P/E,
// EV/EBITDA and P/S as stated, the statements' at the newest stored bar only for one it
// states none of (core/fundamentals).

#include <string_view>

#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "core/overview.h"

namespace vek::agent::tools {

// Unchanged for a ticker Vek holds no security, bar or statement of.
AgentResult<vek::core::CompanyOverview> with_current_multiples(const readonly::ReadOnlyPool& pool,
                                                               std::string_view ticker,
                                                               vek::core::CompanyOverview overview);

}  // namespace vek::agent::tools
