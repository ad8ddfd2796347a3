/*
 * Serves one page of a company's stored filings. It validates the family names and dates before
 * reading storage, filters the rows in stored order, then lets the cursor helper cut the page by a
 * key of date and accession. Rows become DTOs only after paging, so the work is spent on the page
 * alone.
 */
#include "agent/tools/filings.h"

#include <span>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/log_text.h"
#include "agent/readonly/market.h"
#include "agent/selectors/resolve.h"
#include "agent/vocabulary.h"
#include "core/filing.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {
namespace filings_detail {

constexpr cursor::PageSizes kPageSizes{25, 50};

// An absent bound is a success holding no date, which the filter reads as open-ended; a text that
// does not parse is an error.
AgentResult<std::optional<vek::core::Date>> parse_bound(const std::optional<std::string>& text) {
  if (!text) return std::optional<vek::core::Date>{};
  auto date = vek::core::parse_date(*text);
  if (!date)
    return Err(AgentError::invalid_params("invalid date '" + log_text(*text) + "', expected YYYY-MM-DD"));
  return std::optional<vek::core::Date>(*date);
}

// The accession tells apart filings made on the same day, which a date alone could not.
cursor::Pair key_of(const readonly::Filing* f) { return {record::date_text(f->filing_date), f->accession}; }

dto::FilingDto to_dto(const readonly::Filing& f) {
  dto::FilingDto d;
  d.form = f.form;
  d.family.text = std::string(vek::core::FilingFamily::from_form(f.form).wire());
  d.filing_date = record::date_text(f.filing_date);
  if (f.report_date) d.report_date = record::date_text(*f.report_date);
  d.accession = f.accession;
  d.description = f.description;
  // Links are built from the row's own CIK and accession, not from the answer's `cik`.
  d.document_url = vek::core::filing::filing_document_url(f.cik, f.accession, f.primary_document);
  d.index_url = vek::core::filing::filing_index_url(f.cik, f.accession);
  return d;
}

}  // namespace filings_detail
}  // namespace

AgentResult<dto::FilingsDto> list_filings_body(const readonly::ReadOnlyPool& pool,
                                               const ListFilingsParams& params) {
  using namespace filings_detail;
  dto::FilingsDto out;
  out.ticker = vek::core::unicode::to_upper(vek::core::unicode::trim(params.ticker));
  VEK_TRY(const auto families, selectors::resolve(*find_vocabulary("list_filings"), params.families));
  VEK_TRY(const auto start, parse_bound(params.start));
  VEK_TRY(const auto end, parse_bound(params.end));

  VEK_TRY(const auto stored, readonly::list_filings(pool, out.ticker));
  // Taken before filtering, so the CIK is given even when no filing passes the filter.
  if (!stored.empty()) out.cik = stored.front().cik;
  // Holds pointers into `stored`, which must stay unchanged until the DTOs are made below.
  std::vector<const readonly::Filing*> kept;
  kept.reserve(stored.size());
  for (const auto& f : stored) {
    const std::string_view family = vek::core::FilingFamily::from_form(f.form).wire();
    if (std::find(families.begin(), families.end(), family) == families.end()) continue;
    // Both bounds are inclusive: a start of 2024-01-01 keeps a filing made that day.
    if (start && f.filing_date < *start) continue;
    if (end && f.filing_date > *end) continue;
    kept.push_back(&f);
  }

  std::optional<cursor::Pair> after;
  if (params.cursor) {
    // A cursor that does not decode fails the call; it does not fall back to the first page.
    VEK_TRY(after, cursor::decode_pair(*params.cursor));
  }
  VEK_TRY(auto page, cursor::paginate(std::span<const readonly::Filing* const>(kept), &key_of, after,
                                      params.limit, kPageSizes));
  out.filings.reserve(page.items.size());
  for (const readonly::Filing* f : page.items) out.filings.push_back(to_dto(*f));
  out.page = std::move(page.meta);
  return out;
}

}  // namespace vek::agent::tools
