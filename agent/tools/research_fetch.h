#pragma once
// The company overviews behind the company tools: one outcome per ticker, from the stored
// copy while it is younger than a day, else live through the research source (one budget
// token each, at most four at once), falling back to the stored copy when the budget or
// the fetch refuses. Nothing fetched is stored.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "agent/cancel.h"
#include "agent/reply.h"
#include "agent/tools/research.h"
#include "core/overview.h"

namespace vek::agent::tools {

inline constexpr size_t kMaxOverviewTickers = 20;
inline constexpr size_t kOverviewFetchesAtOnce = 4;
inline constexpr std::chrono::hours kOverviewFreshFor{24};

struct CompanyCopy {
  vek::core::CompanyOverview overview;
  bool stale = false;  // a stored copy a day old or older, handed back as a fallback
};

struct OverviewOutcome {
  std::string ticker;  // as the caller gave it
  AgentResult<CompanyCopy> result;
};

// One outcome per ticker, in their order; the whole call fails only for more than 20
// tickers or a failed read. The stored reads block the calling worker; the reply comes on
// any thread.
void research_fetch(const ResearchScope& scope, std::vector<std::string> tickers, bool refresh,
                    CancelToken cancel, AgentReply<std::vector<OverviewOutcome>> reply);

}  // namespace vek::agent::tools
