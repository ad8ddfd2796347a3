#include "core/filing.h"

#include "core/unicode.h"

namespace vek::core {

namespace filing_detail {
namespace {
constexpr std::string_view kFamilyWire[] = {"annual", "quarterly", "current", "proxy", "other"};

bool unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string folder_of(uint64_t cik, std::string_view accession, std::string_view archive) {
  return std::string(archive) + "/" + std::to_string(cik) + "/" +
         filing::path_segment(filing::strip_accession_dashes(accession));
}
}  // namespace
}  // namespace filing_detail

FilingFamily FilingFamily::from_form(std::string_view form) {
  std::string_view f = unicode::trim(form);
  while (f.ends_with("/A")) f.remove_suffix(2);
  if (f == "10-K" || f == "10-KT" || f == "20-F" || f == "40-F") return Annual;
  if (f == "10-Q" || f == "10-QT") return Quarterly;
  if (f == "8-K" || f == "6-K") return Current;
  if (f == "DEF 14A" || f == "DEFA14A") return Proxy;
  return Other;
}

std::string_view FilingFamily::wire() const { return filing_detail::kFamilyWire[kind]; }

std::optional<FilingFamily> FilingFamily::from_wire(std::string_view text) {
  for (uint8_t i = 0; i < std::size(filing_detail::kFamilyWire); ++i)
    if (filing_detail::kFamilyWire[i] == text) return FilingFamily(static_cast<Kind>(i));
  return std::nullopt;
}

std::string filing::strip_accession_dashes(std::string_view accession) {
  std::string out;
  out.reserve(accession.size());
  for (char c : accession)
    if (c != '-') out.push_back(c);
  return out;
}

std::string filing::path_segment(std::string_view text) {
  if (text == "." || text == "..") return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (filing_detail::unreserved(c)) {
      out.push_back(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  return out;
}

std::string filing::filing_document_url(uint64_t cik, std::string_view accession, std::string_view document,
                                        std::string_view archive) {
  return filing_detail::folder_of(cik, accession, archive) + "/" + path_segment(document);
}

std::string filing::filing_index_url(uint64_t cik, std::string_view accession, std::string_view archive) {
  return filing_detail::folder_of(cik, accession, archive) + "/" +
         path_segment(std::string(accession) + "-index.htm");
}

}  // namespace vek::core
