#pragma once
// A company's overview with the multiples the security page shows for it now: its P/E as
// stated (the statements' only where it states none), its EV/EBITDA and P/S from the
// statements where they give them, at the newest stored bar (core/fundamentals).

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
