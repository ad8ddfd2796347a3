#pragma once
// list_filings: a company's stored SEC filing index, newest first, narrowed by family
// and filing-date window, one page at a time after a pair cursor of filing date and
// accession. Its archive links are core/filing's.

#include "agent/dto/filing.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"

namespace vek::agent::tools {

// Reads stored filings only: works offline and takes nothing from the research budget.
// Blocks its thread on the read-only pool.
AgentResult<dto::FilingsDto> list_filings_body(const readonly::ReadOnlyPool& pool,
                                               const ListFilingsParams& params);

}  // namespace vek::agent::tools
