#pragma once
// list_filings: a company's stored SEC filing index, newest first, narrowed by family
// and filing-date window, one page at a time after a pair cursor of filing date and
// accession; and the archive links it and get_financials write.

#include <cstdint>
#include <string>
#include <string_view>

#include "agent/dto/filing.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"

namespace vek::agent::tools {

// The SEC's EDGAR archive of company folders. Only ever written into links for the
// agent to follow; Vek never fetches from it.
inline constexpr std::string_view kEdgarArchive = "https://www.sec.gov/Archives/edgar/data";

// <archive>/<cik>/<accession without dashes>/<document>
std::string filing_document_url(uint64_t cik, std::string_view accession, std::string_view document);
// <archive>/<cik>/<accession without dashes>/<accession>-index.htm
std::string filing_index_url(uint64_t cik, std::string_view accession);

// Reads stored filings only: works offline and takes nothing from the research budget.
// Blocks its thread on the read-only pool.
AgentResult<dto::FilingsDto> list_filings_body(const readonly::ReadOnlyPool& pool,
                                               const ListFilingsParams& params);

}  // namespace vek::agent::tools
