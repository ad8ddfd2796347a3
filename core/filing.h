#pragma once
// SEC form families and accession numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek::core {

// The five families by which filings are filtered.
struct FilingFamily {
  enum Kind : uint8_t { Annual, Quarterly, Current, Proxy, Other };
  Kind kind = Other;

  constexpr FilingFamily() = default;
  constexpr FilingFamily(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  // Trimmed, every trailing "/A" removed, then compared exactly (case matters).
  static FilingFamily from_form(std::string_view form);
  // The wire text: "annual", "quarterly", "current", "proxy", "other".
  std::string_view wire() const;
  static std::optional<FilingFamily> from_wire(std::string_view text);

  friend constexpr bool operator==(FilingFamily a, FilingFamily b) { return a.kind == b.kind; }
};

namespace filing {

// The SEC's archive of company folders, on the EDGAR host. Only ever written into links
// for a person or the agent to follow; Vek never fetches from it.
inline constexpr std::string_view kEdgarArchive = "https://www.sec.gov/Archives/edgar/data";

// The accession number as EDGAR archive paths spell it: every "-" removed.
std::string strip_accession_dashes(std::string_view accession);

// One path segment of an archive link. Stored accessions and document names come from
// outside, so every byte but letters, digits and "-", ".", "_", "~" is written as %XX (a
// "/" cannot start a new segment), and a segment of only one or two dots, which would
// climb out of its folder, is left empty. Ordinary values come back unchanged.
std::string path_segment(std::string_view text);

// <archive>/<cik>/<accession without dashes>/<document>
std::string filing_document_url(uint64_t cik, std::string_view accession, std::string_view document,
                                std::string_view archive = kEdgarArchive);
// <archive>/<cik>/<accession without dashes>/<accession>-index.htm
std::string filing_index_url(uint64_t cik, std::string_view accession,
                             std::string_view archive = kEdgarArchive);

}  // namespace filing

}  // namespace vek::core
