#pragma once
// get_company and get_earnings: company views assembled from the overviews the research
// fetch serves, the stored securities, holdings, quotes, tags and notes. get_company
// resolves each asked section on its own; get_earnings reports a ticker it could not
// serve inside the answer. The stored reads block the calling worker; the answer comes
// when the last fetch does, on any thread.

#include <cstddef>

#include "agent/cancel.h"
#include "agent/dto/company.h"
#include "agent/dto/earnings.h"
#include "agent/reply.h"
#include "agent/tools/params.h"
#include "agent/tools/research.h"

namespace vek::agent::tools {

// The portfolio form fetches its tickers in chunks of this many, one after another.
inline constexpr size_t kEarningsFetchChunk = 20;

void get_company_body(const ResearchScope& scope, const GetCompanyParams& params, CancelToken cancel,
                      AgentReply<dto::CompanyDto> reply);
void get_earnings_body(const ResearchScope& scope, const GetEarningsParams& params, CancelToken cancel,
                       AgentReply<dto::EarningsDto> reply);

}  // namespace vek::agent::tools
