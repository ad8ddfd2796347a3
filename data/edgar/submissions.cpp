/*
 * Turns the JSON text of a submissions document into parallel columns, and those columns into
 * filing rows. Fetching gets the body from the client and passes it to the reader, which descends
 * from the document to "filings" to "recent" and stops at the first failure. Building rows is a
 * separate step that needs no client: position i in the accession column stands for one filing,
 * and the other columns are looked up at the same i.
 */
#include "data/edgar/submissions.h"

#include <algorithm>

#include "core/filing.h"
#include "core/unicode.h"

namespace vek::data::edgar {

namespace {
namespace submissions_detail {

using core::json::Fields;
using core::json::JResult;
using core::json::Value;

JResult<std::vector<std::string>> read_column(const Fields& f, size_t i) {
  return f.list(i, core::json::read_string);
}

JResult<RecentColumns> read_recent(const Value& v) {
  // The order here fixes the index that each read_column call below passes: 0 is
  // "accessionNumber", 5 is "primaryDocDescription". All six columns hold strings, so a changed
  // order on one side only would fill the wrong column without an error.
  static constexpr std::string_view kNames[] = {
      "accessionNumber", "filingDate", "reportDate", "form", "primaryDocument", "primaryDocDescription"};
  VEK_TRY(Fields f, Fields::bind(v, "RecentColumns", kNames));
  RecentColumns r;
  VEK_TRY(r.accession_number, read_column(f, 0));
  VEK_TRY(r.filing_date, read_column(f, 1));
  VEK_TRY(r.report_date, read_column(f, 2));
  VEK_TRY(r.form, read_column(f, 3));
  VEK_TRY(r.primary_document, read_column(f, 4));
  VEK_TRY(r.primary_doc_description, read_column(f, 5));
  return r;
}

JResult<RecentColumns> read_filings(const Value& v) {
  static constexpr std::string_view kNames[] = {"recent"};
  VEK_TRY(Fields f, Fields::bind(v, "SubmissionFilings", kNames));
  if (const Value* recent = f.get(0)) return read_recent(*recent);
  return RecentColumns{};
}

// Null past the column's end, because a column may be shorter than the one being walked. The
// pointer refers into the column and is good only while that vector is unchanged.
const std::string* at(const std::vector<std::string>& column, size_t i) {
  return i < column.size() ? &column[i] : nullptr;
}

// A cell past the end and a text that does not parse both give none, so callers cannot tell them
// apart.
std::optional<core::Date> date_at(const std::vector<std::string>& column, size_t i) {
  const std::string* text = at(column, i);
  if (!text) return std::nullopt;
  auto date = core::parse_date(*text);
  if (!date) return std::nullopt;
  return *date;
}

}  // namespace submissions_detail
}  // namespace

core::json::JResult<RecentColumns> read_submissions(std::string_view body) {
  using namespace submissions_detail;  // NOLINT: function scope
  static constexpr std::string_view kNames[] = {"filings"};
  VEK_TRY(Value doc, core::json::parse(body));
  VEK_TRY(Fields f, Fields::bind(doc, "Submissions", kNames));
  if (const Value* filings = f.get(0)) return read_filings(*filings);
  return RecentColumns{};
}

vek::Result<std::optional<RecentColumns>, DataError> fetch_submissions(const EdgarClient& client,
                                                                       uint64_t cik) {
  VEK_TRY(std::optional<std::string> body, client.get("/submissions" + cik_segment(cik) + ".json"));
  if (!body) return std::optional<RecentColumns>();
  auto recent = read_submissions(*body);
  if (!recent) return Err(DataError::other("edgar submissions parse: " + recent.error().message));
  return std::optional<RecentColumns>(std::move(*recent));
}

std::vector<repo::Filing> filings_from_submissions(std::string_view symbol, uint64_t cik,
                                                   const RecentColumns& recent) {
  using namespace submissions_detail;  // NOLINT: function scope
  const std::string upper_symbol = core::unicode::ascii_upper(symbol);
  std::vector<repo::Filing> rows;
  // The accession column sets the number of filings looked at. With 3 accession numbers and 2
  // forms, the third filing is classified with an empty form; with 4 forms, the fourth is never
  // read.
  for (size_t i = 0; i < recent.accession_number.size(); ++i) {
    const std::string* form = at(recent.form, i);
    const std::string form_text = form ? *form : std::string();
    if (core::FilingFamily::from_form(form_text) == core::FilingFamily::Other) continue;
    auto filed = date_at(recent.filing_date, i);
    // The filing date is required because the sort below orders by it; the report date may stay
    // empty.
    if (!filed) continue;
    repo::Filing row;
    row.symbol = upper_symbol;
    row.accession = recent.accession_number[i];
    row.cik = cik;
    row.form = form_text;
    row.filing_date = *filed;
    row.report_date = date_at(recent.report_date, i);
    if (const std::string* doc = at(recent.primary_document, i)) row.primary_document = *doc;
    if (const std::string* d = at(recent.primary_doc_description, i); d && !d->empty()) row.description = *d;
    rows.push_back(std::move(row));
  }
  // Accession numbers are compared as text, which settles the order within one day. Rows equal in
  // both date and accession number keep their order from the document.
  std::stable_sort(rows.begin(), rows.end(), [](const repo::Filing& a, const repo::Filing& b) {
    if (a.filing_date != b.filing_date) return a.filing_date > b.filing_date;
    return a.accession > b.accession;
  });
  return rows;
}

}  // namespace vek::data::edgar
