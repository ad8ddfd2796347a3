#pragma once
// A company's recent filings from its EDGAR submissions document, and the filing rows the
// store keeps of them: the annual, quarterly, current and proxy families, newest first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "data/edgar/client.h"
#include "data/error.h"
#include "data/repo/fundamentals.h"

namespace vek::data::edgar {

// "filings"."recent" as parallel columns, kept as read even when their lengths differ.
struct RecentColumns {
  std::vector<std::string> accession_number;
  std::vector<std::string> filing_date;
  std::vector<std::string> report_date;
  std::vector<std::string> form;
  std::vector<std::string> primary_document;
  std::vector<std::string> primary_doc_description;

  friend bool operator==(const RecentColumns&, const RecentColumns&) = default;
};

// Missing members read as empty columns; a member of the wrong type fails the whole
// document with the reader's text ("invalid type: …, expected struct RecentColumns").
core::json::JResult<RecentColumns> read_submissions(std::string_view body);

// GET "/submissions/CIK##########.json": none on 404; an unreadable document is
// Other("edgar submissions parse: {}").
vek::Result<std::optional<RecentColumns>, DataError> fetch_submissions(const EdgarClient& client,
                                                                       uint64_t cik);

// One row per recent filing of a known family with a valid filing date, the symbol
// upper-cased; newest filing date first, then accession number descending.
std::vector<repo::Filing> filings_from_submissions(std::string_view symbol, uint64_t cik,
                                                   const RecentColumns& recent);

}  // namespace vek::data::edgar
