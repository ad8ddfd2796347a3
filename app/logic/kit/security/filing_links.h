#pragma once
// Links the security views build from company data: a fundamentals period's filing index
// page on the SEC archive, the company's CIK among the filings loaded for it, and the
// company's website.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/platform/opener.h"
#include "core/fundamentals/period.h"
#include "data/repo/fundamentals.h"

namespace vek::app::security {

// The filings loaded per symbol, newest filing date first.
using FilingsBySymbol =
    std::unordered_map<std::string, std::shared_ptr<const std::vector<data::repo::Filing>>>;
// One link text shared by every row and chart that shows it.
using SharedLink = std::shared_ptr<const std::string>;
using LinkClick = std::shared_ptr<const std::function<void()>>;

// The CIK of the symbol's first filing (exact, case-sensitive lookup); none without one.
std::optional<uint64_t> cik_for_symbol(const FilingsBySymbol& filings, const std::string& symbol);
// The same over the window's filings cache.
std::optional<uint64_t> cik_for_symbol(const std::map<std::string, std::vector<data::repo::Filing>>& filings,
                                       const std::string& symbol);

// The period's filing index page: only for an EDGAR period with an accession and a known
// CIK. Path segments are percent-encoded, so a stored accession stays inside the archive.
std::optional<SharedLink> filing_index_url(const core::FundamentalPeriod& period,
                                           std::optional<uint64_t> cik);
// The same link as a click that opens it with the system handler.
std::optional<LinkClick> filing_index_click(const core::FundamentalPeriod& period,
                                            std::optional<uint64_t> cik,
                                            std::shared_ptr<platform::Opener> opener);

// What a company's website value opens: http and https links as they are, a value without
// a scheme as "https://" + value; any other scheme (mail links, files, scripts) and the
// empty text are refused, so remote text never reaches the opener as a local path.
Result<std::string, platform::OpenError> website_target(std::string_view website);
// Opens the website on a thread of its own; a refusal is logged as a warning and dropped.
void open_website(std::shared_ptr<platform::Opener> opener, std::string_view website);

}  // namespace vek::app::security
