/*
 * Gives the answer its shape as two plain structs: FilingsDto carries the company's ticker and cik
 * once, beside a vector of FilingDto entries and the paging record. Both structs list their wire
 * fields in a static function that hands a visitor the name, a reference to the member and, for
 * some, a line of text. Nothing here fetches, sorts or checks the data.
 */
#pragma once
// The records of list_filings: one page of a company's stored SEC filing index, with the
// archive links of each filing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/tools/record.h"

namespace vek::agent::dto {

// The filing families' wire words, in their filter order.
inline constexpr std::array<std::string_view, 5> kFilingFamilyWords = {"annual", "quarterly", "current",
                                                                       "proxy", "other"};

struct FilingDto {
  std::string form;
  record::OneOf<kFilingFamilyWords> family;
  std::string filing_date;
  std::optional<std::string> report_date;
  std::string accession;
  std::optional<std::string> description;
  std::string document_url;
  std::string index_url;

  static constexpr record::RecordInfo kRecord{"FilingDto", "vek_agent::dto::financials::FilingDto",
                                              "One EDGAR filing index entry."};
  // Self is deduced from the argument, so this one body serves a const record and a mutable one
  // alike. A member that is not listed here stays out of the visitor's sight.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("form", s.form, "Form type as EDGAR reports it, e.g. `10-Q`, `8-K`, `DEF 14A`.");
    v.field("family", s.family, "Filter family: `annual`, `quarterly`, `current`, `proxy`, or `other`.");
    v.field("filing_date", s.filing_date);
    v.field("report_date", s.report_date, "Period of report; absent when EDGAR leaves it blank (many 8-Ks).");
    v.field("accession", s.accession);
    v.field("description", s.description);
    v.field("document_url", s.document_url, "The primary document itself. Fetch it with your own web tools.");
    v.field("index_url", s.index_url, "The filing's index page, listing every document in the accession.");
  }
};

struct FilingsDto {
  std::string ticker;
  // Empty when the ticker has no filing on file; such an answer still has its ticker, with no
  // entries in `filings`.
  std::optional<uint64_t> cik;
  std::vector<FilingDto> filings;
  cursor::PageMeta page;

  static constexpr record::RecordInfo kRecord{"FilingsDto", "vek_agent::dto::financials::FilingsDto",
                                              "`list_filings` output."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    v.field("cik", s.cik, "Registrant's SEC Central Index Key, when any filing is on file.");
    v.field("filings", s.filings);
    v.field("page", s.page);
  }
};

}  // namespace vek::agent::dto
