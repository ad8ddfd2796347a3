#pragma once
// compare_companies: a subject beside its peers, one ranked table per template and an
// optional scatter. The peers come from a ticker list, a tag or a company's related list;
// their overviews through the research fetch, their periods from storage. A peer that
// cannot be served is reported in `skipped` and the comparison goes on. The stored reads
// block the calling worker; the answer comes when the fetch does, on any thread.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agent/cancel.h"
#include "agent/dto/compare.h"
#include "agent/readonly/reference.h"
#include "agent/reply.h"
#include "agent/tools/params.h"
#include "agent/tools/research.h"
#include "core/overview.h"

namespace vek::agent::tools {

inline constexpr size_t kMaxComparedTickers = 12;

// The upper-cased tickers of the tag's member securities, in membership order; members
// that are not known securities or have no ticker are passed over.
std::vector<std::string> tag_member_tickers(const std::vector<readonly::TagMembership>& memberships,
                                            const vek::core::Tag& tag,
                                            const std::map<std::string, vek::core::Security>& securities);
// The upper-cased symbols of an overview's related list, in order.
std::vector<std::string> related_symbols(const std::vector<vek::core::RelatedSecurity>& related);

void compare_companies_body(const ResearchScope& scope, const CompareCompaniesParams& params,
                            CancelToken cancel, AgentReply<dto::CompareDto> reply);

}  // namespace vek::agent::tools
